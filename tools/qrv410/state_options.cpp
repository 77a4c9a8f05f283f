// The common options and the values in force that they set up.
#include "tools/qrv410/state_options.h"

#include <cstdlib>
#include <filesystem>

#include "platform/file_io.h"
#include "platform/utf.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

// Finds the module file, loads it into a device_host and puts the requested values in force. The
// values are layered: factory values first, then the data set file, then --online, then each
// --set, so a later layer overrides an earlier one. Names are checked against the variables the
// host has registered, and kinds against the factory data set, which is built once on first use
// and shared by the whole process. Bad input from a data set or --set ends in a usage_error that
// names its origin.
const refhost::data_set& factory_values() {
    static const refhost::data_set values = refhost::factory_data_set();
    return values;
}

const char* online_variable = "__XDL__OnlineMode";
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), as the loader reports a missing library.
constexpr HRESULT module_not_found = static_cast<HRESULT>(0x8007007Eu);

void require_variable(const device_host& host, const std::string& name, const std::string& source) {
    if (!host.is_registered(name, host::code_of(host::item_kind::variable)))
        throw usage_error(source + ": \"" + name + "\" is no variable of the device");
}

// The value of a --set option: a text variable takes the literal as typed.
platform::variant set_option_value(const std::string& name, const std::string& literal) {
    // For a text variable, 12 becomes the string "12" and not a number. An empty literal goes to
    // parse_literal instead, like the values of all other kinds.
    if (factory_value_kind(name) == value_kind::text && !literal.empty()) return platform::variant::from_string(platform::from_utf8(literal));
    return parse_literal(literal, "--set " + name);
}

}  // namespace

void add_module_option(CLI::App& command, common_options& options) {
    command.add_option("--module", options.module_path, "Module library file (default: $QRV410_MODULE, else the one beside qrv410)")
        ->group("State");
}

void add_common_options(CLI::App& command, common_options& options) {
    add_module_option(command, options);
    command.add_option("--dataset", options.dataset, "Data set file (JSON: variable name -> value) loaded over the factory values")
        ->group("State");
    command.add_option("--online", options.online, "Sets __XDL__OnlineMode: 0 offline, 1 online, 2 online synchronous")
        ->check(CLI::Range(0, 2))
        ->group("State");
    command.add_option("--set", options.sets, "NAME=VALUE: sets a variable's value (repeatable)")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group("State");
    command.add_option("--lang", options.lang, "Language of texts on display: en, de, fr, it, kt")
        ->check(CLI::IsMember({"en", "de", "fr", "it", "kt"}))
        ->group("Output");
    command.add_flag("--json", options.json, "Print JSON")->group("Output");
}

std::string module_file(const common_options& options) {
    std::string given;
    if (options.module_path) {
        // An empty --module is an error, whereas an empty environment variable counts as not set
        // and the search goes on.
        if (options.module_path->empty()) throw usage_error("--module: no file given");
        given = *options.module_path;
    } else if (const char* from_environment = std::getenv(module_environment_variable); from_environment && *from_environment) {
        given = from_environment;
    } else {
        given = refhost::find_module_file();
    }
    // A name without a folder would be looked up along the loader's search path.
    std::filesystem::path path(given);
    // "module.dll" becomes "./module.dll", which ties the name to the current folder.
    if (!path.has_parent_path()) path = std::filesystem::path(".") / path;
    std::error_code failure;
    // Resolves links and relative parts and needs the file to exist, so a missing module is
    // reported here with its path. The error_code form keeps a filesystem exception from escaping
    // in place of the host_failure below.
    std::filesystem::path resolved = std::filesystem::canonical(path, failure);
    if (failure)
        throw host_failure(module_not_found, std::string("loading the module failed: ")
                                                 .append(platform::format_hresult(module_not_found))
                                                 .append(" cannot load ")
                                                 .append(path.string())
                                                 .append(": ")
                                                 .append(platform::system_reason(failure.value())));
    return resolved.string();
}

// Only the type of the factory value decides. A name absent from the factory data set, or one
// whose type is not listed, gives unknown, which later checks accept with any value.
value_kind factory_value_kind(std::string_view name) {
    const platform::variant* value = factory_values().find(name);
    if (!value) return value_kind::unknown;
    switch (value->type()) {
        case VT_I2:
        case VT_I4:
        case VT_UI1: return value_kind::integer;
        case VT_R4:
        case VT_R8: return value_kind::number;
        case VT_BSTR: return value_kind::text;
        default: return value_kind::unknown;
    }
}

const char* value_kind_text(value_kind kind) noexcept {
    switch (kind) {
        case value_kind::integer: return "an integer";
        case value_kind::number: return "a number";
        case value_kind::text: return "a text";
        case value_kind::unknown: break;
    }
    return "any value";
}

// An empty value fits every kind. Integers fit a number variable, but not the reverse: a VT_I4 of
// 7 suits a number, while a VT_R8 of 7.0 is refused for an integer.
bool fits_kind(value_kind kind, const VARIANT& value) noexcept {
    if (value.vt == VT_EMPTY || kind == value_kind::unknown) return true;
    const bool integer = value.vt == VT_I2 || value.vt == VT_I4 || value.vt == VT_UI1;
    switch (kind) {
        case value_kind::integer: return integer;
        case value_kind::number: return integer || value.vt == VT_R4 || value.vt == VT_R8;
        case value_kind::text: return value.vt == VT_BSTR;
        case value_kind::unknown: break;
    }
    return true;
}

// Everything is checked in a first pass and set in a second, so one bad entry leaves the host's
// values as they were.
void apply_data_set(device_host& host, const refhost::data_set& values, const std::string& source) {
    for (const auto& [name, value] : values.entries()) {
        require_variable(host, name, source);
        value_kind kind = factory_value_kind(name);
        if (!fits_kind(kind, value.get()))
            throw usage_error(source + ": \"" + name + "\" holds " + value_kind_text(kind) + ", not \"" + variant_text(value.get()) + "\"");
    }
    for (const auto& [name, value] : values.entries()) host.session().set_value(name, value);
}

std::unique_ptr<device_host> open_host(const common_options& options) {
    std::optional<refhost::data_set> file_values;
    if (options.dataset) {
        try {
            // Read before the module is loaded, so a bad file is reported without loading
            // anything. The values live in this function until the other overload has copied them
            // into the host.
            file_values = refhost::read_data_set_file(*options.dataset);
        } catch (const refhost::data_set_error& failure) {
            throw usage_error(failure.what());
        }
    }
    return open_host(options, file_values ? &*file_values : nullptr);
}

std::unique_ptr<device_host> open_host(const common_options& options, const refhost::data_set* file_values) {
    auto host = std::make_unique<device_host>(module_file(options), factory_values());
    // The fallback name serves callers that pass values without a --dataset path.
    if (file_values) apply_data_set(*host, *file_values, options.dataset.value_or("the data set"));
    if (options.online) host->session().set_value(online_variable, platform::variant::from_i2(static_cast<SHORT>(*options.online)));
    for (const std::string& option : options.sets) {
        assignment set = split_assignment(option, "--set");
        // The name is checked before the value is parsed, so a misspelt name is reported as such.
        // Assignments apply in order, and for a repeated name the last one wins. If one fails, the
        // exception destroys the half-prepared host, and the caller never sees it.
        require_variable(*host, set.name, "--set " + option);
        platform::variant value = set_option_value(set.name, set.value);
        value_kind kind = factory_value_kind(set.name);
        if (!fits_kind(kind, value.get()))
            throw usage_error("--set " + option + ": \"" + set.name + "\" holds " + value_kind_text(kind) + ", not \"" + set.value + "\"");
        host->session().set_value(set.name, std::move(value));
    }
    return host;
}

}  // namespace qrv410

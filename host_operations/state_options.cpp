// The common options and the values in force that they set up.
#include "host_operations/state_options.h"

#include <cstdlib>
#include <filesystem>

#include "platform/bstr.h"
#include "platform/file_io.h"
#include "platform/utf.h"
#include "host/contract_codes.h"
#include "host_operations/device_identity.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/factory_values.h"
#include "host_operations/literals.h"
#include "host_operations/value_format.h"

namespace host_operations {
namespace {

// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), as the loader reports a missing library.
constexpr HRESULT module_not_found = static_cast<HRESULT>(0x8007007Eu);

// Checks the name together with its kind, so an item registered under that name as something else,
// such as a menu, is refused too. Both callers run this before they have the host compute the
// variable, so a mistyped name ends as a usage_error that names where it came from.
void require_variable(const device_host& host, const std::string& name, const std::string& source) {
    if (!host.is_registered(name, host::code_of(host::item_kind::variable)))
        throw usage_error(source + ": \"" + name + "\" is no variable of the device");
}

// The type code the module gives the variable, if it gives one.
std::optional<LONG> variable_type_code(device_host& host, const std::string& name) {
    const computed_variable variable = host.compute_variable(name);  // owns the type description
    const refhost::DDTypeSpec* type = variable.attrs->type_spec->get();
    // A missing type description and a type code the module never set count alike as "no code".
    // The code is returned by value because `type` points into `variable`, which ends with this
    // function.
    if (!type || !type->type_code.touched()) return std::nullopt;
    return *type->type_code;
}

// The kind of value a variable's type holds; without a type from the module, the factory value's.
value_kind variable_value_kind(device_host& host, const std::string& name) {
    const std::optional<LONG> code = variable_type_code(host, name);
    // Without a code the factory value decides, so a data set entry is still checked for its kind
    // when the module describes no type.
    if (!code) return factory_value_kind(name);
    switch (host::type_code{*code}) {
        case host::type_code::ascii:
        case host::type_code::packed_ascii: return value_kind::text;
        case host::type_code::float_: return value_kind::number;
        // Every type that is neither text nor float counts as integer, dates included. That agrees
        // with apply_data_set, which stores a date as a packed four-byte integer.
        default: return value_kind::integer;
    }
}

// A value as found in a data set, naming its kind, for messages.
std::string found_value_text(const VARIANT& value) {
    switch (value.vt) {
        case VT_BSTR: return "the text " + quoted_input(variant_text(value));
        case VT_R4:
        case VT_R8: {
            std::string number = variant_text(value);
            // Keeps a whole-numbered decimal apart from an integer in the message: "5" becomes
            // "5.0". A text with a point or an exponent stays as it is, and the "n" does the same
            // for "nan" and "inf".
            if (number.find_first_of(".eEn") == std::string::npos) number += ".0";
            return "the decimal number " + number;
        }
        case VT_I2:
        case VT_I4:
        case VT_UI1: return "the integer " + variant_text(value);
        default: return variant_text(value);
    }
}

// The value of a --set option, converted by the variable's type as an edit's value is (an empty
// value is no value).
platform::variant set_option_value(device_host& host, const common_options& options, const assignment& set) {
    // Returned before the type is looked at, so nothing is converted. The caller still passes the
    // empty value to set_value, after the values of the data set file.
    if (set.value.empty()) return platform::variant();
    const computed_variable variable = host.compute_variable(set.name);
    edit_context context{set.name, options.lang, [](const VARIANT& value) { return variant_text(value); }, ""};
    return convert_typed_value(variable.attrs->type_spec->get(), context, set.value).value;
}

// Refuses a --set value that the device cannot hold, checked with every value in force.
void check_set_option(device_host& host, const common_options& options, const std::string& option, const std::string& name) {
    // Computed anew instead of kept from the conversion: by now all --set values are in the
    // session, and the limits or enumeration of this variable may depend on one given after it.
    const computed_variable variable = host.compute_variable(name);
    const refhost::DDTypeSpec* type = variable.attrs->type_spec->get();
    const platform::variant* value = host.session().value(name);
    // Without a type description there is nothing to check against, and without a value nothing to
    // check; both pass.
    if (!type || !value) return;
    edit_context context{name, options.lang, [](const VARIANT& shown) { return variant_text(shown); }, ""};
    if (std::optional<std::string> problem = value_problem(*type, context, value->get()))
        throw usage_error("--set " + quoted_input(option) + ": " + *problem);
}

}  // namespace

// Takes the first source that is given. An empty --module is an error, whereas an empty
// environment variable counts as not set and leaves the choice to the search for the module file.
std::string module_file(const common_options& options) {
    std::string given;
    if (options.module_path) {
        if (options.module_path->empty()) throw usage_error("--module: no file given");
        given = *options.module_path;
    } else if (const char* from_environment = std::getenv(module_environment_variable); from_environment && *from_environment) {
        given = from_environment;
    } else {
        given = refhost::find_module_file();
    }
    // A name without a folder would be looked up along the loader's search path.
    std::filesystem::path path(given);
    // A bare "module.dll" becomes "./module.dll"; a path that already names a folder, relative or
    // absolute, is left alone.
    if (!path.has_parent_path()) path = std::filesystem::path(".") / path;
    std::error_code failure;
    // canonical follows links and needs an existing file, so a missing one is noticed here, before
    // any load. The error_code form keeps it from throwing its own exception; the reason goes into
    // the host_failure below.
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

// Works in two passes: the first checks every entry and collects the converted numbers, the second
// sets the values. A usage_error from the first pass therefore leaves the session without a single
// value of this data set.
void apply_data_set(device_host& host, const refhost::data_set& values, const std::string& source) {
    // Non-finite numbers stored as their strings, and dates stored as "YYYY-MM-DD" (or
    // "DD.MM.YYYY"), taken as the numbers they stand for.
    std::vector<std::pair<std::string, platform::variant>> numbers;
    for (const auto& [name, value] : values.entries()) {
        // Has to come before the name check, which would look the identity record up as a
        // variable.
        if (name == identity_key) continue;
        require_variable(host, name, source);
        // An empty value has no kind to compare, so only its name is checked. The loop further
        // down still sets it, over the factory value.
        if (value.type() == VT_EMPTY) continue;
        // Only a text is tried as a date. One that packed_date cannot read falls through to the
        // kind check below, where a date variable counts as integer.
        if (value.type() == VT_BSTR && variable_type_code(host, name) == host::code_of(host::type_code::date))
            if (const std::optional<std::int64_t> date = packed_date(platform::to_utf8(platform::bstr_view(value.get().bstrVal)))) {
                numbers.emplace_back(name, platform::variant::from_i4(static_cast<LONG>(*date)));
                continue;
            }
        value_kind kind = variable_value_kind(host, name);
        // For a variable that holds decimals, a text is accepted only as the stored form of a
        // non-finite number; any other text goes on to the kind check.
        if (kind == value_kind::number && value.type() == VT_BSTR)
            if (const std::optional<double> number = refhost::non_finite_number(platform::to_utf8(platform::bstr_view(value.get().bstrVal)))) {
                numbers.emplace_back(name, platform::variant::from_r8(*number));
                continue;
            }
        if (!fits_kind(kind, value.get()))
            throw usage_error(source + ": \"" + name + "\" holds " + value_kind_text(kind) + ", not " + found_value_text(value.get()));
    }
    for (const auto& [name, value] : values.entries())
        if (name != identity_key) host.session().set_value(name, value);
    // Must follow the loop above, which also sets the original texts of these entries. In the
    // other order the texts would replace the numbers again.
    for (auto& [name, number] : numbers) host.session().set_value(name, std::move(number));
}

// Reads the file before the other overload loads the module, so an unreadable data set is reported
// without any loading.
std::unique_ptr<device_host> open_host(const common_options& options) {
    std::optional<refhost::data_set> file_values;
    if (options.dataset) {
        try {
            file_values = refhost::read_data_set_file(*options.dataset);
        } catch (const refhost::data_set_error& failure) {
            throw usage_error(failure.what());
        }
    }
    return open_host(options, file_values ? &*file_values : nullptr);
}

const refhost::data_set* edit_dataset_file(const common_options& options, std::optional<refhost::data_set_file_edit>& file) {
    if (!options.dataset) return nullptr;
    try {
        // The object stays in the caller's `file`, and with it the hold on the data set file. The
        // values answered below belong to it, so the caller keeps `file` filled for as long as it
        // uses them.
        file.emplace(*options.dataset, options.waiting_for_file);
    } catch (const refhost::data_set_error& failure) {
        throw usage_error(failure.what());
    }
    return file->values() ? &*file->values() : nullptr;
}

std::unique_ptr<device_host> open_host(const common_options& options, const refhost::data_set* file_values) {
    auto host = std::make_unique<device_host>(module_file(options), factory_values());
    if (file_values) apply_data_set(*host, *file_values, options.dataset.value_or("the data set"));
    // Set after the data set, so --online wins over an online mode that the file may contain.
    if (options.online) host->session().set_value(online_mode_variable, platform::variant::from_i2(static_cast<SHORT>(*options.online)));
    std::vector<std::pair<std::string, std::string>> set_options;  // option, variable
    for (const std::string& option : options.sets) {
        assignment set = split_assignment(option, "--set");
        require_variable(*host, set.name, "--set " + quoted_input(option));
        platform::variant value;
        try {
            // Options are converted and set one by one, so the type of a variable is computed with
            // the earlier --set values already in force. Only a usage_error gets the option put in
            // front; other failures pass unchanged.
            value = set_option_value(*host, options, set);
        } catch (const usage_error& refused) {
            throw usage_error("--set " + quoted_input(option) + ": " + refused.what());
        }
        host->session().set_value(set.name, std::move(value));
        // A variable given twice is listed twice, while the session holds just its last value.
        // Both checks then look at that value, and a refusal names the first of the two options.
        set_options.emplace_back(option, set.name);
    }
    // Limits and enumerations may follow other values: each is checked with all of them in force.
    for (const auto& [option, name] : set_options) check_set_option(*host, options, option, name);
    return host;
}

}  // namespace host_operations

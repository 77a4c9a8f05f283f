// qrv410 show NAME: one item with all its attributes, optionally with one host call of its
// computation made to fail.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iostream>

#include "tools/qrv410/commands.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/item_text.h"
#include "tools/qrv410/json_model.h"

namespace qrv410 {
namespace {

std::string kind_list(const std::vector<LONG>& kinds) {
    std::string text;
    for (LONG kind : kinds) text += (text.empty() ? "" : ", ") + std::string(kind_name(kind));
    return text;
}

LONG chosen_kind(const invocation& arguments, const device_host& host) {
    std::vector<LONG> kinds;
    for (LONG kind : registration_kinds())
        if (host.is_registered(arguments.name, kind)) kinds.push_back(kind);
    if (arguments.kind) {
        LONG kind = kind_from_name(*arguments.kind);
        if (kind < 0)
            throw usage_error("--kind: unknown item kind \"" + *arguments.kind +
                              "\"; use variable, command, menu, method, unit_relation, refresh_relation, array or collection");
        if (!host.is_registered(arguments.name, kind))
            throw usage_error("there is no " + std::string(kind_name(kind)) + " named \"" + arguments.name + "\"" +
                              (kinds.empty() ? "" : " (there is a " + kind_list(kinds) + ")"));
        return kind;
    }
    if (kinds.empty()) throw usage_error("there is no item named \"" + arguments.name + "\"");
    if (kinds.size() > 1)
        throw usage_error("\"" + arguments.name + "\" names items of several kinds (" + kind_list(kinds) + "); choose one with --kind");
    return kinds.front();
}

// The failure codes --fail-with knows by name.
struct named_failure {
    const char* name;
    HRESULT code;
};
constexpr std::array<named_failure, 12> failure_names{{
    {"E_FAIL", E_FAIL},
    {"E_OUTOFMEMORY", E_OUTOFMEMORY},
    {"E_INVALIDARG", E_INVALIDARG},
    {"E_POINTER", E_POINTER},
    {"E_UNEXPECTED", E_UNEXPECTED},
    {"E_NOTIMPL", E_NOTIMPL},
    {"E_NOINTERFACE", E_NOINTERFACE},
    {"E_ACCESSDENIED", E_ACCESSDENIED},
    {"E_ABORT", E_ABORT},
    {"DISP_E_BADINDEX", DISP_E_BADINDEX},
    {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH},
    {"DISP_E_OVERFLOW", DISP_E_OVERFLOW},
}};

// --fail-call: a call number from 1 on.
std::uint64_t call_number(const std::string& text) {
    std::uint64_t number = 0;
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits || std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        throw usage_error("--fail-call: \"" + text + "\" is no call number (1 for the first host call, 2 for the second, ...)");
    if (number == 0) throw usage_error("--fail-call: calls count from 1; 0 names no call");
    return number;
}

// --fail-with: a failure HRESULT in hex (0x80004005) or by name (E_FAIL).
HRESULT failure_code(const std::string& text) {
    for (const named_failure& entry : failure_names)
        if (text == entry.name) return entry.code;
    std::string names;
    for (const named_failure& entry : failure_names) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                     std::all_of(text.begin() + 2, text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    std::uint32_t value = 0;
    if (!hex || std::from_chars(text.data() + 2, text.data() + text.size(), value, 16).ec != std::errc())
        throw usage_error("--fail-with: \"" + text + "\" is no HRESULT; give it in hex (0x80004005) or as one of " + names);
    const auto code = static_cast<HRESULT>(value);
    if (!FAILED(code)) throw usage_error("--fail-with: " + platform::format_hresult(code) + " is no failure code (a failure has the top bit set)");
    return code;
}

// The item computed as show computes it; with `failure`, a failure of the module is kept there
// and the JSON shows the objects as they stood.
json item_json(presenter& view, LONG kind, const std::string& name, std::optional<host_failure>* failure = nullptr) {
    device_host& host = view.host();
    switch (host::item_kind{kind}) {
        case host::item_kind::variable: {
            // The value in force, as the readable form shows it; a dump carries it in its state.
            json variable = variable_json(failure ? host.compute_variable(name, failure) : view.variable(name));
            const platform::variant* value = host.session().value(name);
            variable["value"] = value ? variant_json(value->get()) : json(nullptr);
            std::optional<std::string> problem = failure ? std::nullopt : view.value_problem(name);
            variable["invalid_value"] = problem ? json(*problem) : json(nullptr);
            return variable;
        }
        case host::item_kind::command:
            return command_json(*host.compute<host::item_kind::command>(name, failure).get(), [&](std::string_view variable) {
                std::string variable_name(variable);
                return host.is_registered(variable_name, host::code_of(host::item_kind::variable)) ? type_of(*view.variable(variable_name).attrs.get())
                                                                                 : variable_type{};
            });
        case host::item_kind::menu: return menu_json(*host.compute<host::item_kind::menu>(name, failure).get());
        case host::item_kind::method: return method_json(host.compute_method(name, failure));
        case host::item_kind::unit_relation: return unit_relation_json(*host.compute<host::item_kind::unit_relation>(name, failure).get());
        case host::item_kind::refresh_relation: return refresh_relation_json(*host.compute<host::item_kind::refresh_relation>(name, failure).get());
        case host::item_kind::array: return array_json(*host.compute<host::item_kind::array>(name, failure).get());
        default: return collection_json(*host.compute<host::item_kind::collection>(name, failure).get());
    }
}

// What --fail-call and --fail-with ask for.
struct injected_failure {
    std::uint64_t call;
    HRESULT code;
};

std::optional<injected_failure> injected_failure_of(const invocation& arguments) {
    if (!arguments.fail_call) return std::nullopt;
    return injected_failure{call_number(*arguments.fail_call), arguments.fail_with ? failure_code(*arguments.fail_with) : E_FAIL};
}

// show --fail-call: the item computed with its n-th host call failing.
void show_with_failure(const invocation& arguments, device_host& host, LONG kind, injected_failure fault, std::ostream& out) {
    presenter view(host, arguments.common.lang);
    host.fail_call_of_next_compute(fault.call, fault.code);
    std::optional<host_failure> failure;
    json item = item_json(view, kind, arguments.name, &failure);
    if (!failure) {
        // The computation ended before its n-th call: nothing failed, the item is complete.
        std::cerr << "qrv410: --fail-call " << fault.call << ": the computation of " << kind_name(kind) << ' ' << arguments.name
                  << " made " << host.calls_of_injected_compute() << " host calls; nothing failed\n";
        if (arguments.common.json)
            out << json_text(item) << '\n';
        else
            describe_item(view, kind, arguments.name, out);
        return;
    }
    if (arguments.common.json) out << json_text(item) << '\n';
    throw *failure;
}

}  // namespace

void declare_show(CLI::App& command, invocation& arguments) {
    command.add_option("NAME", arguments.name, "Item name")->required();
    command.add_option("--kind", arguments.kind,
                       "Item kind, where the name exists in several: variable, command, menu, method, unit_relation, refresh_relation, "
                       "array, collection");
    CLI::Option* fail_call =
        command.add_option("--fail-call", arguments.fail_call,
                           "N - make the N-th host call of the item's computation fail, counted as dump --trace counts them (the "
                           "computation's own calls); prints the failure (exit 1) and, with --json, the item as it stood");
    command.add_option("--fail-with", arguments.fail_with,
                       "HRESULT - the failure --fail-call injects, in hex (0x80004005) or by name (E_FAIL, E_OUTOFMEMORY, E_INVALIDARG, "
                       "...); default E_FAIL")
        ->needs(fail_call);
}

void run_show(const invocation& arguments, std::ostream& out) {
    std::optional<injected_failure> fault = injected_failure_of(arguments);
    std::unique_ptr<device_host> host = open_host(arguments.common);
    LONG kind = chosen_kind(arguments, *host);
    if (fault) return show_with_failure(arguments, *host, kind, *fault, out);
    presenter view(*host, arguments.common.lang);
    if (arguments.common.json)
        out << json_text(item_json(view, kind, arguments.name)) << '\n';
    else
        describe_item(view, kind, arguments.name, out);
}

}  // namespace qrv410

// qrv410 show NAME: one item with all its attributes.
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

json item_json(presenter& view, LONG kind, const std::string& name) {
    device_host& host = view.host();
    switch (kind) {
        case refhost::kind_variable: {
            // The value in force, as the readable form shows it; a dump carries it in its state.
            json variable = variable_json(view.variable(name));
            const platform::variant* value = host.session().value(name);
            variable["value"] = value ? variant_json(value->get()) : json(nullptr);
            return variable;
        }
        case refhost::kind_command:
            return command_json(*host.compute_command(name).get(), [&](std::string_view variable) {
                std::string variable_name(variable);
                return host.is_registered(variable_name, refhost::kind_variable) ? type_of(*view.variable(variable_name).attrs.get())
                                                                                 : variable_type{};
            });
        case refhost::kind_menu: return menu_json(*host.compute_menu(name).get());
        case refhost::kind_method: return method_json(host.compute_method(name));
        case refhost::kind_unit_relation: return unit_relation_json(*host.compute_unit_relation(name).get());
        case refhost::kind_refresh_relation: return refresh_relation_json(*host.compute_refresh_relation(name).get());
        case refhost::kind_array: return array_json(*host.compute_array(name).get());
        default: return collection_json(*host.compute_collection(name).get());
    }
}

}  // namespace

void declare_show(CLI::App& command, invocation& arguments) {
    command.add_option("NAME", arguments.name, "Item name")->required();
    command.add_option("--kind", arguments.kind,
                       "Item kind, where the name exists in several: variable, command, menu, method, unit_relation, refresh_relation, "
                       "array, collection");
}

void run_show(const invocation& arguments, std::ostream& out) {
    std::unique_ptr<device_host> host = open_host(arguments.common);
    LONG kind = chosen_kind(arguments, *host);
    presenter view(*host, arguments.common.lang);
    if (arguments.common.json)
        out << json_text(item_json(view, kind, arguments.name)) << '\n';
    else
        describe_item(view, kind, arguments.name, out);
}

}  // namespace qrv410

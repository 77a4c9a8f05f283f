// JSON forms of host objects as the module filled them.
#include "host_operations/json_model.h"

#include "host/contract_codes.h"
#include "host_operations/attribute_table.h"
#include "host_operations/presenter.h"

namespace host_operations {
namespace {

// Turns computed host objects into ordered JSON. Each function for one kind starts from
// item_header, so name and kind come first, and attributes_json adds the attributes listed in that
// kind's table. item_json chooses the computation by kind code and hands its result to the
// matching function. For a variable it also adds the value held by the session and the view's
// finding about that value.
json item_header(const refhost::item_object& item) {
    json object = json::object();
    object["name"] = item.name();
    object["kind"] = host::code_of(item.kind());
    return object;
}

}  // namespace

// The header needs the item object held in attrs, while the table is given the whole
// computed_variable, so its rows can also reach what lies beside the attributes.
json variable_json(const computed_variable& variable) {
    return attributes_json(item_header(*variable.attrs.get()), variable_attributes(), variable);
}

// The lookup travels with the command because its data layout depends on the types of the
// variables it names.
json command_json(const refhost::DDHartCommand& command, const type_lookup& types) {
    return attributes_json(item_header(command), command_attributes(), typed_command{command, types});
}

json menu_json(const refhost::DDMenu& menu) { return attributes_json(item_header(menu), menu_attributes(), menu); }

json method_json(const computed_method& method) {
    return attributes_json(item_header(*method.attrs.get()), method_attributes(), method);
}

json unit_relation_json(const refhost::DDUnitRelation& relation) {
    return attributes_json(item_header(relation), unit_relation_attributes(), relation);
}

json refresh_relation_json(const refhost::DDRefreshRelation& relation) {
    return attributes_json(item_header(relation), refresh_relation_attributes(), relation);
}

json array_json(const refhost::DDArray& array) { return attributes_json(item_header(array), array_attributes(), array); }

json collection_json(const refhost::DDItemCollection& collection) {
    return attributes_json(item_header(collection), collection_attributes(), collection);
}

// The item computed as show computes it; with `failure`, a failure of the module is kept there
// and the JSON shows the objects as they stood.
json item_json(presenter& view, LONG kind, const std::string& name, std::optional<host_failure>* failure) {
    device_host& host = view.host();
    switch (host::item_kind{kind}) {
        case host::item_kind::variable: {
            // The value in force, as the readable form shows it; a dump carries it in its state.
            json variable = variable_json(failure ? host.compute_variable(name, failure) : view.variable(name));
            // A null pointer means the session holds no value under this name. The key is still
            // written, as JSON null, so readers find "value" on every variable from here.
            const platform::variant* value = host.session().value(name);
            variable["value"] = value ? variant_json(value->get()) : json(nullptr);
            // With `failure` given, the value is not checked and invalid_value becomes null. Null
            // therefore means either that no problem was found or that none was looked for.
            std::optional<std::string> problem = failure ? std::nullopt : view.value_problem(name);
            variable["invalid_value"] = problem ? json(*problem) : json(nullptr);
            return variable;
        }
        case host::item_kind::command:
            // The lookup captures host and view by reference, which is enough because it is used
            // within this one expression. Unregistered names get a default type.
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
        // Collections have no case of their own and are handled here, so a new kind needs a case
        // above or it would be computed as a collection.
        default: return collection_json(*host.compute<host::item_kind::collection>(name, failure).get());
    }
}

}  // namespace host_operations

// JSON forms of host objects as the module filled them.
#include "host_operations/json_model.h"

#include "host/contract_codes.h"
#include "host_operations/attribute_table.h"

namespace host_operations {
namespace {

json item_header(const refhost::item_object& item) {
    json object = json::object();
    object["name"] = item.name();
    object["kind"] = host::code_of(item.kind());
    return object;
}

}  // namespace

json variable_json(const computed_variable& variable) {
    return attributes_json(item_header(*variable.attrs.get()), variable_attributes(), variable);
}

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

}  // namespace host_operations

// The JSON forms of the device model: what the module put into the host's objects, with every
// attribute it never set left out and texts exactly as it passed them (the attribute tables walked).
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "refhost/objects.h"
#include "host_operations/device_host.h"
#include "host_operations/json_values.h"

namespace host_operations {

json variable_json(const computed_variable& variable);
json command_json(const refhost::DDHartCommand& command, const type_lookup& types);
json menu_json(const refhost::DDMenu& menu);
json method_json(const computed_method& method);
json unit_relation_json(const refhost::DDUnitRelation& relation);
json refresh_relation_json(const refhost::DDRefreshRelation& relation);
json array_json(const refhost::DDArray& array);
json collection_json(const refhost::DDItemCollection& collection);

class presenter;
// The item of that kind code computed as `show --json` computes it (a variable with its value in
// force and why the device could not hold it); with `failure`, a failure of the module is kept
// there and the JSON shows the objects as they stood.
json item_json(presenter& view, LONG kind, const std::string& name, std::optional<host_failure>* failure = nullptr);

}  // namespace host_operations

// JSON as the host writes it: the document type, the forms of values, item references and the
// trace of host calls, and the text of a document as the tool prints it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "refhost/hart_layout.h"
#include "refhost/objects.h"
#include "refhost/trace.h"

namespace host_operations {

using json = nlohmann::ordered_json;

// {"I2": 5}, {"R8": 73.14999999999998}, {"BSTR": "text"}, {"EMPTY": null}, ...
json variant_json(const VARIANT& value);
// {"name": ..., "kind": ...}, or null for no reference.
json ref_json(const refhost::DDItemRef* ref);
// The trace of host calls: [{"class", "op", "args", "result", "depth", "receiver"}, ...].
json trace_json(const std::vector<refhost::trace_entry>& entries);

// Type code and size of a variable's type description, and the lookup by name that lays out
// command data: the reference host's, shared with everything that lays out HART messages.
using hart::command_data::type_lookup;
using refhost::hart_layout::type_of;
using hart::command_data::variable_type;

// The text of a JSON document as the tool prints it: two-space indentation, doubles in their
// shortest round-trip form (always with a decimal point or exponent), invalid UTF-8 replaced
// rather than failing.
std::string json_text(const json& document);

}  // namespace host_operations

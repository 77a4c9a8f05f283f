// JSON forms of trace values, trace entries and variants, as the tool prints them.
#pragma once

#include <nlohmann/json.hpp>

#include "refhost/trace.h"

namespace refhost {

// nothing -> null; Boolean -> true/false (a raw value other than -1 and 0 as that number); integers and reals -> numbers; text -> string;
// reference -> {"ref": {"name": ..., "kind": ...}}; object -> {"object": "DDTypeSpec"};
// byte string -> {"ByteString": [bytes]}; variant -> {"<type>": content} with the type names
// EMPTY, NULL, I2, I4, R4, R8, BSTR, BOOL, UI1 (content null for EMPTY and NULL), except that a
// variant holding an object is written as the object's own form ({"ByteString": [...]},
// {"ref": ...} or {"object": ...}; null for a null object); other types {"VT_<n>": null}.
void to_json(nlohmann::json& out, const trace_value& value);
void to_json(nlohmann::json& out, const trace_variant& value);
// {"class": ..., "op": ..., "args": [...], "result": ..., "receiver": ..., "depth": ...} plus
// "hr": "0x80004005" for a failed call.
void to_json(nlohmann::json& out, const trace_entry& entry);
// The variant form above for a VARIANT.
nlohmann::json variant_json(const VARIANT& value);

}  // namespace refhost

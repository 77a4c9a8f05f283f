// The factory data set and the kinds of its values.
#include "host_operations/factory_values.h"

namespace host_operations {

// Holds one factory data set for the whole run and tells from the type of a variable's factory
// value which values suit it. factory_value_kind() sorts that type into a value_kind, which
// value_kind_text() puts into words and fits_kind() tests a value against.
const refhost::data_set& factory_values() {
    static const refhost::data_set values = refhost::factory_data_set();
    return values;
}

value_kind factory_value_kind(std::string_view name) {
    const platform::variant* value = factory_values().find(name);
    // A name without a factory value becomes unknown, and fits_kind() then lets any value pass.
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

bool fits_kind(value_kind kind, const VARIANT& value) noexcept {
    if (value.vt == VT_EMPTY || kind == value_kind::unknown) return true;
    const bool integer = value.vt == VT_I2 || value.vt == VT_I4 || value.vt == VT_UI1;
    switch (kind) {
        case value_kind::integer: return integer;
        // An integer passes as a number but not the reverse: a VT_R8 of 2.0 does not fit the
        // integer kind.
        case value_kind::number: return integer || value.vt == VT_R4 || value.vt == VT_R8;
        case value_kind::text: return value.vt == VT_BSTR;
        case value_kind::unknown: break;
    }
    return true;
}

}  // namespace host_operations

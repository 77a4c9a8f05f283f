// The factory data set, parsed once, and the kind of value a variable holds by its factory value
// (for variables the module gave no type).
#pragma once

#include <string_view>

#include "platform/com.h"
#include "refhost/data_set.h"

namespace host_operations {

const refhost::data_set& factory_values();

// Integer, number (integer or not), text, or unknown (anything goes).
enum class value_kind { integer, number, text, unknown };
value_kind factory_value_kind(std::string_view name);
const char* value_kind_text(value_kind kind) noexcept;
// An empty value fits every kind.
bool fits_kind(value_kind kind, const VARIANT& value) noexcept;

}  // namespace host_operations

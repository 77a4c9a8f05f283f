// Text of values for people: numbers in a display format as the module writes them, and any
// variant as plain text.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"

namespace host_operations {

// The number in `value` formatted by a printf-style display format as the module gives it, with
// or without the leading '%' ("%G", ".2f", "8u", "4d"), blanks of the field width dropped. A
// format outside that grammar falls back to "%G"; a value without a numeric value comes back
// as variant_text.
std::string format_number(const VARIANT& value, std::string_view format);

// Plain text of a variant: numbers in their shortest form, text as it is, "" for empty.
std::string variant_text(const VARIANT& value);

// Shortest text that reads back to the same double (or float, for single precision).
std::string shortest_double(double value);
std::string shortest_float(float value);

}  // namespace host_operations

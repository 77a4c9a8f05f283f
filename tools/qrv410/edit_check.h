// The checks a host makes before it takes a value that a person typed for a variable: handling,
// validity, type, size, limits and enumeration; and the conversion into the value it stores.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/variant.h"
#include "tools/qrv410/device_host.h"

namespace qrv410 {

struct edit_context {
    std::string name;
    // The chosen language, for matching enumeration texts typed instead of numbers.
    std::string lang = "en";
    // Text of a value of this variable for messages (limits), with its unit.
    std::function<std::string(const VARIANT&)> show;
};

// The value to store for `typed`, converted to the variable's type: integers as 16-bit or 32-bit
// integers, FLOAT values as doubles, texts as text, dates packed (day, month, year - 1900). An
// ENUMERATED variable also takes one of its enumeration texts. Throws usage_error saying why the
// value is refused: read-only, not valid, wrong type, too long, outside the limits, no
// enumeration value (or bits, or index) of the variable. Without a type from the module the
// command-line literal rules apply.
platform::variant checked_edit_value(const computed_variable& variable, const edit_context& context, std::string_view typed);

}  // namespace qrv410

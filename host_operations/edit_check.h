// The checks a host makes before it takes a value for a variable: handling and validity (for an
// edit), then what the device can hold by the variable's type as the module describes it: kind,
// size, the single precision of FLOAT, calendar dates, limits and enumeration. And the conversion
// of typed text into the value the host stores.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"
#include "host_operations/device_host.h"

namespace host_operations {

struct edit_context {
    std::string name;
    // The chosen language, for matching enumeration texts typed instead of numbers.
    std::string lang = "en";
    // Text of a value of this variable in its display format (limits in messages).
    std::function<std::string(const VARIANT&)> show;
    // The unit shown after values in messages; empty for none.
    std::string unit;
    // What the refusal says cannot be done: "cannot set NAME: why".
    std::string verb = "set";
    // Whether the variable's handling is checked; a write leaves the device's write protection to
    // the device, which refuses with its response.
    bool check_handling = true;
    // For a refusal as not valid: the variables the validity follows, "simulation_mode (now Off)".
    std::function<std::vector<std::string>()> validity_operands = {};
};

// A value converted for storing, and what the conversion changed that the person should know.
struct converted_value {
    platform::variant value;
    // Set when the stored value differs from the typed one (a FLOAT rounded to single precision).
    std::optional<std::string> note;
};

// The value to store for `typed` by the variable's type (`type` null or without a code: the
// command-line literal rules and the factory value's kind): integers as 16-bit or 32-bit
// integers, FLOAT values as doubles holding the nearest single-precision value, texts as text,
// dates packed (day, month, year - 1900) from "YYYY-MM-DD" or "DD.MM.YYYY" or the packed number.
// An ENUMERATED variable also takes one of its enumeration texts. Throws usage_error when the
// text is no value of that kind.
converted_value convert_typed_value(const refhost::DDTypeSpec* type, const edit_context& context, std::string_view typed);

// A date typed as "YYYY-MM-DD" or "DD.MM.YYYY", packed as the DATE type holds it (day << 16 |
// month << 8 | year - 1900); nothing when the text is no such date. Whether the day exists is
// value_problem's to say.
std::optional<std::int64_t> packed_date(std::string_view typed);

// Why the device cannot hold `value` in a variable of this type; nothing when it can (an empty
// value is no value and always passes).
std::optional<std::string> value_problem(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value);

// The value to store for an edit: refused (usage_error "cannot set NAME: why") when the variable
// is read-only (with context.check_handling) or not valid, when the text is no value of its type, or when the device cannot
// hold the value.
converted_value checked_edit_value(const computed_variable& variable, const edit_context& context, std::string_view typed);

}  // namespace host_operations

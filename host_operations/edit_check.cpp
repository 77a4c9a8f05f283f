// Checking and converting a value for a variable.
#include "host_operations/edit_check.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "host/contract_codes.h"
#include "platform/bstr.h"
#include "platform/utf.h"
#include "host_operations/errors.h"
#include "host_operations/literals.h"
#include "host_operations/factory_values.h"
#include "host_operations/text_table.h"
#include "host_operations/texts.h"
#include "host_operations/value_format.h"

namespace host_operations {
namespace {

using host::code_of;
using host::type_code;

// Throws usage_error and never returns, so the helpers below can call it where a value is still
// owed without adding a return after it.
[[noreturn]] void refuse(const edit_context& context, const std::string& reason) {
    throw usage_error("cannot " + context.verb + " " + context.name + ": " + reason);
}

bool is_text_type(LONG code) { return code == code_of(type_code::ascii) || code == code_of(type_code::packed_ascii); }

// Picks the narrowest variant that holds the value: 32767 becomes VT_I2, 32768 becomes VT_I4. The
// VT_I4 cast does not check its range, so callers must pass a value that fits 32 bits; the largest
// packed date, 16777215, does.
platform::variant integer_variant(std::int64_t value) {
    if (value >= INT16_MIN && value <= INT16_MAX) return platform::variant::from_i2(static_cast<SHORT>(value));
    return platform::variant::from_i4(static_cast<LONG>(value));
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative arguments,
    // which the bytes of non-ASCII UTF-8 text would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The command-line literal, its refusals naming the variable.
platform::variant literal_value(const edit_context& context, std::string_view typed) {
    try {
        return parse_literal(typed, context.name);
    } catch (const usage_error& refused) {
        // Rethrows under the same exception type, with the verb and the variable's name in front
        // of the parser's reason.
        refuse(context, refused.what());
    }
}

// Nothing comes back only for a literal that parsed as another type, such as a real number. A
// literal the parser refuses leaves as an exception, so a caller's fallback does not run for it.
std::optional<std::int64_t> integer_literal(const edit_context& context, std::string_view typed) {
    platform::variant value = literal_value(context, typed);
    if (value.type() == VT_I2) return value.get().iVal;
    if (value.type() == VT_I4) return value.get().lVal;
    return std::nullopt;
}

// An enumeration text typed instead of the number (compared without regard to case).
std::optional<std::int64_t> enumeration_value(const refhost::DDTypeSpec& type, const edit_context& context, std::string_view typed) {
    const std::string wanted = lower(std::string(typed));
    // The first entry in the table's order wins when two share a text, and entries without a
    // description are skipped.
    for (const auto& entry : type.enum_values)
        if (entry.entry && lower(display_text(*entry.entry->description, context.lang)) == wanted) return entry.key;
    return std::nullopt;
}

// "0 Celsius, 1 Fahrenheit, ...": each enumeration value with its text in the chosen language.
std::string enumeration_choices(const refhost::DDTypeSpec& type, const edit_context& context) {
    std::string choices;
    for (const auto& entry : type.enum_values) {
        std::string choice = std::to_string(entry.key);
        // An entry without a description is listed by its number alone.
        if (entry.entry) append_separated(choice, display_text(*entry.entry->description, context.lang), " ");
        append_separated(choices, choice);
    }
    return choices;
}

// A number of `min_digits` to `max_digits` digits at `at`, which moves past it.
std::optional<int> date_field(std::string_view text, std::size_t& at, std::size_t min_digits, std::size_t max_digits) {
    // The digit limit also bounds the value, so the int cannot overflow. After too few digits `at`
    // has still moved, so a failed call leaves the position inside the field.
    std::size_t start = at;
    int value = 0;
    while (at < text.size() && at - start < max_digits && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
    if (at - start < min_digits) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int64_t> packed_date(std::string_view typed) {
    std::size_t at = 0;
    std::optional<int> day, month, year;
    // Steps over the expected character only when it is there; the comma expression then yields
    // true. The order of calls in the conditions below is therefore the order in which the text is
    // consumed.
    auto separator = [&](char expected) { return at < typed.size() && typed[at] == expected && (++at, true); };
    // A dash at the fifth character picks the year-first form; all else is read as day.month.year.
    if (typed.size() > 4 && typed[4] == '-') {
        year = date_field(typed, at, 4, 4);
        if (!separator('-') || !(month = date_field(typed, at, 1, 2)) || !separator('-') || !(day = date_field(typed, at, 1, 2))) return std::nullopt;
    } else {
        day = date_field(typed, at, 1, 2);
        if (!day || !separator('.') || !(month = date_field(typed, at, 1, 2)) || !separator('.') || !(year = date_field(typed, at, 4, 4))) return std::nullopt;
    }
    // This rejects trailing characters and keeps each part within one byte: years 1900 to 2155
    // become offsets 0 to 255. It does not consult the calendar, so 2024-02-31 packs here and is
    // refused later by date_problem.
    if (at != typed.size() || *year < 1900 || *year > 2155 || *month > 255 || *day > 255) return std::nullopt;
    // Day, month and year offset take one byte each, from high to low: 2024-03-15 gives 15 * 65536
    // + 3 * 256 + 124 = 983932.
    return (static_cast<std::int64_t>(*day) << 16) | (*month << 8) | (*year - 1900);
}

namespace {

// Both century rules matter in the packed range: 1900 and 2100 are not leap years, 2000 is.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Why a packed DATE value is no day of the calendar.
std::optional<std::string> date_problem(std::int64_t packed) {
    // Must come before the unpacking: it rules out negative values and limits the day, which is
    // shifted but not masked, to 255.
    if (packed < 0 || packed > 0xFFFFFF) return std::to_string(packed) + " does not fit in the 3 bytes of a date";
    const int day = static_cast<int>(packed >> 16), month = static_cast<int>((packed >> 8) & 0xFF), year = static_cast<int>(packed & 0xFF) + 1900;
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool real_month = month >= 1 && month <= 12;
    // An unreal month gives 0 days and never indexes the table, so month 0 or 13 stays in bounds.
    // The bool adds one day to February in leap years.
    const int days = real_month ? month_days[month - 1] + (month == 2 && is_leap_year(year)) : 0;
    if (real_month && day >= 1 && day <= days) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return std::string(text) + " is no day of the calendar";
}

// Size is in bytes. One signed byte gives -128 .. 127, two unsigned bytes give 0 .. 65535. The
// shifts are done in 64 bits because the unsigned 4-byte limit needs 1 << 32.
std::optional<std::string> integer_size_problem(std::int64_t value, int size, bool is_signed) {
    // Sizes outside 1 to 4 are not checked here, so such a value passes on to the limit and choice
    // checks.
    if (size < 1 || size > 4) return std::nullopt;
    const int bits = size * 8;
    const std::int64_t low = is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t high = is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    if (value >= low && value <= high) return std::nullopt;
    return std::to_string(value) + " does not fit in " + (is_signed ? "a signed " : "an unsigned ") + std::to_string(size) + "-byte integer (" +
           std::to_string(low) + " .. " + std::to_string(high) + ")";
}

// Values in a limit message: the display format, or every digit where that format would show the
// value and its limit alike.
std::pair<std::string, std::string> limit_texts(const edit_context& context, const VARIANT& value, const VARIANT& limit) {
    std::string shown_value = context.show(value), shown_limit = context.show(limit);
    // With a one-decimal format, 100.04 against a limit of 100 would read "100.0 is above its
    // upper limit 100.0"; the full digits keep the two apart. They are compared before the unit is
    // appended.
    if (shown_value == shown_limit) shown_value = variant_text(value), shown_limit = variant_text(limit);
    const std::string unit = context.unit.empty() ? "" : " " + context.unit;
    return {shown_value + unit, shown_limit + unit};
}

std::optional<std::string> limit_problem(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value, double number) {
    // Only the limit under key 0 is applied, and one that is missing or not numeric restricts
    // nothing. Limits are inclusive, since only a value strictly beyond one is refused.
    if (auto low = type.min_values.find(0); low != type.min_values.end())
        if (auto limit = platform::numeric_value(low->second.get()); limit && number < *limit) {
            auto [shown, bound] = limit_texts(context, value, low->second.get());
            return shown + " is below its lower limit " + bound;
        }
    if (auto high = type.max_values.find(0); high != type.max_values.end())
        if (auto limit = platform::numeric_value(high->second.get()); limit && number > *limit) {
            auto [shown, bound] = limit_texts(context, value, high->second.get());
            return shown + " is above its upper limit " + bound;
        }
    return std::nullopt;
}

std::optional<std::string> choice_problem(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value, double number) {
    const LONG code = *type.type_code;
    // An enumeration without any listed values accepts every number; the same holds for the bit
    // enumeration below.
    if (code == code_of(type_code::enumerated) && !type.enum_values.empty()) {
        for (const auto& entry : type.enum_values)
            if (entry.key == number) return std::nullopt;
        return variant_text(value) + " is none of its enumeration values (" + enumeration_choices(type, context) + ")";
    }
    if (code == code_of(type_code::bit_enumerated) && !type.bit_enum_values.empty()) {
        // The union of all listed bits is the permitted mask. With keys 1, 2 and 4 it is 7: the
        // value 5 passes, 9 is refused for bit 8, and 0 passes because it sets no bit.
        long all = 0;
        for (const auto& entry : type.bit_enum_values) all |= entry.key;
        if (number < 0 || (static_cast<long>(number) & ~all) != 0)
            return variant_text(value) + " holds bits that are none of its bit enumeration (" + std::to_string(all) + " in all)";
    }
    // Unlike the enumerations above, an index list that is present but empty admits no value. An
    // entry that is not numeric matches nothing.
    if (code == code_of(type_code::index) && type.index_values.touched() && type.index_values->get()) {
        const auto& indexes = type.index_values->get()->entries;
        if (std::none_of(indexes.begin(), indexes.end(), [&](const platform::variant& index) { return platform::numeric_value(index.get()) == number; }))
            return variant_text(value) + " is none of its index values";
    }
    return std::nullopt;
}

std::optional<std::string> text_problem(const refhost::DDTypeSpec& type, LONG code, const VARIANT& value) {
    if (value.vt != VT_BSTR) return "it holds a text, not " + variant_text(value);
    const std::string typed = platform::to_utf8(platform::bstr_view(value.bstrVal));
    // The length is counted in converted characters rather than UTF-8 bytes, so an accented letter
    // does not use up two places of the declared size.
    const olestring text = platform::from_utf8(typed);
    if (type.size.touched() && text.size() > static_cast<std::size_t>(*type.size))
        return quoted_input(typed) + " is longer than " + std::to_string(*type.size) + " characters";
    // The accepted codes 0x20 to 0x5F end before the lower-case letters. Text is not upper-cased
    // here, so "abc" is refused while "ABC" passes.
    if (code == code_of(type_code::packed_ascii))
        for (OLECHAR c : text)
            if (c < 0x20 || c > 0x5F) return quoted_input(typed) + " has characters outside packed ASCII (upper case, digits, blank, punctuation)";
    return std::nullopt;
}

std::optional<std::string> number_problem(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value) {
    const LONG code = *type.type_code;
    // A string variant counts as no number even when its text is numeric, so a stored "5" is
    // refused for a numeric type.
    std::optional<double> number = value.vt == VT_BSTR ? std::nullopt : platform::numeric_value(value);
    const bool is_float = code == code_of(type_code::float_);
    // A FLOAT holds NaN and the infinities as a device reports "no valid reading"; only its limits,
    // where it has some, leave NaN out.
    if (!number || (std::isnan(*number) && !is_float)) return "it holds a number, not " + quoted_input(variant_text(value));
    if (is_float) {
        if (std::isnan(*number) && (type.min_values.count(0) || type.max_values.count(0))) return "NaN is no value within its limits";
        // Infinities are exempt from the range test, but they still meet the limits below:
        // positive infinity is refused wherever an upper limit exists.
        if (std::isfinite(*number) && std::fabs(*number) > FLT_MAX)
            return variant_text(value) + " is beyond the range of a 4-byte float (" + shortest_float(FLT_MAX) + ")";
    } else {
        // An infinity equals its own truncation and so passes this test; the magnitude test that
        // follows stops it.
        if (*number != std::trunc(*number)) return "it holds an integer, not " + variant_text(value);
        // 9.0e15 lies just under 2^53, so every integer let through is exact in a double and the
        // cast to 64 bits is well defined.
        if (std::fabs(*number) > 9.0e15) return variant_text(value) + " is far beyond any integer it can hold";
        const auto whole = static_cast<std::int64_t>(*number);
        // Dates are always measured against their three bytes and the calendar, whatever size the
        // type declares.
        if (code == code_of(type_code::date)) {
            if (auto problem = date_problem(whole)) return problem;
        } else if (type.size.touched()) {
            // Only the integer code is treated as signed. The other codes that get here,
            // enumerations and indexes included, are measured as unsigned, so -1 does not fit
            // them.
            if (auto problem = integer_size_problem(whole, *type.size, code == code_of(type_code::integer))) return problem;
        }
    }
    // Limits and choices come last because they rely on the number already having the right form
    // and size for the type.
    if (auto problem = limit_problem(type, context, value, *number)) return problem;
    return choice_problem(type, context, value, *number);
}

// The text must not be empty, because its first character is read without a check;
// convert_typed_value refuses empty input before it calls this.
converted_value float_value(const edit_context& context, std::string_view typed) {
    // Any number, also an integer beyond 32 bits.
    if (form_of(typed) == literal_form::other) refuse(context, quoted_input(typed) + " is not a number");
    // std::from_chars does not accept a leading plus sign, so it is taken off before parsing.
    std::string_view digits = typed.front() == '+' ? typed.substr(1) : typed;
    double parsed = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error != std::errc() || end != digits.data() + digits.size()) refuse(context, quoted_input(typed) + " is out of the range of a double");
    const std::optional<double> number = parsed;
    // Has to precede the cast to float, which is undefined for a finite double beyond the float
    // range.
    if (std::fabs(*number) > FLT_MAX) refuse(context, quoted_input(typed) + " is beyond the range of a 4-byte float (" + shortest_float(FLT_MAX) + ")");
    // The device holds single precision. What is stored is the shortest decimal that reads back as
    // the device's value, so that the data set shows what the device will hold.
    const float held = static_cast<float>(*number);
    // For 0.1 the float's shortest text is again 0.1, so the stored double equals the typed one
    // and no note is made. For 16777217 the nearest float is 16777216, so the note tells the user
    // of the change.
    const std::string stored_text = shortest_float(held);
    const double stored = std::strtod(stored_text.c_str(), nullptr);
    converted_value result{platform::variant::from_r8(stored), std::nullopt};
    if (stored != *number) result.note = std::string(typed) + " is stored as " + stored_text + ", the nearest value of the device's 4-byte float";
    return result;
}

// Used when no type is known: the variable's name alone decides the kind. A text kind takes the
// input as typed, so 123 stays a text there, while other kinds go through the literal parser. No
// limits are checked.
converted_value untyped_value(const edit_context& context, std::string_view typed) {
    value_kind kind = factory_value_kind(context.name);
    platform::variant value = kind == value_kind::text ? platform::variant::from_string(platform::from_utf8(typed)) : literal_value(context, typed);
    if (!fits_kind(kind, value.get())) refuse(context, "it holds " + std::string(value_kind_text(kind)) + ", not " + quoted_input(typed));
    return {std::move(value), std::nullopt};
}

}  // namespace

// Settles only the form of the input, not whether the value is allowed. A caller that needs
// limits, sizes and calendar days checked must pass the result to value_problem, as
// checked_edit_value does.
converted_value convert_typed_value(const refhost::DDTypeSpec* type, const edit_context& context, std::string_view typed) {
    if (typed.size() > max_literal_length) literal_value(context, typed);  // refuses it, saying why
    if (!type || !type->type_code.touched()) return untyped_value(context, typed);
    const LONG code = *type->type_code;
    // Text is taken as typed, quotes and digits included, and may be empty. This must stay above
    // the empty-input refusal.
    if (is_text_type(code)) return {platform::variant::from_string(platform::from_utf8(typed)), std::nullopt};
    if (typed.empty()) refuse(context, "no value given");
    if (code == code_of(type_code::float_)) return float_value(context, typed);
    std::optional<std::int64_t> number;
    // A date that does not match either written form falls through to the integer literal, so the
    // packed number 983932 is accepted as well as 2024-03-15.
    if (code == code_of(type_code::date)) number = packed_date(typed);
    if (!number) number = integer_literal(context, typed);
    // Texts are tried only after the integer reading fails, so typed digits always mean the
    // enumeration's number, even if some entry's text consists of the same digits.
    if (!number && code == code_of(type_code::enumerated)) number = enumeration_value(*type, context, typed);
    if (!number && code == code_of(type_code::enumerated) && !type->enum_values.empty())
        refuse(context, quoted_input(typed) + " is not an integer or one of its enumeration texts (" + enumeration_choices(*type, context) + ")");
    if (!number)
        refuse(context, quoted_input(typed) + " is not " +
                            (code == code_of(type_code::enumerated) ? "an integer or one of its enumeration texts"
                             : code == code_of(type_code::date)     ? "a date (YYYY-MM-DD or DD.MM.YYYY)"
                                                                    : "an integer"));
    return {integer_variant(*number), std::nullopt};
}

// Takes a finished variant, so it does not matter whether it was just typed or held before. Empty
// and null variants pass, as does any value whose type is not defined.
std::optional<std::string> value_problem(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value) {
    if (value.vt == VT_EMPTY || value.vt == VT_NULL || !type.type_code.touched()) return std::nullopt;
    const LONG code = *type.type_code;
    if (is_text_type(code)) return text_problem(type, code, value);
    return number_problem(type, context, value);
}

// Checks run from the variable to the value: write access, validity, conversion, then the type's
// rules. The first failure throws, so a returned value has passed all that apply.
converted_value checked_edit_value(const computed_variable& variable, const edit_context& context, std::string_view typed) {
    const refhost::DDVariable& attrs = *variable.attrs.get();
    // Handling counts only when the context asks for it, and a variable that defines none is
    // treated as writable.
    if (context.check_handling && attrs.handling.touched() && !(*attrs.handling)[code_of(host::handling::write)]) refuse(context, "it is read-only");
    // A failed validity request refuses the edit just as a false validity does; a variable without
    // a validity attribute passes once its request succeeded.
    if (!variable.validity_request || (attrs.validity.touched() && !*attrs.validity)) {
        std::string operands;
        // The operands are gathered only on the way to a refusal, and the callback may be unset,
        // in which case the message simply omits them.
        if (context.validity_operands)
            for (const std::string& operand : context.validity_operands()) append_separated(operands, operand);
        refuse(context, "it is not valid for the values in force" + (operands.empty() ? std::string() : "; its validity follows " + operands));
    }
    const refhost::DDTypeSpec* type = attrs.type_spec->get();
    converted_value converted = convert_typed_value(type, context, typed);
    // Checks the converted value, not the typed text, so a float is compared with its limits after
    // rounding to what the device holds.
    if (type)
        if (auto problem = value_problem(*type, context, converted.value.get())) refuse(context, *problem);
    return converted;
}

}  // namespace host_operations

// Checking and converting an edited value.
#include "tools/qrv410/edit_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>

#include "host/contract_codes.h"
#include "platform/utf.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/state_options.h"
#include "tools/qrv410/texts.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

// Turns the text typed for a variable into a variant of a fitting type, or refuses it with a
// usage_error that names the variable and the reason. checked_edit_value is the way in: it first
// asks whether the variable may be written at all, then has typed_value convert the text by type
// code, and finally passes the result to the limit and choice checks. A variable without a usable
// type specification is judged by the kind of its factory value instead and skips those checks.
// The converters for dates, integers and enumeration texts answer nullopt for text that is not
// theirs, so that typed_value can try the next reading.
[[noreturn]] void refuse(const edit_context& context, const std::string& reason) {
    throw usage_error("cannot set " + context.name + ": " + reason);
}

// Picks the narrower variant type where the value fits: 32767 becomes VT_I2, 32768 becomes VT_I4.
platform::variant integer_variant(std::int64_t value) {
    if (value >= INT16_MIN && value <= INT16_MAX) return platform::variant::from_i2(static_cast<SHORT>(value));
    return platform::variant::from_i4(static_cast<LONG>(value));
}

// std::tolower is undefined for negative values other than EOF, so each char is taken as unsigned
// first.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A literal of another type, such as a fraction or a text, gives nullopt rather than being rounded
// or refused here.
std::optional<std::int64_t> integer_literal(std::string_view typed) {
    platform::variant value = parse_literal(typed, "the value");
    if (value.type() == VT_I2) return value.get().iVal;
    if (value.type() == VT_I4) return value.get().lVal;
    return std::nullopt;
}

// An enumeration text typed instead of the number (compared without regard to case).
std::optional<std::int64_t> enumeration_value(const refhost::DDTypeSpec& type, const edit_context& context, std::string_view typed) {
    // Entries without a description object are skipped, and the first matching text in the map's
    // order wins. Texts are compared in the language of the context, so a text from another
    // language is not recognised.
    const std::string wanted = lower(std::string(typed));
    for (const auto& entry : type.enum_values)
        if (entry.entry && lower(display_text(*entry.entry->description, context.lang)) == wanted) return entry.key;
    return std::nullopt;
}

// Day, month and year as "YYYY-MM-DD" or "DD.MM.YYYY", packed as the DATE type holds them.
std::optional<std::int64_t> date_value(std::string_view typed) {
    // The patterns are compiled once, and regex_match needs the whole text to fit, so trailing
    // characters make it no date.
    static const std::regex iso("([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"), german("([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})");
    std::match_results<std::string_view::const_iterator> match;
    int day = 0, month = 0, year = 0;
    if (std::regex_match(typed.begin(), typed.end(), match, iso)) {
        year = std::stoi(match[1].str()), month = std::stoi(match[2].str()), day = std::stoi(match[3].str());
    } else if (std::regex_match(typed.begin(), typed.end(), match, german)) {
        day = std::stoi(match[1].str()), month = std::stoi(match[2].str()), year = std::stoi(match[3].str());
    } else {
        return std::nullopt;
    }
    // The years 1900 to 2155 are those whose distance from 1900 fits in one byte, 0 to 255; a year
    // outside them would spill into the month's bits.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 2155) return std::nullopt;
    // Day, month and year offset take one byte each: 2024-03-15 becomes 15 * 65536 + 3 * 256 + 124
    // = 983932.
    return (static_cast<std::int64_t>(day) << 16) | (month << 8) | (year - 1900);
}

// Range of an integer of `size` bytes.
void check_integer_size(const edit_context& context, std::int64_t value, int size, bool is_signed) {
    if (size < 1 || size > 4) return;
    const int bits = size * 8;
    // The bounds are worked out in 64 bits, so that the shift by 32 for a four-byte type is
    // defined. One byte gives -128 .. 127 signed and 0 .. 255 unsigned.
    const std::int64_t low = is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t high = is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    if (value < low || value > high)
        refuse(context, std::to_string(value) + " does not fit in " + (is_signed ? "a signed " : "an unsigned ") + std::to_string(size) +
                            "-byte integer (" + std::to_string(low) + " .. " + std::to_string(high) + ")");
}

platform::variant text_value(const refhost::DDTypeSpec& type, LONG code, const edit_context& context, std::string_view typed) {
    olestring text = platform::from_utf8(typed);
    // The length is compared after conversion, in OLECHARs rather than UTF-8 bytes, so an accented
    // letter does not count double. Without a size there is no length limit.
    if (type.size.touched() && text.size() > static_cast<std::size_t>(*type.size))
        refuse(context, "\"" + std::string(typed) + "\" is longer than " + std::to_string(*type.size) + " characters");
    // The accepted range 0x20 to 0x5F holds "A" (0x41) but not "a" (0x61); lower case is refused,
    // not converted.
    if (code == host::code_of(host::type_code::packed_ascii))
        for (OLECHAR c : text)
            if (c < 0x20 || c > 0x5F)
                refuse(context, "\"" + std::string(typed) + "\" has characters outside packed ASCII (upper case, digits, blank, punctuation)");
    return platform::variant::from_string(text);
}

// Text types are handled before the test for empty input, so an empty text is a valid value for
// them and for no other type.
platform::variant typed_value(const refhost::DDTypeSpec& type, const edit_context& context, std::string_view typed) {
    const LONG code = *type.type_code;
    if (code == host::code_of(host::type_code::ascii) || code == host::code_of(host::type_code::packed_ascii)) return text_value(type, code, context, typed);
    if (typed.empty()) refuse(context, "no value given");
    if (code == host::code_of(host::type_code::float_)) {
        platform::variant value = parse_literal(typed, "the value");
        // A literal that was read as text counts as no number here, whatever numeric_value would
        // make of its content.
        std::optional<double> number = value.type() == VT_BSTR ? std::nullopt : platform::numeric_value(value.get());
        if (!number) refuse(context, "\"" + std::string(typed) + "\" is not a number");
        return platform::variant::from_r8(*number);
    }
    std::optional<std::int64_t> number;
    if (code == host::code_of(host::type_code::date)) number = date_value(typed);
    // Tried after the date formats, so a date may also be given as its packed integer. For an
    // enumeration the number is tried before the texts, so a text that reads as an integer is
    // taken as the value itself.
    if (!number) number = integer_literal(typed);
    if (!number && code == host::code_of(host::type_code::enumerated)) number = enumeration_value(type, context, typed);
    if (!number)
        refuse(context, "\"" + std::string(typed) + "\" is not " +
                            (code == host::code_of(host::type_code::enumerated) ? "an integer or one of its enumeration texts"
                             : code == host::code_of(host::type_code::date)     ? "a date (YYYY-MM-DD or DD.MM.YYYY)"
                                                             : "an integer"));
    // A packed date is no plain integer, so its size is not checked. Just the integer type code is
    // treated as signed; the other types that reach this line get the unsigned range.
    if (code != host::code_of(host::type_code::date) && type.size.touched()) check_integer_size(context, *number, *type.size, code == host::code_of(host::type_code::integer));
    return integer_variant(*number);
}

// The limits are inclusive: with an upper limit of 100, the value 100 passes and 100.5 is refused.
// The entries under key 0 are the ones compared, and a missing or non-numeric limit does not
// restrict the value.
void check_limits(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value) {
    std::optional<double> number = platform::numeric_value(value);
    if (!number || value.vt == VT_BSTR) return;
    if (auto low = type.min_values.find(0); low != type.min_values.end())
        if (auto limit = platform::numeric_value(low->second.get()); limit && *number < *limit)
            refuse(context, context.show(value) + " is below its lower limit " + context.show(low->second.get()));
    if (auto high = type.max_values.find(0); high != type.max_values.end())
        if (auto limit = platform::numeric_value(high->second.get()); limit && *number > *limit)
            refuse(context, context.show(value) + " is above its upper limit " + context.show(high->second.get()));
}

void check_choices(const refhost::DDTypeSpec& type, const edit_context& context, const VARIANT& value) {
    std::optional<double> number = platform::numeric_value(value);
    if (!number) return;
    const LONG code = *type.type_code;
    // An enumeration without any listed values falls through and accepts the number as it is.
    // Otherwise the choices are gathered while searching, so that the refusal can list them.
    if (code == host::code_of(host::type_code::enumerated) && !type.enum_values.empty()) {
        std::string choices;
        for (const auto& entry : type.enum_values) {
            if (entry.key == *number) return;
            choices += (choices.empty() ? "" : ", ") + std::to_string(entry.key) +
                       (entry.entry ? " " + display_text(*entry.entry->description, context.lang) : "");
        }
        refuse(context, variant_text(value) + " is none of its enumeration values (" + choices + ")");
    }
    if (code == host::code_of(host::type_code::bit_enumerated) && !type.bit_enum_values.empty()) {
        // Combines the defined bits into one mask. With bits 1, 2 and 8 the mask is 11: 9 passes
        // as 8 + 1, while 12 is refused because bit 4 is not defined.
        long all = 0;
        for (const auto& entry : type.bit_enum_values) all |= entry.key;
        if ((static_cast<long>(*number) & ~all) != 0 || *number < 0)
            refuse(context, variant_text(value) + " holds bits that are none of its bit enumeration (" + std::to_string(all) + " in all)");
    }
    // An index type without an index list is not restricted. The comparison is between optional
    // numbers, so an entry that is not numeric never matches.
    if (code == host::code_of(host::type_code::index) && type.index_values.touched() && type.index_values->get()) {
        const auto& indexes = type.index_values->get()->entries;
        if (std::none_of(indexes.begin(), indexes.end(), [&](const platform::variant& index) { return platform::numeric_value(index.get()) == number; }))
            refuse(context, variant_text(value) + " is none of its index values");
    }
}

}  // namespace

// The order of the checks decides which reason the user sees: write access, validity, conversion,
// limits, then choices.
platform::variant checked_edit_value(const computed_variable& variable, const edit_context& context, std::string_view typed) {
    const refhost::DDVariable& attrs = *variable.attrs.get();
    if (attrs.handling.touched() && !(*attrs.handling)[host::code_of(host::handling::write)]) refuse(context, "it is read-only");
    // Either source can rule the variable out: the answer of the separate validity call, or the
    // validity attribute if the computation set it.
    if (!variable.validity_request || (attrs.validity.touched() && !*attrs.validity)) refuse(context, "it is not valid for the values in force");
    const refhost::DDTypeSpec* type = attrs.type_spec->get();
    if (!type || !type->type_code.touched()) {
        // Without a type code there are no limits or choices to check, so the factory value
        // decides: a text kind takes the input as typed, other kinds parse it as a literal, and
        // the result must fit the kind.
        value_kind kind = factory_value_kind(context.name);
        platform::variant value = kind == value_kind::text ? platform::variant::from_string(platform::from_utf8(typed)) : parse_literal(typed, context.name);
        if (!fits_kind(kind, value.get())) refuse(context, "it holds " + std::string(value_kind_text(kind)) + ", not \"" + std::string(typed) + "\"");
        return value;
    }
    platform::variant value = typed_value(*type, context, typed);
    check_limits(*type, context, value.get());
    check_choices(*type, context, value.get());
    return value;
}

}  // namespace qrv410

// Parsing of command-line values. Literals are classified by one pass over their characters and
// converted with from_chars: nothing recurses per character, whatever the input's length.
#include "host_operations/literals.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/utf.h"
#include "host_operations/errors.h"

namespace host_operations {
namespace {

// Characters of a long input kept in messages.
constexpr std::size_t shown_input_length = 40;

// Turns command-line text into typed values. form_of classifies the text by scanning it once, and
// parse_literal converts it according to that form, so from_chars sees only text already known to
// look like a number. split_assignment cuts NAME=VALUE before the value is interpreted. Input that
// cannot be taken is reported as a usage_error, with the text echoed through quoted_input.
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The position after a run of digits starting at `at`.
std::size_t digits_end(std::string_view text, std::size_t at) noexcept {
    while (at < text.size() && is_digit(text[at])) ++at;
    // Without a digit at the start, the position comes back unchanged; callers compare the two to
    // detect an empty run.
    return at;
}

// from_chars accepts a leading minus but not a plus, so "+5" has to reach it as "5".
std::string_view without_plus(std::string_view text) {
    return !text.empty() && text.front() == '+' ? text.substr(1) : text;
}

}  // namespace

std::string quoted_input(std::string_view text) {
    if (text.size() <= shown_input_length) return "\"" + std::string(text) + "\"";
    // Cut at a character boundary, so that the message stays valid UTF-8.
    std::size_t cut = shown_input_length;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // If a two-byte character fills bytes 39 and 40, the cut steps back from 40 to 39 and leaves
    // that character out whole. The length given is that of the full input.
    return "\"" + std::string(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) + " characters)";
}

literal_form form_of(std::string_view text) noexcept {
    // A lone sign moves past itself, finds no digits and ends as other.
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t whole_end = digits_end(text, at);
    const bool whole_digits = whole_end > at;
    if (whole_digits && whole_end == text.size()) return literal_form::integer;
    at = whole_end;
    bool fraction_digits = false;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction_end = digits_end(text, at + 1);
        fraction_digits = fraction_end > at + 1;
        at = fraction_end;
    }
    // One side of the point is enough: "5." and ".5" are decimals, "." is not.
    if (!whole_digits && !fraction_digits) return literal_form::other;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
        const std::size_t exponent_end = digits_end(text, exponent);
        // An exponent mark needs digits after it, so "1e" and "1e+" are text.
        if (exponent_end == exponent) return literal_form::other;
        at = exponent_end;
    }
    // Leftover characters make it text, as in "1.2.3". For "-12.5e3" the position goes 1, 3, 5 and
    // then 7, which is the full length, so it is a decimal.
    return at == text.size() ? literal_form::decimal : literal_form::other;
}

platform::variant parse_literal(std::string_view text, std::string_view what) {
    // Must come before form_of, which would class empty text as other and so yield a string.
    if (text.empty()) return platform::variant();
    if (text.size() > max_literal_length)
        throw usage_error("the value " + quoted_input(text) + " of " + std::string(what) + " is longer than the " +
                          std::to_string(max_literal_length) + " characters a value may have");
    switch (form_of(text)) {
        case literal_form::integer: {
            std::string_view digits = without_plus(text);
            std::int64_t number = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // Parsing in 64 bits lets numbers just past 32 bits be read and then refused by range;
            // longer ones already fail in from_chars.
            if (error != std::errc() || end != digits.data() + digits.size() || number < std::numeric_limits<std::int32_t>::min() ||
                number > std::numeric_limits<std::int32_t>::max())
                throw usage_error("the value " + quoted_input(text) + " of " + std::string(what) + " does not fit in a 32-bit integer");
            // 32767 becomes a 16-bit value and 32768 a 32-bit one.
            if (number >= std::numeric_limits<std::int16_t>::min() && number <= std::numeric_limits<std::int16_t>::max())
                return platform::variant::from_i2(static_cast<SHORT>(number));
            return platform::variant::from_i4(static_cast<LONG>(number));
        }
        case literal_form::decimal: {
            std::string_view digits = without_plus(text);
            double number = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error != std::errc() || end != digits.data() + digits.size())
                throw usage_error("the value " + quoted_input(text) + " of " + std::string(what) + " is out of the range of a double");
            // The spelling decides the type: "5.0" and "1e3" stay doubles although they are whole
            // numbers.
            return platform::variant::from_r8(number);
        }
        case literal_form::other: break;
    }
    // Words such as "nan" and "inf" arrive here as text, because form_of requires digits.
    return platform::variant::from_string(platform::from_utf8(text));
}

assignment split_assignment(std::string_view text, std::string_view option) {
    // Later signs belong to the value: "a=b=c" gives the name "a" and the value "b=c", and "a="
    // gives an empty value.
    std::size_t sign = text.find('=');
    if (sign == std::string_view::npos || sign == 0)
        throw usage_error(std::string(option) + " expects NAME=VALUE, got " + quoted_input(text));
    return {std::string(text.substr(0, sign)), std::string(text.substr(sign + 1))};
}

}  // namespace host_operations

// Parsing of command-line values.
#include "tools/qrv410/literals.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <regex>

#include "platform/utf.h"
#include "tools/qrv410/errors.h"

namespace qrv410 {
namespace {

// The whole text has to match, so "12a" and "1 " are not integers. There is no length limit here;
// the size is checked after conversion.
bool is_integer_literal(std::string_view text) {
    static const std::regex pattern("[-+]?[0-9]+");
    return std::regex_match(text.begin(), text.end(), pattern);
}

// The last alternative of the pattern takes bare digits so that "1e5" matches; "15" would match
// too, hence the integer test first. "5." and ".5" pass, "." does not.
bool is_decimal_literal(std::string_view text) {
    static const std::regex pattern("[-+]?([0-9]+\\.[0-9]*|\\.[0-9]+|[0-9]+)([eE][-+]?[0-9]+)?");
    return !is_integer_literal(text) && std::regex_match(text.begin(), text.end(), pattern);
}

// std::from_chars takes a leading '-' but not a '+'. The result is a view into `text`, valid only
// as long as its characters are.
std::string_view without_plus(std::string_view text) {
    return !text.empty() && text.front() == '+' ? text.substr(1) : text;
}

}  // namespace

platform::variant parse_literal(std::string_view text, std::string_view what) {
    if (text.empty()) return platform::variant();
    if (is_integer_literal(text)) {
        std::string_view digits = without_plus(text);
        std::int64_t number = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // Digits beyond 64 bits set `error`; 3000000000 converts and is refused by the range
        // comparison instead.
        if (error != std::errc() || end != digits.data() + digits.size() || number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            throw usage_error("the value \"" + std::string(text) + "\" of " + std::string(what) +
                              " does not fit in a 32-bit integer");
        // 32767 becomes an I2, 32768 an I4.
        if (number >= std::numeric_limits<std::int16_t>::min() && number <= std::numeric_limits<std::int16_t>::max())
            return platform::variant::from_i2(static_cast<SHORT>(number));
        return platform::variant::from_i4(static_cast<LONG>(number));
    }
    if (is_decimal_literal(text)) {
        std::string_view digits = without_plus(text);
        double number = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The pattern also accepts exponents no double can hold, such as "1e999"; the conversion
        // reports these.
        if (error != std::errc() || end != digits.data() + digits.size())
            throw usage_error("the value \"" + std::string(text) + "\" of " + std::string(what) + " is out of the range of a double");
        return platform::variant::from_r8(number);
    }
    // "0x10", "inf" and "nan" match neither pattern and end up here as text.
    return platform::variant::from_string(platform::from_utf8(text));
}

assignment split_assignment(std::string_view text, std::string_view option) {
    std::size_t sign = text.find('=');
    // "=5" is refused for its missing name, while "A=" passes with an empty value.
    if (sign == std::string_view::npos || sign == 0)
        throw usage_error(std::string(option) + " expects NAME=VALUE, got \"" + std::string(text) + "\"");
    // Later '=' signs stay in the value: "A=b=c" gives "A" and "b=c".
    return {std::string(text.substr(0, sign)), std::string(text.substr(sign + 1))};
}

}  // namespace qrv410

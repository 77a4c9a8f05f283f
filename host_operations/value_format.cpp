// Display formats of numbers.
#include "host_operations/value_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "platform/variant.h"
#include "refhost/data_set.h"

namespace host_operations {
namespace {

// A display format taken apart, so that the text handed to snprintf is always built by us.
struct number_format {
    std::string flags;
    std::string width;
    std::string precision;  // with its '.'
    char conversion = 'G';
};

// The whole text has to match, so stray characters around a format give nullopt. A length modifier
// is matched but not captured, because print adds the one that fits its own argument: "%6.2lf"
// becomes width "6", precision ".2" and conversion 'f'.
std::optional<number_format> parse_format(std::string_view format) {
    static const std::regex pattern("%?([-+ #0]{0,5})([0-9]{0,2})(\\.[0-9]{0,2})?(?:hh|h|ll|l|L)?([diuoxXeEfFgG])");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(format.begin(), format.end(), match, pattern)) return std::nullopt;
    return number_format{match[1].str(), match[2].str(), match[3].str(), match[4].str()[0]};
}

std::string trimmed(std::string text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string print(const number_format& format, double number) {
    if (const char* text = refhost::non_finite_text(number)) return text;
    std::string conversion_prefix = "%" + format.flags + format.width + format.precision;
    // Width and precision have at most two digits each, so the longest output, a double near
    // 1.8e308 under "%.99f", takes about 410 characters and fits.
    char buffer[512];
    switch (format.conversion) {
        case 'd':
        case 'i':
            // The limit lies just below 2^63 (about 9.223e18), so llround cannot overflow. Larger
            // numbers leave the switch and come back in their shortest form.
            if (!std::isfinite(number) || std::fabs(number) > 9.2e18) break;
            std::snprintf(buffer, sizeof buffer, (conversion_prefix + "lld").c_str(), static_cast<long long>(std::llround(number)));
            return trimmed(buffer);
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (!std::isfinite(number) || std::fabs(number) > 9.2e18) break;
            // The cast goes through the signed type because converting a negative double straight
            // to unsigned is undefined. -1 under "x" thus prints as sixteen f digits.
            std::snprintf(buffer, sizeof buffer, (conversion_prefix + "ll" + format.conversion).c_str(),
                          static_cast<unsigned long long>(static_cast<long long>(std::llround(number))));
            return trimmed(buffer);
        default:
            std::snprintf(buffer, sizeof buffer, (conversion_prefix + format.conversion).c_str(), number);
            return trimmed(buffer);
    }
    return shortest_double(number);
}

}  // namespace

std::string shortest_double(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    return std::string(buffer, result.ptr);
}

// Kept apart from the double version because widening first would expose digits the float never
// held: 0.1f gives "0.1" here, but 0.10000000149011612 as a double.
std::string shortest_float(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format_number(const VARIANT& value, std::string_view format) {
    std::optional<double> number = value.vt == VT_EMPTY ? std::nullopt : platform::numeric_value(value);
    // Text stays as it is, even where numeric_value finds a number in it.
    if (!number || value.vt == VT_BSTR) return variant_text(value);
    std::optional<number_format> parsed = parse_format(format);
    // A default number_format has only its conversion 'G', which prints as "%G".
    return print(parsed ? *parsed : number_format{}, *number);
}

std::string variant_text(const VARIANT& value) {
    switch (value.vt) {
        case VT_EMPTY:
        case VT_NULL: return {};
        case VT_I2: return std::to_string(value.iVal);
        case VT_I4: return std::to_string(value.lVal);
        case VT_UI1: return std::to_string(value.bVal);
        case VT_R4: return shortest_float(value.fltVal);
        case VT_R8: return shortest_double(value.dblVal);
        case VT_BOOL: return value.boolVal ? "true" : "false";
        case VT_BSTR: return platform::to_utf8(platform::bstr_view(value.bstrVal));
        default: return "(value of type " + std::to_string(value.vt) + ")";
    }
}

}  // namespace host_operations

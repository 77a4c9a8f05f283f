// Values as typed on the command line and numbers in the module's display formats.
#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "platform/variant.h"
#include "host_operations/errors.h"
#include "host_operations/literals.h"
#include "host_operations/value_format.h"

namespace {

using host_operations::parse_literal;

// Pins how typed text becomes a variant and how numbers become text again. The literal table sends
// each typed string through parse_literal and checks the variant's type, then its number or its
// text; separate tests cover integers out of range, very long input and the split of name=value.
// The display_format tests go the other way: format_number with the module's format strings, and
// the shortest forms that must read back to the same number. The tests share no state, so their
// order does not matter.
struct literal_case {
    const char* title;
    // GoogleTest finds this overload by argument lookup and shows a row by its title instead of
    // dumping its bytes.
    friend void PrintTo(const literal_case& c, std::ostream* out) { *out << c.title; }
    const char* typed;
    VARTYPE type;
    double number;  // for numeric types
};

class literal : public testing::TestWithParam<literal_case> {};

TEST_P(literal, becomes_the_narrowest_fitting_variant) {
    platform::variant value = parse_literal(GetParam().typed, "--set x");
    ASSERT_EQ(value.type(), GetParam().type) << GetParam().typed;
    if (value.type() != VT_BSTR && value.type() != VT_EMPTY) {
        // Compared exactly, without tolerance: 73.14999999999998 must arrive as the same double
        // that the C++ literal in the row gives.
        EXPECT_EQ(platform::numeric_value(value.get()), GetParam().number);
    }
    if (value.type() == VT_BSTR) {
        // Text must stay whole: "12abc" comes back as "12abc", not as the number 12 with a rest
        // dropped.
        EXPECT_EQ(platform::to_utf8(platform::bstr_view(value.get().bstrVal)), GetParam().typed);
    }
}

// An integer is VT_I2 from -32768 to 32767 and VT_I4 one step beyond either end. A point or an
// exponent makes it VT_R8 even when the value is whole, as "1e3" is 1000. A point needs a digit on
// one side and an exponent needs digits after it, otherwise the input is text. The titles become
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(cases, literal,
                         testing::Values(literal_case{"zero", "0", VT_I2, 0}, literal_case{"i2_max", "32767", VT_I2, 32767},
                                         literal_case{"i2_min", "-32768", VT_I2, -32768}, literal_case{"above_i2", "32768", VT_I4, 32768},
                                         literal_case{"below_i2", "-32769", VT_I4, -32769}, literal_case{"three_bytes", "16777215", VT_I4, 16777215},
                                         literal_case{"plus_sign", "+7", VT_I2, 7}, literal_case{"decimal", "1.5", VT_R8, 1.5}, literal_case{"trailing_point", "-200.", VT_R8, -200},
                                         literal_case{"leading_point", ".25", VT_R8, 0.25}, literal_case{"exponent", "1e3", VT_R8, 1000},
                                         literal_case{"long_decimal", "73.14999999999998", VT_R8, 73.14999999999998}, literal_case{"empty", "", VT_EMPTY, 0},
                                         literal_case{"text", "QRV410", VT_BSTR, 0}, literal_case{"digits_then_text", "12abc", VT_BSTR, 0},
                                         literal_case{"two_points", "1.2.3", VT_BSTR, 0}, literal_case{"minus_alone", "-", VT_BSTR, 0},
                                         literal_case{"point_alone", ".", VT_BSTR, 0}, literal_case{"negative_leading_point", "-.5", VT_R8, -0.5},
                                         literal_case{"exponent_without_digits", "1e", VT_BSTR, 0}, literal_case{"signed_exponent", "2.5E-2", VT_R8, 0.025},
                                         literal_case{"point_then_exponent", ".e5", VT_BSTR, 0}, literal_case{"sign_twice", "--5", VT_BSTR, 0}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(literal, integer_beyond_thirty_two_bits_is_refused) {
    // One above the largest 32-bit integer: refused rather than widened to a double, while
    // -2147483648, the smallest, still fits.
    EXPECT_THROW(parse_literal("2147483648", "--set x"), host_operations::usage_error);
    EXPECT_THROW(parse_literal("-99999999999999999999999", "--set x"), host_operations::usage_error);
    EXPECT_EQ(parse_literal("-2147483648", "--set x").type(), VT_I4);
}

// The parser used to recurse once per character: a long number overflowed the stack.
TEST(literal, long_input_is_refused_with_a_cut_echo) {
    // One input each for the integer, decimal and text forms; the decimal is 30002 characters
    // long, since "0." counts too.
    for (const std::string& typed : {std::string(30000, '1'), "0." + std::string(30000, '5'), std::string(30000, 'x')}) {
        try {
            parse_literal(typed, "--set x");
            ADD_FAILURE() << "a value of " << typed.size() << " characters was taken";
        } catch (const host_operations::usage_error& refused) {
            const std::string message = refused.what();
            std::string count = "(";  // appended in place: GCC 12 at -O3 reports operator+ on a literal as a false overflow
            count += std::to_string(typed.size());
            count += " characters)";
            EXPECT_NE(message.find(count), std::string::npos) << message;
            // The limit of 200 proves that the echo is cut, since the value alone has 30000
            // characters or more.
            EXPECT_LT(message.size(), 200u) << message;
        }
    }
    // Long, but within the limit: converted, and still echoed cut where refused.
    EXPECT_EQ(parse_literal("0." + std::string(4000, '5'), "--set x").type(), VT_R8);
    try {
        // Short enough to be converted, so the refusal must come from the range of the integer and
        // not from its length.
        parse_literal(std::string(4000, '9'), "--set x");
        ADD_FAILURE() << "a 4000-digit integer was taken";
    } catch (const host_operations::usage_error& refused) {
        EXPECT_NE(std::string(refused.what()).find("...\" (4000 characters) of --set x does not fit"), std::string::npos) << refused.what();
    }
}

// Later equals signs belong to the value, so "message=a=b" gives "a=b". The value may be empty,
// the name may not.
TEST(literal, assignment_splits_at_the_first_equals_sign) {
    host_operations::assignment set = host_operations::split_assignment("message=a=b", "--set");
    EXPECT_EQ(set.name, "message");
    EXPECT_EQ(set.value, "a=b");
    EXPECT_EQ(host_operations::split_assignment("tag=", "--set").value, "");
    EXPECT_THROW(host_operations::split_assignment("tag", "--set"), host_operations::usage_error);
    EXPECT_THROW(host_operations::split_assignment("=5", "--set"), host_operations::usage_error);
}

struct format_case {
    platform::variant value;
    const char* format;
    const char* shown;
};

TEST(display_format, formats_numbers_as_the_module_writes_the_format) {
    // The percent sign is optional, and a width adds no padding: "8u" shows 42 as "42". %G keeps
    // six significant digits, so 1234567 becomes 1.23457E+06. Text and an empty variant come out
    // without regard to the format.
    const std::vector<format_case> cases{
        {platform::variant::from_r8(25.0), "%G", "25"},
        {platform::variant::from_r8(1.5), ".2f", "1.50"},
        {platform::variant::from_r8(-0.125), "%.3f", "-0.125"},
        {platform::variant::from_i2(42), "8u", "42"},
        {platform::variant::from_i2(-3), "4d", "-3"},
        {platform::variant::from_i4(255), "x", "ff"},
        {platform::variant::from_r4(0.1f), "%G", "0.1"},
        {platform::variant::from_r8(1234567.0), "%G", "1.23457E+06"},
        // Anything outside printf's number formats falls back to %G instead of reaching printf.
        {platform::variant::from_r8(2.5), "%s", "2.5"},
        {platform::variant::from_r8(2.5), "%n", "2.5"},
        {platform::variant::from_r8(2.5), "%999999f", "2.5"},
        {platform::variant::from_string(OLESTR("text")), ".2f", "text"},
        {platform::variant(), "%G", ""},
    };
    for (const format_case& c : cases) EXPECT_EQ(host_operations::format_number(c.value.get(), c.format), c.shown) << c.format;
}

TEST(display_format, shortest_forms_read_back_to_the_same_number) {
    for (double number : {73.14999999999998, 0.1, 1e-7, -200.0, 1.0 / 3.0})
        EXPECT_EQ(std::stod(host_operations::shortest_double(number)), number);
    // Widened to double, 0.1f is 0.10000000149011612; the float form has to find the digits that
    // suffice for a float.
    EXPECT_EQ(host_operations::shortest_float(0.1f), "0.1");
    EXPECT_EQ(host_operations::shortest_double(25.0), "25");
}

}  // namespace

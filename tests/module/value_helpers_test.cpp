// The value helpers: RShift and LShift over every width and sign, counts 0, at and beyond the
// width, negative counts and the one count that cannot be negated; IsNonFinite at the edges of
// the doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "module/util/value_helpers.h"
#include "module_fixture.h"

namespace module_test {
namespace {

using qrv::BinaryShift::LShift;
using qrv::BinaryShift::RShift;

enum class shift { right, left };

// One call and its full result. The expected variant fixes the type as well as the number, because
// the two helpers differ in the type of zero they give for large counts.
struct shift_case {
    shift direction;
    platform::variant value;
    LONG count;
    platform::variant expected;
};

// Names the type along with the number for failure messages, so that an Integer 0 and a Long 0 can
// be told apart. A type outside the three integer kinds shows only its type number.
std::string describe(const VARIANT& v) {
    switch (v.vt) {
        case VT_UI1: return "Byte " + std::to_string(v.bVal);
        case VT_I2: return "Integer " + std::to_string(v.iVal);
        case VT_I4: return "Long " + std::to_string(v.lVal);
        default: return "type " + std::to_string(v.vt);
    }
}

// Same type (checked before) and same number.
bool same_number(const VARIANT& a, const VARIANT& b) {
    // Looking at the type of `a` alone is enough once both types are known to match. A type
    // without a case here compares as different, so a new kind of test value needs its own case.
    switch (a.vt) {
        case VT_UI1: return a.bVal == b.bVal;
        case VT_I2: return a.iVal == b.iVal;
        case VT_I4: return a.lVal == b.lVal;
        case VT_R8: return a.dblVal == b.dblVal;
        default: return false;
    }
}

platform::variant byte(BYTE v) { return platform::variant::from_ui1(v); }
platform::variant integer(SHORT v) { return platform::variant::from_i2(v); }
// The trailing underscore is needed because `long` is a keyword.
platform::variant long_(LONG v) { return platform::variant::from_i4(v); }

TEST(value_helpers, shift_every_width_and_sign_with_the_input_type_and_width) {
    using enum shift;
    // The bits are shifted as an unsigned pattern of the input's width and then read back as the
    // input type. Integer -1 is 0xFFFF, so one step right gives 0x7FFF, or 32767, not -1. Integer
    // 3 shifted left by 15 is 0x18000; the bit beyond the width drops out and 0x8000 reads as
    // -32768.
    const shift_case cases[] = {
        // Byte: an unsigned pattern of 8 bits.
        {right, byte(255), 4, byte(15)},
        {left, byte(255), 4, byte(240)},
        {right, byte(128), 7, byte(1)},
        {left, byte(1), 7, byte(128)},
        {right, byte(255), 8, byte(0)},
        {left, byte(255), 8, byte(0)},
        {left, byte(255), 100, byte(0)},
        // Integer, positive and negative: the sign bit is just bit 15.
        {right, integer(7), 1, integer(3)},
        {right, integer(-1), 1, integer(32767)},
        {right, integer(-1), 15, integer(1)},
        {right, integer(-1), 16, integer(0)},
        {right, integer(-32768), 15, integer(1)},
        {right, integer(-32768), 1, integer(16384)},
        {left, integer(16384), 1, integer(-32768)},
        {left, integer(1), 15, integer(-32768)},
        {left, integer(-1), 1, integer(-2)},
        {left, integer(-1), 15, integer(-32768)},
        {left, integer(3), 15, integer(-32768)},
        {left, integer(-1), 16, integer(0)},
        {left, integer(32767), 17, integer(0)},
        // Long: 32 bits; LShift by 32 or more answers a 16-bit zero, RShift a 32-bit one.
        {right, long_(7), 1, long_(3)},
        {right, long_(-1), 1, long_(2147483647)},
        {right, long_(-1), 31, long_(1)},
        {right, long_(INT32_MIN), 31, long_(1)},
        {right, long_(1), 32, long_(0)},
        {right, long_(-1), 40, long_(0)},
        {left, long_(1073741824), 1, long_(INT32_MIN)},
        {left, long_(1), 31, long_(INT32_MIN)},
        {left, long_(-1), 1, long_(-2)},
        {left, long_(0x12345678), 8, long_(0x34567800)},
        {left, long_(1), 32, integer(0)},
        {left, long_(-1), 33, integer(0)},
        // A negative count shifts the other way.
        {right, integer(1), -15, integer(-32768)},
        {left, integer(-1), -15, integer(1)},
        {left, long_(1), -32, long_(0)},
        {right, long_(1), -32, integer(0)},
        {left, byte(240), -4, byte(15)},
        // Count 0: a copy, whatever the type.
        {right, integer(-5), 0, integer(-5)},
        {left, long_(INT32_MIN), 0, long_(INT32_MIN)},
        {right, platform::variant::from_r8(2.5), 0, platform::variant::from_r8(2.5)},
    };
    for (const shift_case& c : cases) {
        const platform::variant result = c.direction == right ? RShift(c.value.get(), c.count) : LShift(c.value.get(), c.count);
        const std::string what = (c.direction == right ? "RShift(" : "LShift(") + describe(c.value.get()) + ", " + std::to_string(c.count) + ")";
        // The type is asserted before the number because `same_number` relies on it. It also
        // catches a Long zero where LShift by 32 is expected to give an Integer zero.
        ASSERT_EQ(result.type(), c.expected.type()) << what << " gave " << describe(result.get());
        EXPECT_TRUE(same_number(result.get(), c.expected.get()))
            << what << " gave " << describe(result.get()) << ", not " << describe(c.expected.get());
    }
}

TEST(value_helpers, a_count_of_zero_copies_a_text_unchecked) {
    const platform::variant text = platform::variant::from_string(OLESTR("QRV"));
    for (const platform::variant& result : {RShift(text.get(), 0), LShift(text.get(), 0)}) {
        ASSERT_EQ(result.type(), VT_BSTR);
        EXPECT_EQ(platform::bstr_view(result.get().bstrVal), OLESTR("QRV"));
        // Equal text at a different address shows that the result holds its own string. With a
        // shared one, the input and the result would each free the same BSTR.
        EXPECT_NE(result.get().bstrVal, text.get().bstrVal);
    }
}

struct failure_case {
    shift direction;
    platform::variant value;
    LONG count;
    HRESULT number;
    const char* source;
    const char* description;
};

TEST(value_helpers, other_types_and_the_count_that_cannot_be_negated_fail_with_number_source_and_description) {
    using enum shift;
    // The expected source is the helper that finds the error, not always the one called: RShift by
    // -1 becomes LShift by 1, and that one rejects the type. For the last two rows the negation
    // would be 2147483648, one more than a LONG can hold, so the called helper itself reports the
    // overflow even for a double.
    const failure_case cases[] = {
        {right, platform::variant::from_r8(2.5), 1, E_INVALIDARG, "BinaryShift.RShift", "wrong data type"},
        {left, platform::variant::from_string(OLESTR("QRV")), 1, E_INVALIDARG, "BinaryShift.LShift", "wrong data type"},
        {right, platform::variant::from_bool(true), 3, E_INVALIDARG, "BinaryShift.RShift", "wrong data type"},
        {left, platform::variant(), 1, E_INVALIDARG, "BinaryShift.LShift", "wrong data type"},
        // A negative count goes through the other helper, whose name the error carries.
        {right, platform::variant::from_r8(2.5), -1, E_INVALIDARG, "BinaryShift.LShift", "wrong data type"},
        {left, platform::variant::from_r4(1), -1, E_INVALIDARG, "BinaryShift.RShift", "wrong data type"},
        // -2147483648 has no negation: overflow, before the type is looked at.
        {right, integer(1), INT32_MIN, DISP_E_OVERFLOW, "BinaryShift.RShift", "overflow"},
        {left, platform::variant::from_r8(1), INT32_MIN, DISP_E_OVERFLOW, "BinaryShift.LShift", "overflow"},
    };
    for (const failure_case& c : cases) {
        const std::string what = std::string(c.direction == right ? "RShift" : "LShift") + " type " + std::to_string(c.value.type()) +
                                 " by " + std::to_string(c.count);
        try {
            c.direction == right ? RShift(c.value.get(), c.count) : LShift(c.value.get(), c.count);
            // Reached only when the call returned normally; without it, a helper that accepts a
            // bad input would pass unnoticed.
            ADD_FAILURE() << what << " did not fail";
        } catch (const platform::hresult_error& failure) {
            EXPECT_EQ(failure.code(), c.number) << what;
            // The source and the description are read through this pointer, so a failure without
            // error information must stop the test here.
            ASSERT_NE(failure.error_info(), nullptr) << what;
            platform::bstr source, description;
            failure.error_info()->GetSource(source.put());
            failure.error_info()->GetDescription(description.put());
            EXPECT_EQ(utf8(source), c.source) << what;
            EXPECT_EQ(utf8(description), c.description) << what;
        }
    }
    // Ties the symbolic code to its signed decimal form: 0x80070057 read as a 32-bit signed number
    // is -2147024809.
    EXPECT_EQ(E_INVALIDARG, static_cast<HRESULT>(-2147024809));
}

// A double is infinite or not a number exactly when its 11 exponent bits are all ones, so the sign
// and the fraction do not matter. The cases with a minus sign and both kinds of NaN vary just
// those parts.
TEST(value_helpers, is_non_finite_looks_at_the_exponent_alone) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(qrv::IsNonFinite(inf), VARIANT_TRUE);
    EXPECT_EQ(qrv::IsNonFinite(-inf), VARIANT_TRUE);
    EXPECT_EQ(qrv::IsNonFinite(std::numeric_limits<double>::quiet_NaN()), VARIANT_TRUE);
    EXPECT_EQ(qrv::IsNonFinite(-std::numeric_limits<double>::quiet_NaN()), VARIANT_TRUE);
    EXPECT_EQ(qrv::IsNonFinite(std::numeric_limits<double>::signaling_NaN()), VARIANT_TRUE);
    // The largest finite double has the exponent field 0x7FE, one below the all-ones value 0x7FF,
    // so it is the closest case that must still count as finite.
    EXPECT_EQ(qrv::IsNonFinite(std::numeric_limits<double>::max()), VARIANT_FALSE);
    EXPECT_EQ(qrv::IsNonFinite(-std::numeric_limits<double>::max()), VARIANT_FALSE);
    // Denormal numbers and both zeros have an exponent field of zero, the opposite end of the
    // range.
    EXPECT_EQ(qrv::IsNonFinite(std::numeric_limits<double>::denorm_min()), VARIANT_FALSE);
    EXPECT_EQ(qrv::IsNonFinite(0.0), VARIANT_FALSE);
    EXPECT_EQ(qrv::IsNonFinite(-0.0), VARIANT_FALSE);
    // Evaluated by the compiler, so this stops the build if the function can no longer be used in
    // a constant expression.
    static_assert(qrv::IsNonFinite(1.5) == VARIANT_FALSE);
}

}  // namespace
}  // namespace module_test

// BinaryShift: the arithmetic of RShift and LShift, in integer division and masks, as the
// contract states it (every intermediate value is an exact integer).
#include "module/util/value_helpers.h"

#include <limits>

#include "platform/boundary.h"
#include "platform/hresult_error.h"

namespace qrv::BinaryShift {
namespace {

constexpr const OLECHAR* rshift_source = OLESTR("BinaryShift.RShift");
constexpr const OLECHAR* lshift_source = OLESTR("BinaryShift.LShift");

// Raises the error with its number, source and description: the error info travels with the
// exception and is what the boundary hands to the caller.
[[noreturn]] void raise(HRESULT number, const OLECHAR* source, const OLECHAR* description, const char* operation) {
    platform::set_error_info(source, description);
    platform::check(number, operation);
    platform::fail(number, operation);  // not reached: check throws for every failure code
}

[[noreturn]] void wrong_data_type(const OLECHAR* source, const char* operation) {
    raise(E_INVALIDARG, source, OLESTR("wrong data type"), operation);
}

// -Count, which -2147483648 does not have.
LONG negated(LONG count, const OLECHAR* source, const char* operation) {
    if (count == std::numeric_limits<LONG>::min()) raise(DISP_E_OVERFLOW, source, OLESTR("overflow"), operation);
    return -count;
}

platform::variant copy_of(const VARIANT& value) { return platform::variant(value); }

}  // namespace

platform::variant RShift(const VARIANT& Value, LONG Count) {
    if (Count < 0) return LShift(Value, negated(Count, rshift_source, "BinaryShift.RShift"));
    if (Count == 0) return copy_of(Value);
    switch (Value.vt) {
        case VT_UI1:
            if (Count >= 8) return platform::variant::from_ui1(0);
            return platform::variant::from_ui1(static_cast<BYTE>((Value.bVal >> Count) & 0xFF));
        case VT_I2: {
            if (Count >= 16) return platform::variant::from_i2(0);
            const int value = Value.iVal;
            if (value >= 0) return platform::variant::from_i2(static_cast<SHORT>(value >> Count));
            // The sign bit lands on bit 15 - Count.
            return platform::variant::from_i2(static_cast<SHORT>(((value & 0x7FFF) >> Count) | (1 << (15 - Count))));
        }
        case VT_I4: {
            if (Count >= 32) return platform::variant::from_i4(0);
            const std::int64_t value = Value.lVal;
            if (value >= 0) return platform::variant::from_i4(static_cast<LONG>(value >> Count));
            return platform::variant::from_i4(static_cast<LONG>(((value & 0x7FFFFFFF) >> Count) | (std::int64_t{1} << (31 - Count))));
        }
        default: wrong_data_type(rshift_source, "BinaryShift.RShift");
    }
}

platform::variant LShift(const VARIANT& Value, LONG Count) {
    if (Count < 0) return RShift(Value, negated(Count, lshift_source, "BinaryShift.LShift"));
    if (Count == 0) return copy_of(Value);
    switch (Value.vt) {
        case VT_UI1:
            if (Count >= 8) return platform::variant::from_ui1(0);
            return platform::variant::from_ui1(static_cast<BYTE>((Value.bVal << Count) & 0xFF));
        case VT_I2: {
            if (Count >= 16) return platform::variant::from_i2(0);
            // The bit that reaches position 15 becomes the sign bit.
            const int value = Value.iVal;
            const int m = 1 << (15 - Count);
            const int low = (value & (m - 1)) << Count;
            return platform::variant::from_i2(static_cast<SHORT>((value & m) == 0 ? low : low | -32768));
        }
        case VT_I4: {
            // A 16-bit zero, unlike RShift's 32-bit one.
            if (Count >= 32) return platform::variant::from_i2(0);
            const std::int64_t value = Value.lVal;
            const std::int64_t m = std::int64_t{1} << (31 - Count);
            const std::int64_t low = (value & (m - 1)) << Count;
            return platform::variant::from_i4(static_cast<LONG>((value & m) == 0 ? low : low | INT32_MIN));
        }
        default: wrong_data_type(lshift_source, "BinaryShift.LShift");
    }
}

}  // namespace qrv::BinaryShift

// Value helpers of the module's common code: bit shifts of 8-, 16- and 32-bit integers held in a
// Variant (BinaryShift's RShift and LShift) and the test for non-finite doubles.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/com.h"
#include "platform/variant.h"

namespace qrv {

namespace BinaryShift {

// The value (Byte, Integer or Long) as an unsigned bit pattern of its own width, shifted by Count
// bits: bits shifted out are lost, vacated bits are 0, and the result has the input's width and
// Variant type, with two exceptions that are part of the contract: a count of 0 copies any value
// unchecked, and LShift of a Long by 32 or more gives the Integer 0 (RShift gives the Long 0).
// A negative count shifts the other way through the other helper, so its type error names that
// helper as its source.
//
// Failures (platform::hresult_error carrying error info with source and description):
//   E_INVALIDARG (0x80070057), source "BinaryShift.RShift" or "BinaryShift.LShift", description
//   "wrong data type": a value of any other type shifted by a non-zero count;
//   DISP_E_OVERFLOW: a count of -2147483648, which cannot be negated.
platform::variant RShift(const VARIANT& Value, LONG Count);
platform::variant LShift(const VARIANT& Value, LONG Count);

}  // namespace BinaryShift

// VARIANT_TRUE when X is an infinity or a NaN: the exponent field of its IEEE 754 form is all ones
// (the sign and the fraction are not looked at).
constexpr VARIANT_BOOL IsNonFinite(double X) noexcept {
    const auto upper_word = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(X) >> 32);
    return (upper_word & 0x7FF00000u) == 0x7FF00000u ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace qrv

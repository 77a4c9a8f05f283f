// Values as HART carries them: big-endian integers, IEEE 754 single floats and packed ASCII.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hart {

void put_unsigned(std::vector<std::uint8_t>& out, std::uint32_t value, int width);
// The NaN that HART devices send for a value that is not available.
inline constexpr std::uint32_t not_available_float = 0x7FA00000;
// A value as IEEE 754 single: beyond the single range it becomes an infinity (as a rounding
// conversion gives it), never an undefined conversion; every NaN goes out as not_available_float.
void put_float(std::vector<std::uint8_t>& out, double value);
std::uint32_t get_unsigned(std::span<const std::uint8_t> in, int width) noexcept;
std::int32_t get_signed(std::span<const std::uint8_t> in, int width) noexcept;
float get_float(std::span<const std::uint8_t> in) noexcept;

// Packed ASCII: four characters of 0x20..0x5F in three bytes (lower case is taken as upper case,
// other characters as '?'), `characters` a multiple of four, padded with blanks.
std::vector<std::uint8_t> pack_ascii(std::string_view text, int characters);
std::string unpack_ascii(std::span<const std::uint8_t> packed);
// The text with trailing blanks removed.
std::string trimmed(std::string text);

}  // namespace hart

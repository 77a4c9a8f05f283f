// HART value encodings.
#include "hart/values.h"

#include <bit>
#include <cmath>
#include <limits>

namespace hart {

// Converts numbers and text to and from the big-endian bytes of HART data. The writers of numbers
// append to the caller's buffer, while the readers start at the front of the span they are given.
// Floats and packed ASCII go through the same integer routines, as a 32-bit pattern and as 24-bit
// groups, so byte order is settled in one place.
void put_unsigned(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_float(std::vector<std::uint8_t>& out, double value) {
    if (std::isnan(value)) {
        // Written as a bit pattern, since converting the NaN would carry its own payload instead
        // of the agreed one.
        put_unsigned(out, not_available_float, 4);
        return;
    }
    float single = 0;
    // The range is tested before the cast, because converting a double beyond float's range is
    // undefined.
    if (value > std::numeric_limits<float>::max())
        single = std::numeric_limits<float>::infinity();
    else if (value < -std::numeric_limits<float>::max())
        single = -std::numeric_limits<float>::infinity();
    else
        single = static_cast<float>(value);
    put_unsigned(out, std::bit_cast<std::uint32_t>(single), 4);
}

std::uint32_t get_unsigned(std::span<const std::uint8_t> in, int width) noexcept {
    std::uint32_t value = 0;
    // A span shorter than `width` ends the loop early: bytes 01 02 read with width 3 give 0x0102,
    // and an empty span gives 0.
    for (int i = 0; i < width && static_cast<std::size_t>(i) < in.size(); ++i) value = value << 8 | in[static_cast<std::size_t>(i)];
    return value;
}

std::int32_t get_signed(std::span<const std::uint8_t> in, int width) noexcept {
    const std::uint32_t raw = get_unsigned(in, width);
    if (width >= 4) return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (width * 8 - 1);
    // Flipping the sign bit and subtracting its weight extends the sign: for one byte, 0xFF
    // becomes 0x7F, and 127 - 128 = -1.
    return static_cast<std::int32_t>(raw ^ sign) - static_cast<std::int32_t>(sign);
}

float get_float(std::span<const std::uint8_t> in) noexcept { return std::bit_cast<float>(get_unsigned(in, 4)); }

std::vector<std::uint8_t> pack_ascii(std::string_view text, int characters) {
    std::vector<std::uint8_t> out;
    // Whole groups are written, so 6 characters take the space of 8, in 6 bytes; text beyond the
    // last group is dropped.
    for (int group = 0; group < characters; group += 4) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = static_cast<std::size_t>(group + i);
            unsigned char c = at < text.size() ? static_cast<unsigned char>(text[at]) : ' ';
            if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
            if (c < 0x20 || c > 0x5F) c = '?';
            // Six bits are kept of each character: 'A' (0x41) becomes 0x01, while '1' (0x31) stays
            // 0x31.
            bits = bits << 6 | (c & 0x3F);
        }
        put_unsigned(out, bits, 3);
    }
    return out;
}

std::string unpack_ascii(std::span<const std::uint8_t> packed) {
    std::string text;
    // One or two bytes left over at the end make no group and are ignored.
    for (std::size_t group = 0; group + 3 <= packed.size(); group += 3) {
        const std::uint32_t bits = get_unsigned(packed.subspan(group, 3), 3);
        for (int shift = 18; shift >= 0; shift -= 6) {
            unsigned c = bits >> shift & 0x3F;
            // Bit 6 is the inverse of bit 5: 0x20..0x3F stay, 0x00..0x1F become 0x40..0x5F.
            if (!(c & 0x20)) c |= 0x40;
            text += static_cast<char>(c);
        }
    }
    return text;
}

std::string trimmed(std::string text) {
    // For text that is all blanks or empty, npos + 1 wraps to 0 and everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace hart

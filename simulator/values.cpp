// HART value encodings, temperature units and the sensor range table.
#include "simulator/values.h"

#include <bit>
#include <cmath>
#include <limits>

namespace simulator {

// Turns numbers and text into HART bytes and back, and answers questions about units and sensor
// types. Byte order is settled in two places: put_unsigned appends the low `width` bytes of a
// value, highest first (width 3 shifts by 16, 8 and 0), and get_unsigned reads them back. The
// float, signed and packed ASCII functions work on top of these two. The temperature conversions
// and the sensor functions share no state with them and depend only on their arguments.
void put_unsigned(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_float(std::vector<std::uint8_t>& out, double value) {
    if (std::isnan(value)) {
        put_unsigned(out, not_available_float, 4);
        return;
    }
    // Casting a double outside the float range is undefined behaviour, so both ends are tested
    // before the cast. An infinite input takes the same branches and stays infinite.
    float single = 0;
    if (value > std::numeric_limits<float>::max())
        single = std::numeric_limits<float>::infinity();
    else if (value < -std::numeric_limits<float>::max())
        single = -std::numeric_limits<float>::infinity();
    else
        single = static_cast<float>(value);
    put_unsigned(out, std::bit_cast<std::uint32_t>(single), 4);
}

// Reads at most `width` bytes and stops early when `in` is shorter. The bytes present then form
// the low end of the value: 01 02 read with width 4 gives 0x0102, and empty input gives 0.
std::uint32_t get_unsigned(std::span<const std::uint8_t> in, int width) noexcept {
    std::uint32_t value = 0;
    for (int i = 0; i < width && static_cast<std::size_t>(i) < in.size(); ++i) value = value << 8 | in[static_cast<std::size_t>(i)];
    return value;
}

std::int32_t get_signed(std::span<const std::uint8_t> in, int width) noexcept {
    const std::uint32_t raw = get_unsigned(in, width);
    if (width >= 4) return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (width * 8 - 1);
    // Flipping the sign bit and subtracting its weight extends the sign. For FF FE with width 2,
    // 0xFFFE ^ 0x8000 is 32766, and 32766 - 32768 gives -2.
    return static_cast<std::int32_t>(raw ^ sign) - static_cast<std::int32_t>(sign);
}

float get_float(std::span<const std::uint8_t> in) noexcept { return std::bit_cast<float>(get_unsigned(in, 4)); }

std::vector<std::uint8_t> pack_ascii(std::string_view text, int characters) {
    std::vector<std::uint8_t> out;
    for (int group = 0; group < characters; group += 4) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = static_cast<std::size_t>(group + i);
            unsigned char c = at < text.size() ? static_cast<unsigned char>(text[at]) : ' ';
            // Upper case has to come before the range test, because 'a' (0x61) lies above 0x5F and
            // would turn into '?'.
            if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
            if (c < 0x20 || c > 0x5F) c = '?';
            // Six bits of each character are kept, the first one highest. "AB" and two blanks give
            // 1, 2, 0x20, 0x20, which pack into 04 28 20.
            bits = bits << 6 | (c & 0x3F);
        }
        put_unsigned(out, bits, 3);
    }
    return out;
}

std::string unpack_ascii(std::span<const std::uint8_t> packed) {
    std::string text;
    // Takes whole groups of three bytes; one or two bytes left at the end are ignored.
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
    // For an empty or all-blank text find_last_not_of returns npos, and npos + 1 wraps to 0, so
    // the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool is_temperature_unit(int unit) noexcept {
    return unit == unit_code::deg_c || unit == unit_code::deg_f || unit == unit_code::kelvin;
}

double from_celsius(double value, int unit) noexcept {
    if (unit == unit_code::deg_f) return value * 1.8 + 32;
    if (unit == unit_code::kelvin) return value + 273.15;
    return value;
}

double to_celsius(double value, int unit) noexcept {
    if (unit == unit_code::deg_f) return (value - 32) / 1.8;
    if (unit == unit_code::kelvin) return value - 273.15;
    return value;
}

// The offsets 32 and 273.15 cancel out in a difference, so only the scale counts: a span of 10
// degC is 18 degF.
double span_from_celsius(double value, int unit) noexcept { return unit == unit_code::deg_f ? value * 1.8 : value; }

sensor_range range_of_sensor(int sensor_type) noexcept {
    struct row {
        int lowest, highest;
    };
    // Index = sensor type 0..22; 24 is the polynomial row again.
    static constexpr row rows[] = {
        {-10, 75},   {10, 400},   {10, 2000},  {-200, 850}, {-200, 649}, {-200, 250}, {-200, 250}, {-60, 250},
        {-60, 150},  {-60, 150},  {-270, 2500}, {0, 1820},  {0, 2320},   {0, 2495},   {-270, 1000}, {-210, 1200},
        {-270, 1372}, {-200, 900}, {-270, 1300}, {-50, 1768}, {-50, 1768}, {-270, 400}, {-200, 600},
    };
    // Has to stand before the bounds test, which would turn 24 away. The limits repeat row 10.
    if (sensor_type == 24) return {-270, 2500, true, unit_code::deg_c};
    if (sensor_type < 0 || sensor_type > 22) return {0, 0, false, unit_code::none};
    const row& r = rows[sensor_type];
    if (sensor_type == 0) return {r.lowest, r.highest, false, unit_code::millivolt};
    if (sensor_type <= 2) return {r.lowest, r.highest, false, unit_code::ohm};
    return {r.lowest, r.highest, true, unit_code::deg_c};
}

bool is_sensor_type(int sensor_type) noexcept { return sensor_type >= 0 && sensor_type <= 22; }

// The type itself is not checked here: a number outside 0..2, such as 24, is treated as a
// temperature sensor.
bool unit_fits_sensor(int unit, int sensor_type) noexcept {
    if (sensor_type == 0) return unit == unit_code::millivolt;
    if (sensor_type == 1 || sensor_type == 2) return unit == unit_code::ohm;
    return is_temperature_unit(unit);
}

double minimum_span_of_sensor(int sensor_type) noexcept {
    if (sensor_type == 0) return 2;     // mV
    if (sensor_type <= 2) return 10;    // Ohm
    return 10;                          // K
}

}  // namespace simulator

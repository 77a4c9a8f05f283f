// Numbers as variants, and the temperature unit conversion.
#include "module/vocabulary/numbers.h"

#include "module/vocabulary/conditions.h"

namespace qrv {

// Produces a variant of the exact kind a number was made with, and converts Celsius numbers to the
// unit that measured_unit selects. Integers are held as doubles until then, which loses nothing at
// 16 or 32 bits.
platform::variant number::to_variant() const noexcept {
    switch (kind_) {
        case kind::i2: return platform::variant::from_i2(static_cast<SHORT>(value_));
        case kind::i4: return platform::variant::from_i4(static_cast<LONG>(value_));
        case kind::r8: break;
    }
    return platform::variant::from_r8(value_);
}

namespace {
enum class temperature_unit { celsius, fahrenheit, kelvin };
constexpr double degf_code = 33;
constexpr double kelvin_code = 35;
}  // namespace

number in_measured_unit(const call_context& context, number degrees_celsius) {
    // 25 becomes 77 for code 33 and 298.15 for code 35. A value without numeric meaning matches
    // neither code, so the number stays in Celsius.
    switch (select(read(context, var::measured_unit),
                   {when<temperature_unit>{degf_code, temperature_unit::fahrenheit}, {kelvin_code, temperature_unit::kelvin}},
                   temperature_unit::celsius)) {
        case temperature_unit::fahrenheit: return r8(degrees_celsius.value() * 1.8 + 32);
        case temperature_unit::kelvin: return r8(degrees_celsius.value() + 273.15);
        case temperature_unit::celsius: break;
    }
    return degrees_celsius;
}

}  // namespace qrv

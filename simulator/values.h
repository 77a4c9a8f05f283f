// The temperature units and the sensor range table of the transmitter.
#pragma once

namespace simulator {

// HART unit codes the transmitter uses.
namespace unit_code {
inline constexpr int deg_c = 32, deg_f = 33, kelvin = 35, millivolt = 36, ohm = 37, milliampere = 39, none = 251;
}
bool is_temperature_unit(int unit) noexcept;
// degC into a unit (degF: x 1.8 + 32; K: + 273.15; any other code: unchanged) and back.
double from_celsius(double value, int unit) noexcept;
double to_celsius(double value, int unit) noexcept;
// A temperature difference (a span) into a unit.
double span_from_celsius(double value, int unit) noexcept;

// The measuring range of a sensor type: its lowest and highest value, in degC for the temperature
// sensors (3..22 and 24) and in mV or Ohm for the direct inputs (0..2); both 0 for a type without
// a row.
struct sensor_range {
    int lowest = 0;
    int highest = 0;
    bool temperature = false;
    int base_unit = unit_code::deg_c;  // the unit of the stored limits
};
sensor_range range_of_sensor(int sensor_type) noexcept;
// Whether the sensor type is one the device offers (0..22).
bool is_sensor_type(int sensor_type) noexcept;
// The units a sensor type measures in: mV for 0, Ohm for 1 and 2, degC/degF/K for the others.
bool unit_fits_sensor(int unit, int sensor_type) noexcept;
// The smallest span between the range values, in the base unit of the sensor.
double minimum_span_of_sensor(int sensor_type) noexcept;

}  // namespace simulator

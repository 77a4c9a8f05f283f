// Temperature units and the sensor range table.
#include "simulator/values.h"

namespace simulator {

bool is_temperature_unit(int unit) noexcept {
    return unit == unit_code::deg_c || unit == unit_code::deg_f || unit == unit_code::kelvin;
}

double from_celsius(double value, int unit) noexcept {
    if (unit == unit_code::deg_f) return value * 1.8 + 32;
    if (unit == unit_code::kelvin) return value + 273.15;
    return value;
}

double to_celsius(double value, int unit) noexcept {
    // Undoes from_celsius in reverse order, offset before factor: 212 degF gives 180 / 1.8 = 100
    // degC.
    if (unit == unit_code::deg_f) return (value - 32) / 1.8;
    if (unit == unit_code::kelvin) return value - 273.15;
    return value;
}

// A difference takes the scale but not the offset: 10 K is 18 degF, where from_celsius would give
// 50. Kelvin and degC steps are equal, so they need no conversion.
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
    // Tested before the bounds check, which would otherwise reject 24. The limits repeat row 10
    // and must be changed together with it.
    if (sensor_type == 24) return {-270, 2500, true, unit_code::deg_c};
    // Keeps the index within the 23 rows; unit none tells this result from a real range.
    if (sensor_type < 0 || sensor_type > 22) return {0, 0, false, unit_code::none};
    const row& r = rows[sensor_type];
    if (sensor_type == 0) return {r.lowest, r.highest, false, unit_code::millivolt};
    if (sensor_type <= 2) return {r.lowest, r.highest, false, unit_code::ohm};
    return {r.lowest, r.highest, true, unit_code::deg_c};
}

// Type 24 is refused here although range_of_sensor has limits for it.
bool is_sensor_type(int sensor_type) noexcept { return sensor_type >= 0 && sensor_type <= 22; }

bool unit_fits_sensor(int unit, int sensor_type) noexcept {
    if (sensor_type == 0) return unit == unit_code::millivolt;
    if (sensor_type == 1 || sensor_type == 2) return unit == unit_code::ohm;
    // Also reached by types without a row, so the sensor type has to be checked separately with
    // is_sensor_type.
    return is_temperature_unit(unit);
}

double minimum_span_of_sensor(int sensor_type) noexcept {
    if (sensor_type == 0) return 2;     // mV
    if (sensor_type <= 2) return 10;    // Ohm
    return 10;                          // K
}

}  // namespace simulator

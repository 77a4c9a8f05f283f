// The sensor range table.
#include "module/vocabulary/sensor_range_table.h"

#include "module/vocabulary/conditions.h"

namespace qrv {
namespace {

struct sensor_range_row {
    LONG sensor_type;
    sensor_range range;
};

constexpr bool in_degc = true;
constexpr bool direct = false;

constexpr sensor_range_row sensor_ranges[] = {
    {0, {-10, 75, direct}},       // millivolt input
    {1, {10, 400, direct}},       // resistance 10...400 Ohm
    {2, {10, 2000, direct}},      // resistance 10...2000 Ohm
    {3, {-200, 850, in_degc}},    // Pt100 IEC60751
    {4, {-200, 649, in_degc}},    // Pt100 JIS C1604-81
    {5, {-200, 250, in_degc}},    // Pt500 IEC60751
    {6, {-200, 250, in_degc}},    // Pt1000 IEC60751
    {7, {-60, 250, in_degc}},     // Ni100 DIN 43760
    {8, {-60, 150, in_degc}},     // Ni500 DIN 43760
    {9, {-60, 150, in_degc}},     // Ni1000 DIN 43760
    {10, {-270, 2500, in_degc}},  // polynomial RTD
    {11, {0, 1820, in_degc}},     // thermocouple B
    {12, {0, 2320, in_degc}},     // thermocouple C
    {13, {0, 2495, in_degc}},     // thermocouple D
    {14, {-270, 1000, in_degc}},  // thermocouple E
    {15, {-210, 1200, in_degc}},  // thermocouple J
    {16, {-270, 1372, in_degc}},  // thermocouple K
    {17, {-200, 900, in_degc}},   // thermocouple L
    {18, {-270, 1300, in_degc}},  // thermocouple N
    {19, {-50, 1768, in_degc}},   // thermocouple R
    {20, {-50, 1768, in_degc}},   // thermocouple S
    {21, {-270, 400, in_degc}},   // thermocouple T
    {22, {-200, 600, in_degc}},   // thermocouple U
    {24, {-270, 2500, in_degc}},  // no sensor_type entry, used by the rules
};

constexpr sensor_range fallback{0, 0, direct};

number range_limit(const call_context& context, SHORT sensor_range::*end) {
    const sensor_range& range = sensor_range_of(read(context, var::sensor_type).number());
    number stored = i2(range.*end);
    return range.temperature ? in_measured_unit(context, stored) : stored;
}

}  // namespace

const sensor_range* find_sensor_range(double sensor_type) noexcept {
    for (const sensor_range_row& row : sensor_ranges)
        if (row.sensor_type == sensor_type) return &row.range;
    return nullptr;
}

const sensor_range& sensor_range_of(double sensor_type) noexcept {
    const sensor_range* row = find_sensor_range(sensor_type);
    return row ? *row : fallback;
}

number sensor_range_lowest(const call_context& context) { return range_limit(context, &sensor_range::lowest); }
number sensor_range_highest(const call_context& context) { return range_limit(context, &sensor_range::highest); }

}  // namespace qrv

// The measuring range of every sensor type: lowest and highest value, in degC for temperature
// sensors (converted into the measuring unit) and in mV or Ohm for the direct inputs (never
// converted). The range values' limits and the method that resets them after a change of sensor
// both use it.
#pragma once

#include "module/vocabulary/numbers.h"

namespace qrv {

struct sensor_range {
    SHORT lowest;
    SHORT highest;
    bool temperature;  // stored in degC, converted into the measuring unit
};

// The row of a sensor type; 23, 25 and above (and anything that is no number) select the
// fallback row, 0 to 0, never converted.
const sensor_range& sensor_range_of(double sensor_type) noexcept;
// The table's own row of a sensor type, or null where it has none (the fallback's values).
const sensor_range* find_sensor_range(double sensor_type) noexcept;

// The lowest and highest value for the sensor type that `sensor_type` holds now, in the unit
// that `measured_unit` holds now. Each reads sensor_type once, and measured_unit once for a
// temperature sensor only.
number sensor_range_lowest(const call_context& context);
number sensor_range_highest(const call_context& context);

}  // namespace qrv

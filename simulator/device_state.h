// The state of the simulated QRV 410: every value a command reads or writes, named like the
// module's variable that carries it, and what only the device has (the process inputs it
// measures, its status flags, the faults a test switches on). The factory device matches the
// host's embedded default data set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "device/codes.h"

namespace simulator {

struct device_state {
    // Identity (commands 0, 11, 15, 16 and the read-only device parameters).
    std::int64_t manufacturer_id = ::device::manufacturer_code;
    std::int64_t device_type = ::device::device_type;
    std::int64_t device_id = 100001;
    std::int64_t request_preambles = 5;
    std::int64_t universal_revision = 5;
    std::int64_t transmitter_revision = 2;
    std::int64_t software_revision = 1;
    std::int64_t hardware_revision = 1;
    std::int64_t physical_signaling_code = 0;
    std::int64_t device_flags = 0;
    std::int64_t private_label_distributor = ::device::manufacturer_code;
    std::int64_t final_assembly_number = 0;
    double product_code = 1.01;
    std::int64_t software_version = 8011;
    std::string kv_serial_no = "KV100001";

    // Communication.
    std::int64_t polling_address = 0;
    std::int64_t response_preambles = 5;
    std::int64_t burst_command_number = 1;
    std::int64_t burst_mode_select = 0;

    // User texts; the date as day << 16 | month << 8 | (year - 1900).
    std::string tag = "QRV410";
    std::string message = "CALVEX QRV 410 TEMP TRANSMITTER";
    std::string descriptor = "TEMP TRANSMITTER";
    std::int64_t date = 15 << 16 | 1 << 8 | 124;

    // Measurement and output configuration. Range values, indicators and the external reference
    // junction are held in `measured_unit`.
    std::int64_t sensor_type = 3;
    std::int64_t polytc_ref_type = 0;
    std::int64_t measured_unit = 32;
    std::int64_t unit = 32;
    std::int64_t direction_output = 0;
    double matrix_4ma_value = 0;
    double matrix_20ma_value = 100;
    std::int64_t rtd_connection = 1;
    double rtd_value_2_wire = 0;
    std::int64_t alarm_selection = 0;
    double input_filter = 1;
    std::int64_t rj_mode = 0;
    double ext_rj_value = 0;
    double bias = 0;
    double coeff_x0 = 0, coeff_x1 = 0, coeff_x2 = 0, coeff_x3 = 0, coeff_x4 = 0;

    // Service.
    std::int64_t simulation_mode = 0;
    double simulation_value = 4;
    std::int64_t security_locking = 583;  // 0 to ::device::highest_lock_code
    std::int64_t last_diagnostic_code = 0;
    std::int64_t configuration_changed = 0;
    double min_indicator = 25;
    double max_indicator = 25;

    // Only the device's: what it measures (the sensor input in the sensor's own unit: degC, mV or
    // Ohm; the electronics' temperature in degC), a sensor or device fault it diagnoses (a
    // diagnosis code, 0 none), the cold-start flag, the current command 40 holds (0: none).
    double process_input = 25;
    double device_temperature = 23.5;
    std::int64_t sensor_fault = 0;
    std::int64_t cold_start = 1;
    double fixed_current = 0;

    // Faults for tests: frames still answered (-1: every frame), a wrong check byte in every
    // reply, the number of requests still answered with "busy" (response code 32).
    std::int64_t fault_answers_left = -1;
    std::int64_t fault_bad_parity = 0;
    std::int64_t fault_busy_replies = 0;

    // Field by field as state_fields() lists them; a NaN equals a NaN (both hold "not
    // available").
    bool operator==(const device_state& other) const;
};

// The factory device as it leaves the works, just powered up (cold start set).
device_state factory_state();

// The fields of the state by name, for showing, setting and storing them.
enum class field_kind { integer, number, text };
using field_value = std::variant<std::int64_t, double, std::string>;

struct field_info {
    const char* name;
    field_kind kind;
    // Integers: the values the field takes (texts: the most characters).
    std::int64_t min = 0;
    std::int64_t max = 0;
};

std::span<const field_info> state_fields();
const field_info* find_field(std::string_view name) noexcept;
field_value get_field(const device_state& state, const field_info& field);
// Sets a field: an integer field takes a whole number within its limits; a number field a finite
// number within the range of a 4-byte float (the device sends its values as such), or a
// non-finite one by its name as text ("NaN", "Infinity", "-Infinity": a device file keeps them
// so, JSON having no numbers for them); a text field text up to its length (packed-ASCII texts:
// characters 0x20..0x5F, lower case taken as upper case). Returns the reason when the value does
// not fit, else nothing.
std::optional<std::string> set_field(device_state& state, const field_info& field, const field_value& value);

// The name of a non-finite number ("NaN", "Infinity", "-Infinity"; empty for a finite one), and
// the number a name stands for.
std::string_view non_finite_name(double value) noexcept;
std::optional<double> non_finite_named(std::string_view name) noexcept;

}  // namespace simulator

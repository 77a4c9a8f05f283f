// The simulated transmitter: framing, addressing, the 24 commands, measurement and status, and
// the table of its device parameters.
#include "simulator/device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "device/codes.h"
#include "hart/values.h"
#include "simulator/values.h"

namespace simulator {

using hart::address;
using hart::bytes;
using hart::get_float;
using hart::get_signed;
using hart::get_unsigned;
using hart::pack_ascii;
using hart::put_float;
using hart::put_unsigned;
using hart::trimmed;
using hart::unpack_ascii;
namespace response = hart::response;

namespace {

// The output's limits: the normal range saturates at 3.8 and 20.5 mA; a fixed or simulated
// current and the alarm currents lie within 3.58 and 21.7 mA.
constexpr double saturation_low = 3.8, saturation_high = 20.5;
constexpr double fixed_current_low = 3.58, fixed_current_high = 21.7;
constexpr double alarm_current_max = 21.7, alarm_current_min = 3.58;
// The electronics' operating temperature, degC.
constexpr double device_temperature_low = -40, device_temperature_high = 85;

// The diagnosis codes the device knows, and the bit of `xmtr_specific_status_0` each sets.
struct diagnosis {
    std::int64_t code;
    std::uint8_t status_bit;
};
// Codes 0 and 203 carry no bit, so neither raises the "more status" flag in the device status. The
// table is also the list of codes that a host may write into the last diagnosis record.
constexpr diagnosis diagnoses[] = {{0, 0},      {10, 0x01},  {11, 0x02},  {12, 0x04},  {13, 0x40},
                                   {14, 0x80},  {106, 0x20}, {201, 0x08}, {202, 0x10}, {203, 0}};

// Codes 10 to 14 drive the output to its alarm current and report a malfunction. The others, such
// as 201 and 202, are conditions in which the output still follows the measurement.
bool is_error_code(std::int64_t code) { return code >= 10 && code <= 14; }
bool is_diagnosis_code(std::int64_t code) {
    return std::any_of(std::begin(diagnoses), std::end(diagnoses), [&](const diagnosis& d) { return d.code == code; });
}

// Everything a configuration change is about: the state without the values that are no
// configuration (lock, indicators, diagnosis record, status flags, process inputs, faults).
device_state configuration_of(device_state state) {
    // The argument is a copy, so clearing fields here leaves the device alone. A field cleared
    // here compares equal before and after a command; a new state field that is not cleared counts
    // as configuration.
    state.security_locking = 0;
    state.min_indicator = state.max_indicator = 0;
    state.last_diagnostic_code = 0;
    state.configuration_changed = 0;
    state.cold_start = 0;
    state.fixed_current = 0;
    state.process_input = state.device_temperature = 0;
    state.sensor_fault = 0;
    state.fault_answers_left = state.fault_bad_parity = state.fault_busy_replies = 0;
    return state;
}

// The commands of the device: the data bytes a request must carry at least, and whether the
// command changes the device (refused with 7 while it is locked; command 145 decides per parameter).
struct command_row {
    std::uint8_t number;
    // A minimum: longer requests are accepted and the surplus bytes are ignored.
    std::size_t request_bytes;
    bool writes;
};
// A command needs both a row here and a case in execute(). Without the row it is refused as not
// implemented; without the case it would succeed with no data. The 1 byte of command 145 covers
// just the parameter number, as write_parameter() checks the full length once it knows the type.
constexpr command_row command_rows[] = {
    {0, 0, false},   {1, 0, false},   {2, 0, false},  {3, 0, false},  {6, 1, true},    {11, 6, false},
    {12, 0, false},  {13, 0, false},  {14, 0, false}, {15, 0, false}, {16, 0, false},  {17, 24, true},
    {18, 21, true},  {19, 3, true},   {34, 4, true},  {38, 0, true},  {40, 4, true},   {44, 1, true},
    {48, 0, false},  {59, 1, true},   {108, 1, true}, {109, 1, true}, {144, 1, false}, {145, 1, true},
};

// A float from the wire checked against limits: 3 above, 4 below (NaN counts as above).
std::optional<std::uint8_t> out_of_limits(double value, double low, double high) {
    // NaN compares false with both limits and would pass as in range without its own test. The
    // limits themselves are allowed.
    if (std::isnan(value) || value > high) return response::too_large;
    if (value < low) return response::too_small;
    return std::nullopt;
}

// Whether a response code lets the request's change stand (and its data go out).
bool taken(std::uint8_t code) { return code == response::success || code == response::set_to_nearest; }

bool is_locked(const device_state& s) { return s.security_locking != ::device::release_code; }

measurement measure_state(const device_state& s) {
    measurement m;
    const sensor_range range = range_of_sensor(static_cast<int>(s.sensor_type));
    const int unit = static_cast<int>(s.measured_unit);
    auto in_unit = [&](double value) { return range.temperature ? from_celsius(value, unit) : value; };
    m.primary_value = in_unit(s.process_input) + s.bias;
    m.sensor_lower_limit = in_unit(range.lowest);
    m.sensor_upper_limit = in_unit(range.highest);
    m.sensor_minimum_span = range.temperature ? span_from_celsius(minimum_span_of_sensor(static_cast<int>(s.sensor_type)), unit)
                                              : minimum_span_of_sensor(static_cast<int>(s.sensor_type));
    const double span = s.matrix_20ma_value - s.matrix_4ma_value;
    m.percent_range = span == 0 ? 0 : (m.primary_value - s.matrix_4ma_value) / span * 100;
    m.device_temperature = from_celsius(s.device_temperature, static_cast<int>(s.unit));

    const bool pv_out_of_limits = s.process_input < range.lowest || s.process_input > range.highest;
    const bool device_out_of_limits = s.device_temperature < device_temperature_low || s.device_temperature > device_temperature_high;
    m.diagnostic_code = s.sensor_fault != 0 ? s.sensor_fault : m.percent_range > 100 ? 202 : m.percent_range < 0 ? 201 : 0;
    for (const diagnosis& d : diagnoses)
        if (d.code == m.diagnostic_code) m.transmitter_status = d.status_bit;

    bool fixed = true, saturated = false;
    if (s.polling_address != 0) {
        m.output_current = 4;  // multidrop
    } else if (s.fixed_current != 0) {
        m.output_current = s.fixed_current;
    } else if (s.simulation_mode == 1) {
        m.output_current = s.simulation_value;
    } else {
        fixed = false;
        if (is_error_code(m.diagnostic_code)) {
            m.output_current = s.alarm_selection == 1 ? alarm_current_min : alarm_current_max;
        } else {
            const double raw = s.direction_output == 1 ? 20 - 0.16 * m.percent_range : 4 + 0.16 * m.percent_range;
            m.output_current = std::clamp(raw, saturation_low, saturation_high);
            saturated = m.output_current != raw;
        }
    }
    m.locked = is_locked(s);
    m.device_status = static_cast<std::uint8_t>(
        (is_error_code(m.diagnostic_code) ? hart::status_malfunction : 0) | (s.configuration_changed ? hart::status_configuration_changed : 0) |
        (s.cold_start ? hart::status_cold_start : 0) | (m.transmitter_status ? hart::status_more_status : 0) |
        (fixed ? hart::status_loop_current_fixed : 0) | (saturated ? hart::status_loop_current_saturated : 0) |
        (device_out_of_limits ? hart::status_non_pv_out_of_limits : 0) | (pv_out_of_limits ? hart::status_pv_out_of_limits : 0));
    return m;
}

// ---- the device parameters of commands 144 and 145

// Where a parameter's value is: a field of the state (read there, and written there by command
// 145), a value the device measures, or nothing (a command's code, read back as 0).
using held_number = double device_state::*;
using held_integer = std::int64_t device_state::*;
using held_text = std::string device_state::*;
using measured_number = double measurement::*;
using measured_integer = std::int64_t measurement::*;
using value_source = std::variant<std::monostate, held_number, held_integer, held_text, measured_number, measured_integer>;

// The unit command 144 reports with a parameter: the one a unit field of the state holds, else a
// fixed code.
struct unit_source {
    held_integer field = nullptr;
    int code = unit_code::none;
};
constexpr unit_source in_temperature_unit{&device_state::unit}, in_measured_unit{&device_state::measured_unit};
constexpr unit_source in_ohm{nullptr, unit_code::ohm}, in_milliampere{nullptr, unit_code::milliampere};

// What command 145 asks of a value before it takes it: the response code; success takes it as it
// is, set_to_nearest takes the nearest value the device holds, which the check put in its place.
using number_check = std::uint8_t (*)(const device_state&, double& value);
using integer_check = std::uint8_t (*)(const device_state&, std::int64_t value);

// Numbers (never NaN or infinite here: command 145 refuses those first).
std::uint8_t any_number(const device_state&, double&) { return response::success; }
// The filter runs in whole seconds (command 34 takes it by the same rule).
std::uint8_t check_filter(const device_state&, double& value) {
    if (auto refusal = out_of_limits(value, 0, 100)) return *refusal;
    const double whole = std::round(value);
    const std::uint8_t code = whole != value ? response::set_to_nearest : response::success;
    value = whole;
    return code;
}
// The external reference junction lies within -40 and 85 degC, stated in the measured unit.
std::uint8_t check_junction(const device_state& s, double& value) {
    const int unit = static_cast<int>(s.measured_unit);
    return out_of_limits(value, from_celsius(-40, unit), from_celsius(85, unit)).value_or(response::success);
}
std::uint8_t check_bias(const device_state&, double& value) { return out_of_limits(value, -10, 10).value_or(response::success); }
// A range value lies within the sensor's measuring range.
std::uint8_t check_range_value(const device_state& s, double& value) {
    const sensor_range range = range_of_sensor(static_cast<int>(s.sensor_type));
    const int unit = static_cast<int>(s.measured_unit);
    auto limit = [&](double base) { return range.temperature ? from_celsius(base, unit) : base; };
    return out_of_limits(value, limit(range.lowest), limit(range.highest)).value_or(response::success);
}
// The 2-wire lead resistance, Ohm.
std::uint8_t check_two_wire(const device_state&, double& value) { return out_of_limits(value, 0, 30).value_or(response::success); }
std::uint8_t check_simulated_current(const device_state&, double& value) {
    return out_of_limits(value, fixed_current_low, fixed_current_high).value_or(response::success);
}

std::uint8_t selection(bool valid) { return valid ? response::success : response::invalid_value_selection; }
std::uint8_t check_switch(const device_state&, std::int64_t value) { return selection(value == 0 || value == 1); }
std::uint8_t check_rtd_connection(const device_state&, std::int64_t value) { return selection(value >= 0 && value <= 2); }
std::uint8_t check_sensor_type(const device_state&, std::int64_t value) { return selection(is_sensor_type(static_cast<int>(value))); }
// A polynomial's reference: none, or one of the thermocouple types.
std::uint8_t check_reference_type(const device_state&, std::int64_t value) { return selection(value == 0 || (value >= 11 && value <= 22)); }
std::uint8_t check_unit(const device_state& s, std::int64_t value) {
    return selection(unit_fits_sensor(static_cast<int>(value), static_cast<int>(s.sensor_type)));
}
std::uint8_t check_diagnosis(const device_state&, std::int64_t value) { return selection(is_diagnosis_code(value)); }
// default_values runs from 0 to 9999 and does something for the reset code alone.
std::uint8_t check_reset_code(const device_state&, std::int64_t value) {
    if (value > 9999) return response::too_large;
    if (value < 0) return response::too_small;
    return selection(value == ::device::reset_code);
}
std::uint8_t check_lock_code(const device_state&, std::int64_t value) {
    return value > ::device::highest_lock_code ? response::too_large : response::success;
}

void store_sensor_type(device_state& s, std::int64_t sensor_type);
void store_measured_unit(device_state& s, std::int64_t unit);

using enum parameter_type;

struct parameter_row {
    int number;
    const char* name;  // the module's variable; a value the state holds is in the field of this name
    parameter_type type;
    value_source value;
    unit_source unit{};
    std::variant<std::monostate, number_check, integer_check> check{};  // none: read-only
    // Takes an integer with what follows from it, where storing it in its field is not all.
    void (*store)(device_state&, std::int64_t) = nullptr;
    // The value is in `measured_unit` and follows it from one temperature unit to another.
    bool held_in_measured_unit = false;
};

constexpr parameter_row parameter_rows[] = {
    {.number = 1, .name = "temp_compensation", .type = float_, .value = &measurement::device_temperature, .unit = in_temperature_unit},
    {.number = 2, .name = "input_filter", .type = float_, .value = &device_state::input_filter, .check = check_filter},
    {.number = 3, .name = "rj_mode", .type = enum1, .value = &device_state::rj_mode, .check = check_switch},
    {.number = 4, .name = "ext_rj_value", .type = float_, .value = &device_state::ext_rj_value, .unit = in_temperature_unit,
     .check = check_junction, .held_in_measured_unit = true},
    {.number = 5, .name = "bias", .type = float_, .value = &device_state::bias, .unit = in_measured_unit, .check = check_bias},
    {.number = 32, .name = "sensor_type", .type = enum1, .value = &device_state::sensor_type, .unit = in_measured_unit,
     .check = check_sensor_type, .store = store_sensor_type},
    {.number = 33, .name = "polytc_ref_type", .type = enum1, .value = &device_state::polytc_ref_type, .check = check_reference_type},
    {.number = 34, .name = "measured_unit", .type = enum1, .value = &device_state::measured_unit, .unit = in_measured_unit,
     .check = check_unit, .store = store_measured_unit},
    {.number = 35, .name = "direction_output", .type = enum1, .value = &device_state::direction_output, .check = check_switch},
    {.number = 36, .name = "matrix_4ma_value", .type = float_, .value = &device_state::matrix_4ma_value, .unit = in_measured_unit,
     .check = check_range_value, .held_in_measured_unit = true},
    {.number = 37, .name = "matrix_20ma_value", .type = float_, .value = &device_state::matrix_20ma_value, .unit = in_measured_unit,
     .check = check_range_value, .held_in_measured_unit = true},
    {.number = 38, .name = "rtd_connection", .type = enum1, .value = &device_state::rtd_connection, .check = check_rtd_connection},
    {.number = 39, .name = "rtd_value_2_wire", .type = float_, .value = &device_state::rtd_value_2_wire, .unit = in_ohm,
     .check = check_two_wire},
    {.number = 40, .name = "alarm_selection", .type = enum1, .value = &device_state::alarm_selection, .check = check_switch},
    {.number = 48, .name = "coeff_x0", .type = float_, .value = &device_state::coeff_x0, .check = any_number},
    {.number = 49, .name = "coeff_x1", .type = float_, .value = &device_state::coeff_x1, .check = any_number},
    {.number = 50, .name = "coeff_x2", .type = float_, .value = &device_state::coeff_x2, .check = any_number},
    {.number = 51, .name = "coeff_x3", .type = float_, .value = &device_state::coeff_x3, .check = any_number},
    {.number = 52, .name = "coeff_x4", .type = float_, .value = &device_state::coeff_x4, .check = any_number},
    {.number = 144, .name = "diagnostic_code", .type = enum2, .value = &measurement::diagnostic_code},
    {.number = 145, .name = "last_diagnostic_code", .type = enum2, .value = &device_state::last_diagnostic_code, .check = check_diagnosis},
    {.number = 146, .name = "configuration_changed", .type = enum1, .value = &device_state::configuration_changed, .check = check_switch},
    {.number = 147, .name = "min_indicator", .type = float_, .value = &device_state::min_indicator, .unit = in_measured_unit,
     .check = any_number, .held_in_measured_unit = true},
    {.number = 148, .name = "max_indicator", .type = float_, .value = &device_state::max_indicator, .unit = in_measured_unit,
     .check = any_number, .held_in_measured_unit = true},
    // The reset: a command, not a setting, so nothing to read back.
    {.number = 149, .name = "default_values", .type = int2, .value = std::monostate{}, .check = check_reset_code},
    {.number = 150, .name = "output_current", .type = float_, .value = &measurement::output_current, .unit = in_milliampere},
    {.number = 151, .name = "simulation_mode", .type = enum1, .value = &device_state::simulation_mode, .check = check_switch},
    {.number = 152, .name = "simulation_value", .type = float_, .value = &device_state::simulation_value, .unit = in_milliampere,
     .check = check_simulated_current},
    {.number = 153, .name = "security_locking", .type = uint2, .value = &device_state::security_locking, .check = check_lock_code},
    {.number = 162, .name = "product_code", .type = float_, .value = &device_state::product_code},
    {.number = 163, .name = "software_version", .type = int2, .value = &device_state::software_version},
    {.number = 164, .name = "kv_serial_no", .type = packed8, .value = &device_state::kv_serial_no},
};

// The two parameters with rules of their own: the lock code is taken while the device is locked,
// and the reset code resets the device and is answered as given.
constexpr int lock_parameter = 153, reset_parameter = 149;

template <typename... alternatives, typename... all>
constexpr bool holds_any(const std::variant<all...>& value) {
    return (std::holds_alternative<alternatives>(value) || ...);
}
constexpr bool is_held(const parameter_row& row) { return holds_any<held_number, held_integer, held_text>(row.value); }

// What the shared code relies on in a row: the value's kind fits the parameter's type (command 145
// writes no text); a written value has a field to go to, but the reset's; the unit is the
// temperature or the measured unit, or a fixed one; the number fits a byte and occurs once.
constexpr bool row_fits(const parameter_row& row) {
    const bool read_only = std::holds_alternative<std::monostate>(row.check);
    bool value_fits = false, check_fits = read_only;
    switch (row.type) {
    case float_:
        value_fits = holds_any<held_number, measured_number>(row.value);
        check_fits = check_fits || std::holds_alternative<number_check>(row.check);
        break;
    case packed8: value_fits = holds_any<held_text>(row.value); break;
    default:
        value_fits = holds_any<held_integer, measured_integer, std::monostate>(row.value);
        check_fits = check_fits || std::holds_alternative<integer_check>(row.check);
        break;
    }
    const bool stored = read_only || is_held(row) || row.number == reset_parameter;
    const bool store_fits = !row.store || holds_any<held_integer>(row.value);
    const bool conversion_fits = !row.held_in_measured_unit || holds_any<held_number>(row.value);
    const bool unit_fits = !row.unit.field || row.unit.field == &device_state::unit || row.unit.field == &device_state::measured_unit;
    const bool unique = std::ranges::count(parameter_rows, row.number, &parameter_row::number) == 1;
    return value_fits && check_fits && stored && store_fits && conversion_fits && unit_fits && row.number >= 0 && row.number <= 255 &&
           unique;
}
// The number of the first row that does not fit (the compiler shows it), -1 when all do.
constexpr int unfit_parameter = [] {
    for (const parameter_row& row : parameter_rows)
        if (!row_fits(row)) return row.number;
    return -1;
}();
static_assert(unfit_parameter == -1, "a device parameter's row does not fit what the shared code relies on");

constexpr auto parameter_list = [] {
    std::array<parameter_info, std::size(parameter_rows)> list{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const parameter_row& row = parameter_rows[i];
        list[i] = {row.number, row.name, row.type, !std::holds_alternative<std::monostate>(row.check), is_held(row)};
    }
    return list;
}();

const parameter_row* parameter_row_of(int number) noexcept {
    for (const parameter_row& row : parameter_rows)
        if (row.number == number) return &row;
    return nullptr;
}

// A parameter's value as it stands now, and on the wire in the parameter's type (a text as 8
// packed characters).
double value_at(held_number field, const device_state& s, const measurement&) { return s.*field; }
double value_at(measured_number field, const device_state&, const measurement& m) { return m.*field; }
std::int64_t value_at(held_integer field, const device_state& s, const measurement&) { return s.*field; }
std::int64_t value_at(measured_integer field, const device_state&, const measurement& m) { return m.*field; }
std::int64_t value_at(std::monostate, const device_state&, const measurement&) { return 0; }
std::string value_at(held_text field, const device_state& s, const measurement&) { return s.*field; }

void put_value(bytes& out, parameter_type, double value) { put_float(out, value); }
void put_value(bytes& out, parameter_type type, std::int64_t value) {
    put_unsigned(out, static_cast<std::uint32_t>(value), parameter_width(type));
}
void put_value(bytes& out, parameter_type, const std::string& value) {
    const bytes packed = pack_ascii(value, 8);
    out.insert(out.end(), packed.begin(), packed.end());
}

bytes parameter_value(const parameter_row& row, const device_state& s) {
    const measurement m = measure_state(s);
    bytes out;
    std::visit([&](auto source) { put_value(out, row.type, value_at(source, s, m)); }, row.value);
    return out;
}

std::uint8_t parameter_unit(const parameter_row& row, const device_state& s) {
    return static_cast<std::uint8_t>(row.unit.field ? s.*row.unit.field : row.unit.code);
}

// A new unit: the values held in the unit follow it.
void store_measured_unit(device_state& s, std::int64_t unit) {
    const int from = static_cast<int>(s.measured_unit), to = static_cast<int>(unit);
    if (from == to) return;
    if (is_temperature_unit(from) && is_temperature_unit(to)) {
        for (const parameter_row& row : parameter_rows) {
            if (!row.held_in_measured_unit) continue;
            double& value = s.*std::get<held_number>(row.value);
            value = from_celsius(to_celsius(value, from), to);
        }
    }
    s.measured_unit = unit;
}

// A new sensor: the unit must suit it (else it becomes the sensor's own, and the range its whole
// measuring range); range values and the input stay within the sensor's range; the indicators
// start again from the new value.
void store_sensor_type(device_state& s, std::int64_t sensor_type) {
    if (sensor_type == s.sensor_type) return;
    s.sensor_type = sensor_type;
    const sensor_range range = range_of_sensor(static_cast<int>(sensor_type));
    const int unit = static_cast<int>(s.measured_unit);
    auto limit = [&](double base) { return range.temperature ? from_celsius(base, unit) : base; };
    if (!unit_fits_sensor(unit, static_cast<int>(sensor_type))) {
        s.measured_unit = range.temperature ? unit_code::deg_c : range.base_unit;
        s.matrix_4ma_value = range.lowest;
        s.matrix_20ma_value = range.highest;
    } else {
        const double low = std::min(limit(range.lowest), limit(range.highest)), high = std::max(limit(range.lowest), limit(range.highest));
        s.matrix_4ma_value = std::clamp(s.matrix_4ma_value, low, high);
        s.matrix_20ma_value = std::clamp(s.matrix_20ma_value, low, high);
    }
    s.process_input = std::clamp(s.process_input, static_cast<double>(range.lowest), static_cast<double>(range.highest));
    s.min_indicator = s.max_indicator = measure_state(s).primary_value;
}

}  // namespace

std::span<const parameter_info> device_parameters() { return parameter_list; }

const parameter_info* find_parameter(int number) noexcept {
    for (const parameter_info& p : parameter_list)
        if (p.number == number) return &p;
    return nullptr;
}

// Widths are bytes on the wire. packed8 holds 8 characters of 6 bits, 48 bits in all, hence 6
// bytes.
int parameter_width(parameter_type type) noexcept {
    switch (type) {
    case parameter_type::float_: return 4;
    case parameter_type::enum1: return 1;
    case parameter_type::enum2:
    case parameter_type::int2:
    case parameter_type::uint2: return 2;
    case parameter_type::packed8: return 6;
    }
    return 0;
}

address device::own_address() const {
    return address::long_form(static_cast<std::uint8_t>(state_.manufacturer_id), static_cast<std::uint8_t>(state_.device_type),
                              static_cast<std::uint32_t>(state_.device_id));
}

bool device::locked() const noexcept { return is_locked(state_); }

measurement device::measure() const { return measure_state(state_); }

// The indicators follow the primary value; the last diagnosis is kept.
void device::track() {
    const measurement m = measure();
    // A NaN or infinite value must not enter the indicators: an infinity would stay there until
    // they are set anew.
    if (std::isfinite(m.primary_value)) {
        state_.min_indicator = std::min(state_.min_indicator, m.primary_value);
        state_.max_indicator = std::max(state_.max_indicator, m.primary_value);
    }
    // Code 0 is not recorded, so the last diagnosis outlives its cause until a host overwrites it.
    if (m.diagnostic_code != 0) state_.last_diagnostic_code = m.diagnostic_code;
}

std::optional<bytes> device::answer(std::span<const std::uint8_t> request) {
    const hart::read_frame in = hart::read(request);
    if (in.status == hart::read_status::bad_delimiter || !in.address_read) return std::nullopt;
    if ((in.content.delimiter & 0x07) != hart::delimiter_request_short) return std::nullopt;  // not a master's request

    const address& to = in.content.to;
    const bool broadcast = to.is_broadcast();
    const bool addressed = to.is_long ? broadcast || to.same_device(own_address())
                                      : (to.octets[0] & 0x30) == 0 && to.polling_address() == state_.polling_address;
    if (!addressed || in.status == hart::read_status::incomplete) return std::nullopt;
    if (state_.fault_answers_left == 0) return std::nullopt;

    result outcome;
    std::uint8_t comm_error = 0;
    if (in.status == hart::read_status::bad_parity) comm_error |= hart::comm_longitudinal_parity;
    if (in.declared_count > receive_buffer_bytes) comm_error |= hart::comm_buffer_overflow;
    const std::uint8_t command = in.content.command;
    if (comm_error) {
        // The tag of a broadcast command 11 cannot be trusted: only the addressed device answers.
        if (broadcast) return std::nullopt;
    } else {
        // Which commands are answered at which address.
        if (broadcast && command != 11) return std::nullopt;
        if (!to.is_long && command != 0) return std::nullopt;
        if (command == 11) {
            const std::span<const std::uint8_t> data = in.content.data;
            if (data.size() >= 6 && !std::ranges::equal(data.first(6), pack_ascii(state_.tag, 8))) return std::nullopt;
            if (data.size() < 6 && broadcast) return std::nullopt;
        }
        track();
        if (state_.fault_busy_replies > 0) {
            --state_.fault_busy_replies;
            outcome.code = response::busy;
        } else {
            const device_state before = state_;
            outcome = execute(command, in.content.data);
            if (command != 38 && configuration_of(before) != configuration_of(state_)) state_.configuration_changed = 1;
            if (!taken(outcome.code)) outcome.data.clear();
        }
    }

    hart::frame reply;
    reply.delimiter = hart::delimiter_reply_short;
    reply.to = to;
    reply.to.octets[0] = static_cast<std::uint8_t>((to.octets[0] & ~hart::address_burst_bit) | (state_.burst_mode_select ? hart::address_burst_bit : 0));
    reply.command = command;
    if (comm_error) {
        reply.data = {static_cast<std::uint8_t>(hart::comm_error_bit | comm_error), 0};
    } else {
        // Built in one reserved buffer: GCC 12 at -O3 reports an insert into a vector of two as a
        // false out-of-bounds copy.
        reply.data.clear();
        reply.data.reserve(2 + outcome.data.size());
        reply.data.push_back(outcome.code);
        reply.data.push_back(measure().device_status);
        reply.data.insert(reply.data.end(), outcome.data.begin(), outcome.data.end());
        state_.cold_start = 0;  // reported
    }
    if (reply.data.size() > 255) reply.data.resize(255);
    bytes wire = hart::encode_frame(reply, static_cast<int>(state_.response_preambles));
    if (state_.fault_bad_parity) wire.back() ^= 0xFF;
    if (state_.fault_answers_left > 0) --state_.fault_answers_left;
    return wire;
}

bytes device::identity() const {
    // Both command 0 and command 11 reply with these 12 bytes: nine here and a 3-byte device
    // number. The eighth byte shares its bits: hardware revision 2 and signaling code 1 give 2 * 8
    // + 1 = 17.
    bytes out{254, static_cast<std::uint8_t>(state_.manufacturer_id), static_cast<std::uint8_t>(state_.device_type),
              static_cast<std::uint8_t>(state_.request_preambles), static_cast<std::uint8_t>(state_.universal_revision),
              static_cast<std::uint8_t>(state_.transmitter_revision), static_cast<std::uint8_t>(state_.software_revision),
              static_cast<std::uint8_t>((state_.hardware_revision & 0x1F) << 3 | (state_.physical_signaling_code & 0x07)),
              static_cast<std::uint8_t>(state_.device_flags)};
    put_unsigned(out, static_cast<std::uint32_t>(state_.device_id), 3);
    return out;
}

device::result device::execute(std::uint8_t command, std::span<const std::uint8_t> data) {
    const command_row* row = std::find_if(std::begin(command_rows), std::end(command_rows),
                                          [&](const command_row& r) { return r.number == command; });
    if (row == std::end(command_rows)) return {response::not_implemented, {}};
    // The length first, so that a short request tells what is wrong with it even while locked.
    if (data.size() < row->request_bytes) return {response::too_few_data_bytes, {}};
    if (row->writes && command != 145 && locked()) return {response::write_protected, {}};
    const measurement m = measure();
    result r;
    bytes& out = r.data;
    switch (command) {
    case 0: out = identity(); break;
    case 1:
        out.push_back(static_cast<std::uint8_t>(state_.measured_unit));
        put_float(out, m.primary_value);
        break;
    case 2:
        put_float(out, m.output_current);
        put_float(out, m.percent_range);
        break;
    case 3:
        put_float(out, m.output_current);
        out.push_back(static_cast<std::uint8_t>(state_.measured_unit));
        put_float(out, m.primary_value);
        out.push_back(static_cast<std::uint8_t>(state_.unit));
        put_float(out, m.device_temperature);
        break;
    case 6:
        if (data[0] > 15) return {response::invalid_selection, {}};
        state_.polling_address = data[0];
        if (state_.polling_address != 0) state_.fixed_current = 0;  // multidrop takes the loop over
        out.push_back(data[0]);
        break;
    case 11:
        out = identity();
        break;
    case 12: out = pack_ascii(state_.message, 32); break;
    case 13:
        out = pack_ascii(state_.tag, 8);
        for (std::uint8_t b : pack_ascii(state_.descriptor, 16)) out.push_back(b);
        put_unsigned(out, static_cast<std::uint32_t>(state_.date), 3);
        break;
    case 14:
        out = {0, 0, static_cast<std::uint8_t>(state_.sensor_type), static_cast<std::uint8_t>(state_.measured_unit)};
        put_float(out, m.sensor_upper_limit);
        put_float(out, m.sensor_lower_limit);
        put_float(out, m.sensor_minimum_span);
        break;
    case 15:
        out = {static_cast<std::uint8_t>(state_.alarm_selection), 0, static_cast<std::uint8_t>(state_.measured_unit)};
        put_float(out, state_.matrix_20ma_value);
        put_float(out, state_.matrix_4ma_value);
        put_float(out, state_.input_filter);
        out.push_back(m.locked ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(state_.private_label_distributor));
        break;
    case 16: put_unsigned(out, static_cast<std::uint32_t>(state_.final_assembly_number), 3); break;
    case 17:
        state_.message = trimmed(unpack_ascii(data.first(24)));
        out = pack_ascii(state_.message, 32);
        break;
    case 18:
        state_.tag = trimmed(unpack_ascii(data.first(6)));
        state_.descriptor = trimmed(unpack_ascii(data.subspan(6, 12)));
        state_.date = get_unsigned(data.subspan(18, 3), 3);
        out = pack_ascii(state_.tag, 8);
        for (std::uint8_t b : pack_ascii(state_.descriptor, 16)) out.push_back(b);
        put_unsigned(out, static_cast<std::uint32_t>(state_.date), 3);
        break;
    case 19:
        state_.final_assembly_number = get_unsigned(data, 3);
        put_unsigned(out, static_cast<std::uint32_t>(state_.final_assembly_number), 3);
        break;
    case 34: {
        double value = get_float(data);
        r.code = check_filter(state_, value);
        if (!taken(r.code)) return {r.code, {}};
        state_.input_filter = value;
        put_float(out, state_.input_filter);
        break;
    }
    case 38: state_.configuration_changed = 0; break;
    case 40: {
        if (state_.polling_address != 0) return {response::multidrop, {}};
        const double value = get_float(data);
        if (value != 0) {
            if (auto refusal = out_of_limits(value, fixed_current_low, fixed_current_high)) return {*refusal, {}};
        }
        state_.fixed_current = value;  // 0 leaves fixed current mode
        put_float(out, measure().output_current);
        break;
    }
    case 44:
        if (!unit_fits_sensor(data[0], static_cast<int>(state_.sensor_type))) return {response::invalid_selection, {}};
        store_measured_unit(state_, data[0]);
        out.push_back(data[0]);
        break;
    case 48: out.push_back(m.transmitter_status); break;
    case 59:
        if (data[0] > 20) return {response::too_large, {}};
        if (data[0] < 2) return {response::too_small, {}};
        state_.response_preambles = data[0];
        out.push_back(data[0]);
        break;
    case 108:
        if (data[0] < 1 || data[0] > 3) return {response::invalid_selection, {}};
        state_.burst_command_number = data[0];
        out.push_back(data[0]);
        break;
    case 109:
        if (data[0] > 1) return {response::invalid_selection, {}};
        state_.burst_mode_select = data[0];
        out.push_back(data[0]);
        break;
    case 144:
        return read_parameter(data[0]);
    case 145: return write_parameter(data);
    default: break;
    }
    return r;
}

device::result device::read_parameter(int number) {
    const parameter_row* row = parameter_row_of(number);
    if (!row) return {response::invalid_selection, {}};
    result r;
    r.data = {static_cast<std::uint8_t>(number), parameter_unit(*row, state_)};
    const bytes value = parameter_value(*row, state_);
    r.data.insert(r.data.end(), value.begin(), value.end());
    return r;
}

device::result device::write_parameter(std::span<const std::uint8_t> data) {
    const parameter_row* row = parameter_row_of(data[0]);
    if (!row) return {response::invalid_selection, {}};
    const int number = row->number;
    const int width = parameter_width(row->type);
    if (data.size() < static_cast<std::size_t>(2 + width)) return {response::too_few_data_bytes, {}};
    if (locked() && number != lock_parameter) return {response::write_protected, {}};
    if (std::holds_alternative<std::monostate>(row->check)) return {response::access_restricted, {}};
    const std::span<const std::uint8_t> value = data.subspan(2, static_cast<std::size_t>(width));

    std::uint8_t code = response::success;
    if (const number_check* check = std::get_if<number_check>(&row->check)) {
        double v = get_float(value);
        if (!std::isfinite(v)) return {response::invalid_value_selection, {}};
        code = (*check)(state_, v);
        if (!taken(code)) return {code, {}};
        state_.*std::get<held_number>(row->value) = v;
    } else {
        const std::int64_t v = row->type == int2 ? get_signed(value, 2) : static_cast<std::int64_t>(get_unsigned(value, width));
        code = std::get<integer_check>(row->check)(state_, v);
        if (!taken(code)) return {code, {}};
        if (number == reset_parameter)
            reset_to_factory();
        else if (row->store)
            row->store(state_, v);
        else
            state_.*std::get<held_integer>(row->value) = v;
    }
    result r = read_parameter(number);
    // The reset answers with the code it was given, so that the host sees its request confirmed.
    if (number == reset_parameter) {
        r.data.resize(2);
        r.data.insert(r.data.end(), value.begin(), value.end());
    }
    r.code = code;
    return r;
}

// The factory configuration comes back; identity, communication settings other than the polling
// address, the lock, the process inputs and the faults stay. The indicators start again from the
// present value, a held current is released, and the device reports a cold start.
void device::reset_to_factory() {
    // The fields are assigned directly and not through set_measured_unit() or set_sensor_type():
    // the factory range values already belong to the factory unit, and a conversion would alter
    // them. A new state field has to be added below to take part in the reset.
    const device_state factory = factory_state();
    device_state& s = state_;
    s.tag = factory.tag;
    s.polling_address = factory.polling_address;
    s.descriptor = factory.descriptor;
    s.kv_serial_no = factory.kv_serial_no;
    s.message = factory.message;
    s.date = factory.date;
    s.sensor_type = factory.sensor_type;
    s.polytc_ref_type = factory.polytc_ref_type;
    s.unit = factory.unit;
    s.measured_unit = factory.measured_unit;
    s.direction_output = factory.direction_output;
    s.matrix_4ma_value = factory.matrix_4ma_value;
    s.matrix_20ma_value = factory.matrix_20ma_value;
    s.rtd_connection = factory.rtd_connection;
    s.rtd_value_2_wire = factory.rtd_value_2_wire;
    s.alarm_selection = factory.alarm_selection;
    s.input_filter = factory.input_filter;
    s.rj_mode = factory.rj_mode;
    s.ext_rj_value = factory.ext_rj_value;
    s.bias = factory.bias;
    s.coeff_x0 = factory.coeff_x0, s.coeff_x1 = factory.coeff_x1, s.coeff_x2 = factory.coeff_x2;
    s.coeff_x3 = factory.coeff_x3, s.coeff_x4 = factory.coeff_x4;
    s.burst_command_number = factory.burst_command_number;
    s.burst_mode_select = factory.burst_mode_select;
    s.simulation_mode = factory.simulation_mode;
    s.simulation_value = factory.simulation_value;
    s.fixed_current = 0;
    // Uses the sensor type restored above. The process input is kept but may lie outside that
    // sensor's range, so it is clamped before the indicators are taken from it.
    const sensor_range range = range_of_sensor(static_cast<int>(s.sensor_type));
    s.process_input = std::clamp(s.process_input, static_cast<double>(range.lowest), static_cast<double>(range.highest));
    s.min_indicator = s.max_indicator = measure().primary_value;
    // The reply to the reset itself reports the cold start, after which answer() clears the flag.
    s.cold_start = 1;
}

}  // namespace simulator

// The simulated transmitter: framing, addressing, the 24 commands, measurement and status.
#include "simulator/device.h"

#include <algorithm>
#include <array>
#include <cmath>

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

const parameter_info parameters[] = {
    {1, "temp_compensation", parameter_type::float_, false},
    {2, "input_filter", parameter_type::float_, true},
    {3, "rj_mode", parameter_type::enum1, true},
    {4, "ext_rj_value", parameter_type::float_, true},
    {5, "bias", parameter_type::float_, true},
    {32, "sensor_type", parameter_type::enum1, true},
    {33, "polytc_ref_type", parameter_type::enum1, true},
    {34, "measured_unit", parameter_type::enum1, true},
    {35, "direction_output", parameter_type::enum1, true},
    {36, "matrix_4ma_value", parameter_type::float_, true},
    {37, "matrix_20ma_value", parameter_type::float_, true},
    {38, "rtd_connection", parameter_type::enum1, true},
    {39, "rtd_value_2_wire", parameter_type::float_, true},
    {40, "alarm_selection", parameter_type::enum1, true},
    {48, "coeff_x0", parameter_type::float_, true},
    {49, "coeff_x1", parameter_type::float_, true},
    {50, "coeff_x2", parameter_type::float_, true},
    {51, "coeff_x3", parameter_type::float_, true},
    {52, "coeff_x4", parameter_type::float_, true},
    {144, "diagnostic_code", parameter_type::enum2, false},
    {145, "last_diagnostic_code", parameter_type::enum2, true},
    {146, "configuration_changed", parameter_type::enum1, true},
    {147, "min_indicator", parameter_type::float_, true},
    {148, "max_indicator", parameter_type::float_, true},
    {149, "default_values", parameter_type::int2, true},
    {150, "output_current", parameter_type::float_, false},
    {151, "simulation_mode", parameter_type::enum1, true},
    {152, "simulation_value", parameter_type::float_, true},
    {153, "security_locking", parameter_type::uint2, true},
    {162, "product_code", parameter_type::float_, false},
    {163, "software_version", parameter_type::int2, false},
    {164, "kv_serial_no", parameter_type::packed8, false},
};

// The diagnosis codes the device knows, and the bit of `xmtr_specific_status_0` each sets.
struct diagnosis {
    std::int64_t code;
    std::uint8_t status_bit;
};
constexpr diagnosis diagnoses[] = {{0, 0},      {10, 0x01},  {11, 0x02},  {12, 0x04},  {13, 0x40},
                                   {14, 0x80},  {106, 0x20}, {201, 0x08}, {202, 0x10}, {203, 0}};

bool is_error_code(std::int64_t code) { return code >= 10 && code <= 14; }
bool is_diagnosis_code(std::int64_t code) {
    return std::any_of(std::begin(diagnoses), std::end(diagnoses), [&](const diagnosis& d) { return d.code == code; });
}

// Everything a configuration change is about: the state without the values that are no
// configuration (lock, indicators, diagnosis record, status flags, process inputs, faults).
device_state configuration_of(device_state state) {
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
    std::size_t request_bytes;
    bool writes;
};
constexpr command_row command_rows[] = {
    {0, 0, false},   {1, 0, false},   {2, 0, false},  {3, 0, false},  {6, 1, true},    {11, 6, false},
    {12, 0, false},  {13, 0, false},  {14, 0, false}, {15, 0, false}, {16, 0, false},  {17, 24, true},
    {18, 21, true},  {19, 3, true},   {34, 4, true},  {38, 0, true},  {40, 4, true},   {44, 1, true},
    {48, 0, false},  {59, 1, true},   {108, 1, true}, {109, 1, true}, {144, 1, false}, {145, 1, true},
};

// A float from the wire checked against limits: 3 above, 4 below (NaN counts as above).
std::optional<std::uint8_t> out_of_limits(double value, double low, double high) {
    if (std::isnan(value) || value > high) return response::too_large;
    if (value < low) return response::too_small;
    return std::nullopt;
}

}  // namespace

std::span<const parameter_info> device_parameters() { return parameters; }

const parameter_info* find_parameter(int number) noexcept {
    for (const parameter_info& p : parameters)
        if (p.number == number) return &p;
    return nullptr;
}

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

bool device::locked() const noexcept { return state_.security_locking != ::device::release_code; }

measurement device::measure() const {
    const device_state& s = state_;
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
    m.locked = locked();
    m.device_status = static_cast<std::uint8_t>(
        (is_error_code(m.diagnostic_code) ? hart::status_malfunction : 0) | (s.configuration_changed ? hart::status_configuration_changed : 0) |
        (s.cold_start ? hart::status_cold_start : 0) | (m.transmitter_status ? hart::status_more_status : 0) |
        (fixed ? hart::status_loop_current_fixed : 0) | (saturated ? hart::status_loop_current_saturated : 0) |
        (device_out_of_limits ? hart::status_non_pv_out_of_limits : 0) | (pv_out_of_limits ? hart::status_pv_out_of_limits : 0));
    return m;
}

// The indicators follow the primary value; the last diagnosis is kept.
void device::track() {
    const measurement m = measure();
    if (std::isfinite(m.primary_value)) {
        state_.min_indicator = std::min(state_.min_indicator, m.primary_value);
        state_.max_indicator = std::max(state_.max_indicator, m.primary_value);
    }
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
            if (outcome.code != response::success && outcome.code != response::set_to_nearest) outcome.data.clear();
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
        const double value = get_float(data);
        if (auto refusal = out_of_limits(value, 0, 100)) return {*refusal, {}};
        // The filter runs in whole seconds.
        state_.input_filter = std::round(value);
        if (state_.input_filter != value) r.code = response::set_to_nearest;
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
        set_measured_unit(data[0]);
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

std::uint8_t device::parameter_unit(int number) const {
    switch (number) {
    case 1: case 4: return static_cast<std::uint8_t>(state_.unit);
    case 5: case 32: case 34: case 36: case 37: case 147: case 148: return static_cast<std::uint8_t>(state_.measured_unit);
    case 39: return unit_code::ohm;
    case 150: case 152: return unit_code::milliampere;
    default: return unit_code::none;
    }
}

bytes device::parameter_value(const parameter_info& parameter) const {
    const measurement m = measure();
    bytes out;
    auto number = [&]() -> double {
        switch (parameter.number) {
        case 1: return m.device_temperature;
        case 2: return state_.input_filter;
        case 4: return state_.ext_rj_value;
        case 5: return state_.bias;
        case 36: return state_.matrix_4ma_value;
        case 37: return state_.matrix_20ma_value;
        case 39: return state_.rtd_value_2_wire;
        case 48: return state_.coeff_x0;
        case 49: return state_.coeff_x1;
        case 50: return state_.coeff_x2;
        case 51: return state_.coeff_x3;
        case 52: return state_.coeff_x4;
        case 147: return state_.min_indicator;
        case 148: return state_.max_indicator;
        case 150: return m.output_current;
        case 152: return state_.simulation_value;
        case 162: return state_.product_code;
        default: return 0;
        }
    };
    auto integer = [&]() -> std::int64_t {
        switch (parameter.number) {
        case 3: return state_.rj_mode;
        case 32: return state_.sensor_type;
        case 33: return state_.polytc_ref_type;
        case 34: return state_.measured_unit;
        case 35: return state_.direction_output;
        case 38: return state_.rtd_connection;
        case 40: return state_.alarm_selection;
        case 144: return m.diagnostic_code;
        case 145: return state_.last_diagnostic_code;
        case 146: return state_.configuration_changed;
        case 149: return 0;  // a command, not a setting: nothing to read back
        case 151: return state_.simulation_mode;
        case 153: return state_.security_locking;
        case 163: return state_.software_version;
        default: return 0;
        }
    };
    switch (parameter.type) {
    case parameter_type::float_: put_float(out, number()); break;
    case parameter_type::packed8: out = pack_ascii(state_.kv_serial_no, 8); break;
    default: put_unsigned(out, static_cast<std::uint32_t>(integer()), parameter_width(parameter.type)); break;
    }
    return out;
}

device::result device::read_parameter(int number) {
    const parameter_info* parameter = find_parameter(number);
    if (!parameter) return {response::invalid_selection, {}};
    result r;
    r.data = {static_cast<std::uint8_t>(number), parameter_unit(number)};
    const bytes value = parameter_value(*parameter);
    r.data.insert(r.data.end(), value.begin(), value.end());
    return r;
}

device::result device::write_parameter(std::span<const std::uint8_t> data) {
    const parameter_info* parameter = find_parameter(data[0]);
    if (!parameter) return {response::invalid_selection, {}};
    const int number = parameter->number;
    const int width = parameter_width(parameter->type);
    if (data.size() < static_cast<std::size_t>(2 + width)) return {response::too_few_data_bytes, {}};
    if (locked() && number != 153) return {response::write_protected, {}};
    if (!parameter->writable) return {response::access_restricted, {}};
    const std::span<const std::uint8_t> value = data.subspan(2, static_cast<std::size_t>(width));

    std::uint8_t code = response::success;
    if (parameter->type == parameter_type::float_) {
        const double v = get_float(value);
        if (!std::isfinite(v)) return {response::invalid_value_selection, {}};
        const int unit = static_cast<int>(state_.measured_unit);
        const sensor_range range = range_of_sensor(static_cast<int>(state_.sensor_type));
        auto limit = [&](double celsius) { return range.temperature ? from_celsius(celsius, unit) : celsius; };
        std::optional<std::uint8_t> refusal;
        switch (number) {
        case 2:
            refusal = out_of_limits(v, 0, 100);
            if (!refusal) {
                state_.input_filter = std::round(v);
                if (state_.input_filter != v) code = response::set_to_nearest;
            }
            break;
        case 4:
            refusal = out_of_limits(v, from_celsius(-40, unit), from_celsius(85, unit));
            if (!refusal) state_.ext_rj_value = v;
            break;
        case 5:
            refusal = out_of_limits(v, -10, 10);
            if (!refusal) state_.bias = v;
            break;
        case 36:
        case 37:
            refusal = out_of_limits(v, limit(range.lowest), limit(range.highest));
            if (!refusal) (number == 36 ? state_.matrix_4ma_value : state_.matrix_20ma_value) = v;
            break;
        case 39:
            refusal = out_of_limits(v, 0, 30);
            if (!refusal) state_.rtd_value_2_wire = v;
            break;
        case 48: state_.coeff_x0 = v; break;
        case 49: state_.coeff_x1 = v; break;
        case 50: state_.coeff_x2 = v; break;
        case 51: state_.coeff_x3 = v; break;
        case 52: state_.coeff_x4 = v; break;
        case 147: state_.min_indicator = v; break;
        case 148: state_.max_indicator = v; break;
        case 152:
            refusal = out_of_limits(v, fixed_current_low, fixed_current_high);
            if (!refusal) state_.simulation_value = v;
            break;
        default: break;
        }
        if (refusal) return {*refusal, {}};
    } else {
        const std::int64_t v = parameter->type == parameter_type::int2 ? get_signed(value, 2)
                                                                        : static_cast<std::int64_t>(get_unsigned(value, width));
        auto among = [&](std::initializer_list<std::int64_t> allowed) { return std::find(allowed.begin(), allowed.end(), v) != allowed.end(); };
        bool valid = true;
        switch (number) {
        case 3: valid = among({0, 1}); if (valid) state_.rj_mode = v; break;
        case 32: valid = is_sensor_type(static_cast<int>(v)); if (valid) set_sensor_type(v); break;
        case 33: valid = v == 0 || (v >= 11 && v <= 22); if (valid) state_.polytc_ref_type = v; break;
        case 34: valid = unit_fits_sensor(static_cast<int>(v), static_cast<int>(state_.sensor_type)); if (valid) set_measured_unit(v); break;
        case 35: valid = among({0, 1}); if (valid) state_.direction_output = v; break;
        case 38: valid = among({0, 1, 2}); if (valid) state_.rtd_connection = v; break;
        case 40: valid = among({0, 1}); if (valid) state_.alarm_selection = v; break;
        case 145: valid = is_diagnosis_code(v); if (valid) state_.last_diagnostic_code = v; break;
        case 146: valid = among({0, 1}); if (valid) state_.configuration_changed = v; break;
        case 149:
            if (v > 9999) return {response::too_large, {}};
            if (v < 0) return {response::too_small, {}};
            valid = v == ::device::reset_code;
            if (valid) reset_to_factory();
            break;
        case 151:
            valid = among({0, 1});
            if (valid) state_.simulation_mode = v;
            break;
        case 153:
            if (v > ::device::highest_lock_code) return {response::too_large, {}};
            state_.security_locking = v;
            break;
        default: break;
        }
        if (!valid) return {response::invalid_value_selection, {}};
    }
    result r = read_parameter(number);
    // The reset answers with the code it was given, so that the host sees its request confirmed.
    if (number == 149) {
        r.data.resize(2);
        r.data.insert(r.data.end(), value.begin(), value.end());
    }
    r.code = code;
    return r;
}

// A new unit: the values held in the unit follow it.
void device::set_measured_unit(std::int64_t unit) {
    const int from = static_cast<int>(state_.measured_unit), to = static_cast<int>(unit);
    if (from == to) return;
    if (is_temperature_unit(from) && is_temperature_unit(to)) {
        for (double* value : {&state_.matrix_4ma_value, &state_.matrix_20ma_value, &state_.min_indicator, &state_.max_indicator,
                              &state_.ext_rj_value})
            *value = from_celsius(to_celsius(*value, from), to);
    }
    state_.measured_unit = unit;
}

// A new sensor: the unit must suit it (else it becomes the sensor's own, and the range its whole
// measuring range); range values and the input stay within the sensor's range; the indicators
// start again from the new value.
void device::set_sensor_type(std::int64_t sensor_type) {
    if (sensor_type == state_.sensor_type) return;
    state_.sensor_type = sensor_type;
    const sensor_range range = range_of_sensor(static_cast<int>(sensor_type));
    const int unit = static_cast<int>(state_.measured_unit);
    auto limit = [&](double base) { return range.temperature ? from_celsius(base, unit) : base; };
    if (!unit_fits_sensor(unit, static_cast<int>(sensor_type))) {
        state_.measured_unit = range.temperature ? unit_code::deg_c : range.base_unit;
        state_.matrix_4ma_value = range.lowest;
        state_.matrix_20ma_value = range.highest;
    } else {
        const double low = std::min(limit(range.lowest), limit(range.highest)), high = std::max(limit(range.lowest), limit(range.highest));
        state_.matrix_4ma_value = std::clamp(state_.matrix_4ma_value, low, high);
        state_.matrix_20ma_value = std::clamp(state_.matrix_20ma_value, low, high);
    }
    state_.process_input = std::clamp(state_.process_input, static_cast<double>(range.lowest), static_cast<double>(range.highest));
    state_.min_indicator = state_.max_indicator = measure().primary_value;
}

// The factory configuration comes back; identity, communication settings other than the polling
// address, the lock, the process inputs and the faults stay. The indicators start again from the
// present value, a held current is released, and the device reports a cold start.
void device::reset_to_factory() {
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
    const sensor_range range = range_of_sensor(static_cast<int>(s.sensor_type));
    s.process_input = std::clamp(s.process_input, static_cast<double>(range.lowest), static_cast<double>(range.highest));
    s.min_indicator = s.max_indicator = measure().primary_value;
    s.cold_start = 1;
}

}  // namespace simulator

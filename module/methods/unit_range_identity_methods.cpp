// The methods that keep related values consistent after an edit or a read: unit, range and offset
// after a change of sensor or unit, the diagnostic code while simulating, and the firmware and
// product code texts of the device's identity.
#include <cmath>

#include "module/methods/method_procedures.h"
#include "module/vocabulary/host_objects.h"
#include "module/vocabulary/sensor_range_table.h"

namespace qrv::methods {
namespace {

using namespace text_literals;

// The unit a direct input's range is written in: mV for sensor type 0, Ohm for 1 and 2.
SHORT direct_input_unit(SHORT sensor_type) { return sensor_type == 0 ? unit_code::mV : unit_code::ohm; }

// A range endpoint in degC in unit u, as this method converts it: degC as it is, degF
// c × 1.8 + 32, and every other unit as K (c + 273.15). In double, then single for the put.
FLOAT endpoint_in(SHORT u, SHORT degrees_celsius) {
    const double c = degrees_celsius;
    if (u == unit_code::degC) return static_cast<FLOAT>(c);
    if (u == unit_code::degF) return static_cast<FLOAT>(c * 1.8 + 32);
    return static_cast<FLOAT>(c + 273.15);
}

// The diagnostic code that an active current simulation shows instead of `code`: 1000 for the
// codes it overrides, the code itself for those that stay, none for the rest. The codes are
// tested in this order; the first equal one decides.
struct simulation_merge {
    SHORT code;
    bool shows_simulation;  // else the code is written again
};
constexpr SHORT simulation_current_output = 1000;
constexpr bool simulation = true;
constexpr bool stays = false;
constexpr simulation_merge merge_table[] = {
    {0, simulation}, {10, stays}, {11, simulation}, {12, simulation}, {13, stays}, {14, stays},
    {106, stays}, {201, simulation}, {202, simulation}, {203, stays}, {1000, simulation},
};

// The device parameter number of simulation_mode.
constexpr SHORT simulation_mode_parameter = 151;

// Firmware version texts by software_version, compared in this order.
struct firmware_text {
    SHORT software_version;
    text shown;
};
constexpr firmware_text firmware_texts[] = {
    {8010, " 1.00.zz"_t},
    {8011, " 1.01.zz"_t},
    {8012, " 1.02.zz"_t},
};

// The product code text's 7 bytes: d.dd.dd.
constexpr LONG product_code_length = 7;
constexpr int digit_zero = 48;
constexpr int full_stop = 46;

[[noreturn]] void overflow(const char* what) { platform::fail(DISP_E_OVERFLOW, what); }

// Two digits of a value 0..99 (or below 0, which gives no digits but still bytes).
void two_digits(int value, int& tens, int& ones) {
    if (value < 10) {
        tens = digit_zero;
        ones = value + digit_zero;
    } else {
        tens = value / 10 + digit_zero;
        ones = value % 10 + digit_zero;
    }
}

}  // namespace

void recalc_offset_relative(const method_call& call) {
    method_context m(call);
    const SHORT old_unit = m.get_integer(var::unit_local);
    const SHORT new_unit = m.get_integer(var::measured_unit);
    const auto bias = static_cast<FLOAT>(m.get_float(var::bias));
    if (!m.acts_only_offline()) return;
    // The offset is a temperature difference: the factor alone, never the 32-degree shift.
    if (new_unit == unit_code::degF && old_unit != unit_code::degF)
        m.put_float(var::bias, static_cast<FLOAT>(bias * 1.8));
    else if (old_unit == unit_code::degF && new_unit != unit_code::degF)
        m.put_float(var::bias, static_cast<FLOAT>(bias / 1.8));
    m.put_integer(var::unit_local, new_unit);
    m.save();
}

void reset_measured_unit(const method_call& call) {
    method_context m(call);
    const SHORT unit_before = m.get_integer(var::measured_unit);
    if (!m.acts_only_offline()) return;
    const SHORT sensor = m.get_integer(var::sensor_type);
    if (const sensor_range* range = find_sensor_range(sensor); range && !range->temperature) {
        const SHORT unit = direct_input_unit(sensor);
        if (unit_before != unit) m.put_integer(var::measured_unit, unit);
        m.put_float(var::matrix_4ma_value, range->lowest);
        m.put_float(var::matrix_20ma_value, range->highest);
    } else if (range) {
        if (unit_before == unit_code::mV || unit_before == unit_code::ohm) m.put_integer(var::measured_unit, unit_code::degC);
        const SHORT unit = m.get_integer(var::measured_unit);
        m.put_float(var::matrix_4ma_value, endpoint_in(unit, range->lowest));
        m.put_float(var::matrix_20ma_value, endpoint_in(unit, range->highest));
    }
    m.save();
}

void reset_offset_to_default(const method_call& call) {
    method_context m(call);
    if (!m.acts_only_offline()) return;
    m.put_float(var::bias, 0);
    m.save();
}

void method_loc_product_code(const method_call& call) {
    // The byte string comes before the services.
    platform::com_ptr<IDDByteString> bytes = new_host_object<IDDByteString>("CoCreateInstance(DDByteString)");
    check(bytes->SetLength(product_code_length), "DDByteString.SetLength");
    method_context m(call);
    const double product_code = m.get_float(var::product_code);
    const auto rounded = static_cast<FLOAT>(product_code + 0.00005);
    const double scaled = std::trunc(static_cast<double>(rounded) * 10000);
    if (!(scaled >= -32768 && scaled <= 32767)) overflow("method_loc_product_code: product_code × 10000 does not fit an Integer");
    const int n = static_cast<SHORT>(scaled);
    int text[product_code_length];
    text[0] = n / 10000 + digit_zero;
    text[1] = full_stop;
    two_digits(n % 10000 / 100, text[2], text[3]);
    text[4] = full_stop;
    two_digits(n % 100, text[5], text[6]);
    for (LONG index = 0; index < product_code_length; ++index) {
        if (text[index] < 0 || text[index] > 255) overflow("method_loc_product_code: a character of the product code is no byte");
        check(bytes->SetByte(index, static_cast<BYTE>(text[index])), "DDByteString.SetByte");
    }
    if (!m.assign_ascii(var::__XDL__XDLsingleStorage_loc_product_code, bytes.get())) return;
    m.save();
}

void post_read_firmware_version(const method_call& call) {
    method_context m(call);
    if (!m.send(command::read_unique_identifier)) return;
    m.save();
    for (const firmware_text& firmware : firmware_texts) {
        if (m.get_integer(var::software_version) != firmware.software_version) continue;
        if (!m.assign_ascii(var::__XDL__XDLsingleStorage_local_firmware_version, firmware.shown.view())) return;
        m.save();
        return;
    }
}

void merge_diagnostic_code_and_simulation_mode(const method_call& call) {
    method_context m(call);
    m.put_integer(var::variable_array_index, simulation_mode_parameter);
    if (!m.send(command::read_unit_parameter)) return;
    if (m.get_integer(var::simulation_mode) == 1) {
        const SHORT code = m.get_integer(var::diagnostic_code);
        for (const simulation_merge& merge : merge_table) {
            if (merge.code != code) continue;
            m.put_integer(var::diagnostic_code, merge.shows_simulation ? simulation_current_output : code);
            break;
        }
    }
    m.save();
}

}  // namespace qrv::methods

// The service methods of the service menus: device reset, reset of the last diagnostic code, of
// the configuration-changed flag and of the indicators. Each acts on the device, so only online.
#include "device/codes.h"
#include "module/methods/method_procedures.h"

namespace qrv::methods {
namespace {

// Device parameter numbers that the resets write with command 145.
constexpr SHORT last_diagnostic_code_parameter = 145;
constexpr SHORT min_indicator_parameter = 147;
constexpr SHORT max_indicator_parameter = 148;
constexpr SHORT default_values_parameter = 149;

// What the indicators start from again; they are FLOAT variables and the host converts.
constexpr SHORT min_indicator_start = 10000;
constexpr SHORT max_indicator_start = -10000;

}  // namespace

void Method_Preset(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (!m.acts_only_online()) return;
    m.put_integer(var::default_values, device::reset_code);
    m.put_integer(var::variable_array_index, default_values_parameter);
    m.save();
    if (!m.send(command::write_unit_parameter)) return;
}

void ST_Method_ResetLastDiagnostic(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (!m.acts_only_online()) return;
    m.put_integer(var::last_diagnostic_code, 0);
    m.put_integer(var::variable_array_index, last_diagnostic_code_parameter);
    m.save();
    if (!m.send(command::write_unit_parameter)) return;
}

void HO_Method_ResetConfigChanged_1(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (!m.acts_only_online()) return;
    if (!m.send(command::reset_configuration_change_flag)) return;
}

void Method_ResetIndicators(const method_call& call) {
    method_context m(call);
    m.reaction_settings();
    if (!m.acts_only_online()) return;
    m.put_integer(var::min_indicator, min_indicator_start);
    m.put_integer(var::variable_array_index, min_indicator_parameter);
    m.save();
    // An abort here leaves the maximum indicator as it was.
    if (!m.send(command::write_unit_parameter)) return;
    m.put_integer(var::max_indicator, max_indicator_start);
    m.put_integer(var::variable_array_index, max_indicator_parameter);
    m.save();
    if (!m.send(command::write_unit_parameter)) return;
}

}  // namespace qrv::methods

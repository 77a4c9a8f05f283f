// The validity rules, by the sensor types and modes that make a variable apply.
#include "module/variables/validity_rules.h"

namespace qrv::validity {

namespace {
// Valid first, then the condition's result; the condition reads after the first call.
template <class Condition>
void valid_when(variable& v, Condition condition) {
    v.set_validity(true);
    v.set_validity(static_cast<bool>(condition()));
}
}  // namespace

void always_valid::apply(variable& v) { v.set_validity(true); }

// Reference junction mode: thermocouples (and 24).
void sensor_type_above_10::apply(variable& v) {
    valid_when(v, [&] { return v.read(var::sensor_type) > 10; });
}

void thermocouple_with_external_junction::apply(variable& v) {
    valid_when(v, [&] { return all({v.read(var::sensor_type) > 10, v.read(var::rj_mode) == 1}); });
}

void polynomial_thermocouple::apply(variable& v) {
    valid_when(v, [&] { return v.read(var::sensor_type) == 24; });
}

// Every input but the millivolt and resistance inputs.
void temperature_sensor::apply(variable& v) {
    valid_when(v, [&] { return v.read(var::sensor_type) > 2; });
}

// Resistance inputs and resistance thermometers.
void resistance_input::apply(variable& v) {
    valid_when(v, [&] { return all({v.read(var::sensor_type) > 0, v.read(var::sensor_type) < 11}); });
}

void two_wire_thermometer::apply(variable& v) {
    valid_when(v, [&] {
        return all({all({v.read(var::sensor_type) > 2, v.read(var::sensor_type) < 11}), v.read(var::rtd_connection) == 0});
    });
}

void user_polynomial::apply(variable& v) {
    valid_when(v, [&] { return any({v.read(var::sensor_type) == 10, v.read(var::sensor_type) == 24}); });
}

void simulation_on::apply(variable& v) {
    valid_when(v, [&] { return v.read(var::simulation_mode) == 1; });
}

}  // namespace qrv::validity

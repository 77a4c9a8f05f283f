// The validity rules of the variables that have one. A rule sets the variable valid, then (where
// it has a condition) reads the values it names, in the order written, and sets the result.
// The attribute procedure and the validity procedure of a variable run the same rule.
#pragma once

#include "module/variables/variable.h"

namespace qrv::validity {

using rule = void (*)(variable& v);

// The host keeps the validity: nothing is set.
inline constexpr rule no_rule = nullptr;

void always_valid(variable& v);
void sensor_type_above_10(variable& v);
void thermocouple_with_external_junction(variable& v);
void polynomial_thermocouple(variable& v);
void temperature_sensor(variable& v);
void resistance_input(variable& v);
void two_wire_thermometer(variable& v);
void user_polynomial(variable& v);
void simulation_on(variable& v);

}  // namespace qrv::validity

// The validity rules of the variables that have one. A rule sets the variable valid, then (where
// it has a condition) reads the values it names, in the order written, and sets the result.
// The attribute procedure and the validity procedure of a variable run the same rule.
#pragma once

#include "module/variables/variable.h"

namespace qrv::validity {

// A rule is a type: `present` tells whether the variable has one, `apply` runs it.
struct no_rule {
    static constexpr bool present = false;
    static void apply(variable&) {}
};

#define QRV_VALIDITY_RULE(name)                  \
    struct name {                                \
        static constexpr bool present = true;    \
        static void apply(variable& v);          \
    };
QRV_VALIDITY_RULE(always_valid)
QRV_VALIDITY_RULE(sensor_type_above_10)
QRV_VALIDITY_RULE(thermocouple_with_external_junction)
QRV_VALIDITY_RULE(polynomial_thermocouple)
QRV_VALIDITY_RULE(temperature_sensor)
QRV_VALIDITY_RULE(resistance_input)
QRV_VALIDITY_RULE(two_wire_thermometer)
QRV_VALIDITY_RULE(user_polynomial)
QRV_VALIDITY_RULE(simulation_on)
#undef QRV_VALIDITY_RULE

}  // namespace qrv::validity

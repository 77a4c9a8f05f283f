// The device's 4 arrays in registration order.
#pragma once

#define QRV_ARRAYS(X) \
    X(variable_array_val) \
    X(variable_array_unit) \
    X(dynamic_variables) \
    X(transmitter_variables)

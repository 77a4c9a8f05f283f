// The device's relations in registration order: the 3 unit relations, then the 7 refresh relations.
#pragma once

#define QRV_UNIT_RELATIONS(X) \
    X(measured_unit_relation) \
    X(unit_ohm_relation) \
    X(current_unit_relation)

#define QRV_REFRESH_RELATIONS(X) \
    X(unit_refresh) \
    X(measured_unit_refresh) \
    X(sensor_change) \
    X(reset_value_refresh) \
    X(matrix_4ma_value_refresh) \
    X(sim_value_refresh) \
    X(sim_mode_refresh)

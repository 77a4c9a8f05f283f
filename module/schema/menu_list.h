// The device's 23 menus in registration order.
#pragma once

// Expands the caller's macro X once per menu name, so declarations and registrations built from
// this one list share its order; adding, removing or moving a name changes each such expansion
// alike.
#define QRV_MENUS(X) \
    X(__XDL__connection_menu) \
    X(HEADER) \
    X(DTM_DIAGNOSIS_MENU) \
    X(observe_menu) \
    X(trend_menu) \
    X(lock_unlock_menu) \
    X(reset_menu) \
    X(simulation_menu) \
    X(diagnosis_menu) \
    X(diagnosis_menu_item) \
    X(upload_variables) \
    X(download_variables) \
    X(root_menu) \
    X(root_menu_OFFLINE) \
    X(group_select_menu) \
    X(group_select_menu_OFFLINE) \
    X(working_parameters_menu) \
    X(calibration_menu) \
    X(user_linearisation_menu) \
    X(service_menu) \
    X(service_menu_OFFLINE) \
    X(device_info_menu) \
    X(menuObserveTrend)

// The 23 menus of the device, in registration order: one row per menu, naming its attribute
// procedure.
#include "module/presentation/presentation_tables.h"

namespace qrv {
namespace {

constexpr menu_entry menus[] = {
    {.name = OLESTR("__XDL__connection_menu")},
    {.name = OLESTR("HEADER")},
    {.name = OLESTR("DTM_DIAGNOSIS_MENU")},
    {.name = OLESTR("observe_menu")},
    {.name = OLESTR("trend_menu")},
    {.name = OLESTR("lock_unlock_menu")},
    {.name = OLESTR("reset_menu")},
    {.name = OLESTR("simulation_menu")},
    {.name = OLESTR("diagnosis_menu")},
    {.name = OLESTR("diagnosis_menu_item")},
    {.name = OLESTR("upload_variables")},
    {.name = OLESTR("download_variables")},
    {.name = OLESTR("root_menu")},
    {.name = OLESTR("root_menu_OFFLINE")},
    {.name = OLESTR("group_select_menu")},
    {.name = OLESTR("group_select_menu_OFFLINE")},
    {.name = OLESTR("working_parameters_menu")},
    {.name = OLESTR("calibration_menu")},
    {.name = OLESTR("user_linearisation_menu")},
    {.name = OLESTR("service_menu")},
    {.name = OLESTR("service_menu_OFFLINE")},
    {.name = OLESTR("device_info_menu")},
    {.name = OLESTR("menuObserveTrend")},
};

}  // namespace

std::span<const menu_entry> menu_kind::rows() { return menus; }

}  // namespace qrv

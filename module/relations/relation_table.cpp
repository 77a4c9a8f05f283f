// The 3 unit relations and 7 refresh relations of the device, in registration order: one row
// per relation, naming its attribute procedure.
#include "module/relations/relation_tables.h"

namespace qrv {
namespace {

constexpr unit_relation_entry unit_relations[] = {
    {.name = OLESTR("measured_unit_relation")},
    {.name = OLESTR("unit_ohm_relation")},
    {.name = OLESTR("current_unit_relation")},
};

constexpr refresh_relation_entry refresh_relations[] = {
    {.name = OLESTR("unit_refresh")},
    {.name = OLESTR("measured_unit_refresh")},
    {.name = OLESTR("sensor_change")},
    {.name = OLESTR("reset_value_refresh")},
    {.name = OLESTR("matrix_4ma_value_refresh")},
    {.name = OLESTR("sim_value_refresh")},
    {.name = OLESTR("sim_mode_refresh")},
};

}  // namespace

std::span<const unit_relation_entry> unit_relation_kind::rows() { return unit_relations; }
std::span<const refresh_relation_entry> refresh_relation_kind::rows() { return refresh_relations; }

}  // namespace qrv

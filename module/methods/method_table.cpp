// The 15 methods of the device, in registration order: one row per method, naming its
// attribute procedure, validity procedure and body.
#include "module/methods/method_table.h"

namespace qrv {
namespace {

constexpr method_entry methods[] = {
    {.name = OLESTR("recalc_offset_relative")},
    {.name = OLESTR("reset_measured_unit")},
    {.name = OLESTR("reset_offset_to_default")},
    {.name = OLESTR("method_loc_product_code")},
    {.name = OLESTR("post_read_firmware_version")},
    {.name = OLESTR("post_edit_security_locking_OFFLINE")},
    {.name = OLESTR("__XDL__init_upload")},
    {.name = OLESTR("__XDL__post_upload")},
    {.name = OLESTR("__XDL__init_download")},
    {.name = OLESTR("__XDL__post_download")},
    {.name = OLESTR("merge_diagnostic_code_and_simulation_mode")},
    {.name = OLESTR("Method_Preset")},
    {.name = OLESTR("ST_Method_ResetLastDiagnostic")},
    {.name = OLESTR("HO_Method_ResetConfigChanged_1")},
    {.name = OLESTR("Method_ResetIndicators")},
};

}  // namespace

std::span<const method_entry> method_kind::rows() { return methods; }

}  // namespace qrv

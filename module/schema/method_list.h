// The device's 15 methods in registration order.
#pragma once

// Applies the caller's macro X to each method name in turn with nothing between the expansions, so
// X itself must supply whatever semicolon or comma its use needs.
#define QRV_METHODS(X) \
    X(recalc_offset_relative) \
    X(reset_measured_unit) \
    X(reset_offset_to_default) \
    X(method_loc_product_code) \
    X(post_read_firmware_version) \
    X(post_edit_security_locking_OFFLINE) \
    X(__XDL__init_upload) \
    X(__XDL__post_upload) \
    X(__XDL__init_download) \
    X(__XDL__post_download) \
    X(merge_diagnostic_code_and_simulation_mode) \
    X(Method_Preset) \
    X(ST_Method_ResetLastDiagnostic) \
    X(HO_Method_ResetConfigChanged_1) \
    X(Method_ResetIndicators)

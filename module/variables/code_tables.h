// The HART code tables that the device takes over from the universal and common-practice
// descriptions, as constant enumerations, and the company codes a distributor may name.
#pragma once

#include <span>

#include "module/variables/entries.h"

namespace qrv {

const enumeration& unique_device_type_code_table();
const enumeration& rosemount_model_code_table();
const enumeration& rosemount_analytical_model_code_table();
const enumeration& kayray_model_code_table();
const enumeration& micro_motion_model_code_table();
const enumeration& units_code_table();
const enumeration& transfer_function_code_table();
const enumeration& material_code_table();
const enumeration& alarm_selection_code_table();
const enumeration& write_protect_code_table();
const enumeration& company_identification_code_table();
const enumeration& burst_mode_control_code_table();
const enumeration& physical_signaling_codes_table();
const enumeration& flag_assignment_table();
const enumeration& operating_mode_code_table();
const enumeration& analog_output_numbers_code_table();

// The values whose entries private_label_distributor copies from company_identification_code,
// ascending: the distributor codes of the universal description, then 250 to 253.
std::span<const LONG> private_label_distributor_values();

}  // namespace qrv

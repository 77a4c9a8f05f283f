// The sixteen HART code tables: enumerations of codes that other variables copy their texts from.
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

void unique_device_type_code(variable&) {}

void rosemount_model_code(variable&) {}

void rosemount_analytical_model_code(variable&) {}

void kayray_model_code(variable&) {}

void micro_motion_model_code(variable&) {}

void units_code(variable&) {}

void transfer_function_code(variable&) {}

void material_code(variable&) {}

void alarm_selection_code(variable&) {}

void write_protect_code(variable&) {}

void company_identification_code(variable&) {}

void burst_mode_control_code(variable&) {}

void physical_signaling_codes(variable&) {}

void flag_assignment(variable&) {}

void operating_mode_code(variable&) {}

void analog_output_numbers_code(variable&) {}

}  // namespace qrv::variables

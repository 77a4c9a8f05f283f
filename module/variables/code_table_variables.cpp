// The sixteen HART code tables: enumerations of codes that other variables copy their texts from.
#include "module/variables/code_tables.h"
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {
// Every code table: ENUMERATED of size 1 with its largest value and entries, then class flag 12
// (the type comes before the class in these procedures).
void code_table(variable& v, const enumeration& table) {
    v.enumerated(1, table);
    v.class_flags({cls::local});
}
}  // namespace

void unique_device_type_code(variable& v) { code_table(v, unique_device_type_code_table()); }
void rosemount_model_code(variable& v) { code_table(v, rosemount_model_code_table()); }
void rosemount_analytical_model_code(variable& v) { code_table(v, rosemount_analytical_model_code_table()); }
void kayray_model_code(variable& v) { code_table(v, kayray_model_code_table()); }
void micro_motion_model_code(variable& v) { code_table(v, micro_motion_model_code_table()); }
void units_code(variable& v) { code_table(v, units_code_table()); }
void transfer_function_code(variable& v) { code_table(v, transfer_function_code_table()); }
void material_code(variable& v) { code_table(v, material_code_table()); }
void alarm_selection_code(variable& v) { code_table(v, alarm_selection_code_table()); }
void write_protect_code(variable& v) { code_table(v, write_protect_code_table()); }
void company_identification_code(variable& v) { code_table(v, company_identification_code_table()); }
void burst_mode_control_code(variable& v) { code_table(v, burst_mode_control_code_table()); }
void physical_signaling_codes(variable& v) { code_table(v, physical_signaling_codes_table()); }
void flag_assignment(variable& v) { code_table(v, flag_assignment_table()); }
void operating_mode_code(variable& v) { code_table(v, operating_mode_code_table()); }
void analog_output_numbers_code(variable& v) { code_table(v, analog_output_numbers_code_table()); }

}  // namespace qrv::variables

// Diagnosis, status, simulation, lock, release and serial number variables, and the parameter selector.
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

void diagnostic_code(variable&) {}

void last_diagnostic_code(variable&) {}

void ne107_diagnostic(variable&) {}

void configuration_changed(variable&) {}

void min_indicator(variable&) {}

void max_indicator(variable&) {}

void default_values(variable&) {}

void simulation_mode(variable&) {}

void simulation_value(variable&) {}

void security_locking(variable&) {}

void backup_security_locking(variable&) {}

void product_code(variable&) {}

void software_version(variable&) {}

void kv_serial_no(variable&) {}

void variable_array_index(variable& v) {
    v.label(""_t);
    v.index_type(array::variable_array_val);
    v.class_flags({12});
}

}  // namespace qrv::variables

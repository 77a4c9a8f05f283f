// The attribute procedures of the 103 variables, one per variable, named after it. They are
// defined in the files of their groups: universal, measurement, sensor range, diagnosis, host
// support and code tables.
#pragma once

#include "module/variables/variable.h"

namespace qrv::variables {

#define QRV_DECLARE_VARIABLE_PROCEDURE(name, rule) void name(variable& v);
QRV_VARIABLES(QRV_DECLARE_VARIABLE_PROCEDURE)
#undef QRV_DECLARE_VARIABLE_PROCEDURE

}  // namespace qrv::variables

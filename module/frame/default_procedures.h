// The resets that item procedures run before they set class and handling flags, so that the
// flags come out the same whatever the host object held before.
#pragma once

#include "host/host_model.h"

namespace qrv {

// Set(i, false) for the 13 variable class flags, i = 0 to 12 in this order.
void clear_class_flags(IDDVariableClassFlags* flags);
// SetHandling(write, false), then SetHandling(read, false): neither write nor read.
void clear_handling_flags(IDDVariable* variable);
// Set(i, false) for the 11 method class flags, i = 0 to 10 in this order (index by reference).
void clear_method_class_flags(IDDMethodClassFlags* flags);

}  // namespace qrv

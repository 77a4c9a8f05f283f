// The resets that the variable builder runs before it sets class and handling flags, so that the
// flags come out the same whatever the host object held before.
#pragma once

#include "host/host_model.h"

namespace qrv {

// Set(i, false) for the 13 variable class flags, i = 0 to 12 in this order.
void clear_class_flags(IDDVariableClassFlags* flags);
// SetHandling(write, false), then SetHandling(read, false): neither write nor read.
void clear_handling_flags(IDDVariable* variable);

}  // namespace qrv

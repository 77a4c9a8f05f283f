// The reset that a method's attribute procedure runs before it sets the method's class flags, so
// that the flags come out the same whatever the host object held before.
#pragma once

#include "host/host_model.h"

namespace qrv {

// Set(i, false) for the 11 method class flags, i = 0 to 10 in this order (index by reference).
void clear_method_class_flags(IDDMethodClassFlags* flags);

}  // namespace qrv

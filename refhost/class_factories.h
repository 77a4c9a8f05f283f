// Class factories of the host classes, registered in the platform's class table so that the
// module's CoCreateInstance(CLSID_DD..., ...) makes refhost objects.
#pragma once

#include "platform/com.h"

namespace refhost {

// Registers one class factory per host class identifier of host/host_model.h (CLSID_DDItemRef ...
// CLSID_DDByteString). Idempotent. Objects made through a factory belong to the session whose
// request into the module is running on the calling thread, else to the newest session made on
// that thread (host_context::current()); without one CreateInstance fails with E_UNEXPECTED. Each
// creation is a host call of that class with operation "CreateInstance" (traced, subject to fault
// injection).
void register_host_classes();

}  // namespace refhost

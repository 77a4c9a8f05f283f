// Class factories of the host classes, registered in the platform's class table so that the
// module's CoCreateInstance(CLSID_DD..., ...) makes refhost objects.
#pragma once

#include <cstddef>

#include "platform/com.h"

namespace refhost {

// Registers one class factory per host class identifier of host/host_model.h (CLSID_DDItemRef ...
// CLSID_DDByteString) in the calling thread's apartment (join one first), once per thread; they
// are revoked when the thread ends. Objects made through a factory belong to the session whose
// request into the module is running on the calling thread, else to the newest session made on
// that thread (call_environment::current()); without one CreateInstance fails with E_UNEXPECTED. Each
// creation is a host call of that class with operation "CreateInstance" (traced, subject to fault
// injection).
void register_host_classes();

// Puts `factory` in the place of one host class on this thread while it lives, and the host's own
// factory back afterwards (tests stand in for a host class this way).
class host_class_override {
public:
    host_class_override(REFCLSID clsid, IClassFactory* factory);
    ~host_class_override();
    host_class_override(const host_class_override&) = delete;
    host_class_override& operator=(const host_class_override&) = delete;

private:
    std::size_t index_ = 0;
    DWORD cookie_ = 0;
};

}  // namespace refhost

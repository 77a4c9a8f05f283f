// The module's two classes with their own (empty default) interface and the host interface each
// implements, for tests that go through both.
#pragma once

#include "host/host_model.h"
#include "platform/com_ptr.h"

namespace module_test {

struct module_class {
    const char* name;
    const CLSID& clsid;
    const IID& own_interface;
    const IID& host_interface;
};

inline const module_class module_classes[] = {
    {"KernelInformation", CLSID_KernelInformation, platform::iid_of<_KernelInformation>(), platform::iid_of<IKernelInformation>()},
    {"DDDataModel", CLSID_DDDataModel, platform::iid_of<_DDDataModel>(), platform::iid_of<IDDDataModel>()},
};

}  // namespace module_test

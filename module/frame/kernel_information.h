// KernelInformation: tells the host who the device and the module are.
#pragma once

#include "platform/com_ptr.h"

namespace qrv {

platform::com_ptr<IUnknown> make_kernel_information();

}  // namespace qrv

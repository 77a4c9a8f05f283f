// DDDataModel: the host builds and computes the device's DD object model through it.
#pragma once

#include "platform/com_ptr.h"

namespace qrv {

platform::com_ptr<IUnknown> make_data_model();

}  // namespace qrv

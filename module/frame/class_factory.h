// The class factory that hands out the module's two creatable classes.
#pragma once

#include "platform/com_ptr.h"

namespace qrv {

// Makes a new object of one class, holding one reference.
using object_maker = platform::com_ptr<IUnknown> (*)();

platform::com_ptr<IClassFactory> make_class_factory(object_maker make, olestring_view source);

}  // namespace qrv

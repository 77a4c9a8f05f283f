// The bodies of the 15 methods, one per method, named after it. They are defined in the files of
// their groups: upload and download framing, unit/range/identity, and the service methods.
#pragma once

#include "module/methods/method_context.h"
#include "module/schema/method_list.h"

namespace qrv::methods {

#define QRV_DECLARE_METHOD_BODY(name) void name(const method_call& call);
QRV_METHODS(QRV_DECLARE_METHOD_BODY)
#undef QRV_DECLARE_METHOD_BODY

}  // namespace qrv::methods

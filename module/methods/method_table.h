// The device's methods by name, in registration order, with their three item procedures.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it (validity: its validity; body:
// nothing runs).
struct method_entry {
    olestring_view name;
    item_procedure<IDDMethod> attributes = nullptr;
    item_procedure<IDDMethod> validity = nullptr;
    method_body body = nullptr;
};

// Registered by InitMethods, announced in no list.
struct method_kind : item_kind_traits<method_entry, IDDMethod, host::item_kind::method, CLSID_DDMethod, announcement::none> {
    static std::span<const row> rows();
};

}  // namespace qrv

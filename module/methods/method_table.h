// The device's methods by name, in registration order, with their three item procedures.
#pragma once

#include "module/vocabulary/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it (validity: its validity; body:
// nothing runs).
struct method_entry {
    text name;
    item_procedure<IDDMethod> attributes = nullptr;
    item_procedure<IDDMethod> validity = nullptr;
    method_body body = nullptr;
};

// Registered by InitMethods, announced in no list.
template <>
struct item_table<host::item_kind::method> {
    using row = method_entry;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
using method_kind = kind_description<host::item_kind::method>;

}  // namespace qrv

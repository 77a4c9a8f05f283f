// The device's variables by name, in registration order, with their item procedures.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it (for validity: its validity).
struct variable_entry {
    olestring_view name;
    item_procedure<IDDVariable> attributes = nullptr;
    item_procedure<IDDVariable> validity = nullptr;
};

// Registered by InitVariables, announced in no list.
struct variable_kind
    : item_kind_traits<variable_entry, IDDVariable, host::item_kind::variable, CLSID_DDVariable, announcement::none> {
    static std::span<const row> rows();
};

}  // namespace qrv

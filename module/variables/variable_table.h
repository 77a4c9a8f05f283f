// The device's variables by name, in registration order, with their item procedures.
#pragma once

#include "module/vocabulary/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it (for validity: its validity).
struct variable_entry {
    text name;
    item_procedure<IDDVariable> attributes = nullptr;
    item_procedure<IDDVariable> validity = nullptr;
};

// Registered by InitVariables, announced in no list.
template <>
struct item_table<host::item_kind::variable> {
    using row = variable_entry;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
using variable_kind = kind_description<host::item_kind::variable>;

}  // namespace qrv

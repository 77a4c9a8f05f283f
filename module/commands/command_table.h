// The device's HART commands by name, in registration order, with their item procedures.
#pragma once

#include "module/vocabulary/item_kind.h"

namespace qrv {

using command_entry = attributes_only_entry<IDDHartCommand>;

// Registered by InitCommands; each reference is announced in CommandList before its object exists.
template <>
struct item_table<host::item_kind::command> {
    using row = command_entry;
    static constexpr announcement announced_in = announcement::command_list;
    static std::span<const row> rows();
};
using command_kind = kind_description<host::item_kind::command>;

}  // namespace qrv

// The device's HART commands by name, in registration order, with their item procedures.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

using command_entry = attributes_only_entry<IDDHartCommand>;

// Registered by InitCommands; each reference is announced in CommandList before its object exists.
struct command_kind
    : item_kind_traits<command_entry, IDDHartCommand, host::item_kind::command, CLSID_DDHartCommand, announcement::command_list> {
    static std::span<const row> rows();
};

}  // namespace qrv

// The device's HART commands by name, in registration order, with their item procedures.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it.
struct command_entry {
    olestring_view name;
    item_procedure<IDDHartCommand> attributes = nullptr;
};

// Registered by InitCommands; each reference is announced in CommandList before its object exists.
struct command_kind {
    using row = command_entry;
    using item = IDDHartCommand;
    static constexpr host::item_kind code = host::item_kind::command;
    static constexpr const CLSID& host_class = CLSID_DDHartCommand;
    static constexpr announcement announced_in = announcement::command_list;
    static std::span<const row> rows();
};

}  // namespace qrv

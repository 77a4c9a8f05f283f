// The device's HART commands by name, in registration order, with their item procedures.
#pragma once

#include <span>

#include "module/frame/item_procedure.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it.
struct command_entry {
    olestring_view name;
    command_procedure attributes = nullptr;
};

std::span<const command_entry> command_table();

}  // namespace qrv

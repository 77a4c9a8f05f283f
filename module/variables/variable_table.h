// The device's variables by name, in registration order, with their item procedures.
#pragma once

#include <span>

#include "module/frame/item_procedure.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it (for validity: its validity).
struct variable_entry {
    olestring_view name;
    variable_procedure attributes = nullptr;
    variable_procedure validity = nullptr;
};

std::span<const variable_entry> variable_table();

}  // namespace qrv

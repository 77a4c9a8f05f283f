// The device's methods by name, in registration order, with their three item procedures.
#pragma once

#include <span>

#include "module/frame/item_procedure.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it (validity: its validity; body:
// nothing runs).
struct method_entry {
    olestring_view name;
    method_procedure attributes = nullptr;
    method_procedure validity = nullptr;
    method_body body = nullptr;
};

std::span<const method_entry> method_table();

}  // namespace qrv

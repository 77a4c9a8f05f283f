// The device's unit and refresh relations by name, in registration order, with their item
// procedures. The unit relations are registered before the refresh relations.
#pragma once

#include <span>

#include "module/frame/item_procedure.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it.
struct unit_relation_entry {
    olestring_view name;
    unit_relation_procedure attributes = nullptr;
};
struct refresh_relation_entry {
    olestring_view name;
    refresh_relation_procedure attributes = nullptr;
};

std::span<const unit_relation_entry> unit_relation_table();
std::span<const refresh_relation_entry> refresh_relation_table();

}  // namespace qrv

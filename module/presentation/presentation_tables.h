// The device's menus, arrays and collections by name, in registration order, with their item
// procedures.
#pragma once

#include <span>

#include "module/frame/item_procedure.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it.
struct menu_entry {
    olestring_view name;
    menu_procedure attributes = nullptr;
};
struct array_entry {
    olestring_view name;
    array_procedure attributes = nullptr;
};
struct collection_entry {
    olestring_view name;
    collection_procedure attributes = nullptr;
};

std::span<const menu_entry> menu_table();
std::span<const array_entry> array_table();
std::span<const collection_entry> collection_table();

}  // namespace qrv

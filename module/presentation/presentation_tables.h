// The device's menus, arrays and collections by name, in registration order, with their item
// procedures.
#pragma once

#include "module/vocabulary/item_kind.h"

namespace qrv {

using menu_entry = attributes_only_entry<IDDMenu>;
using array_entry = attributes_only_entry<IDDArray>;
using collection_entry = attributes_only_entry<IDDItemCollection>;

// Registered by InitMenus, InitArrays and InitCollections; announced in no list.
template <>
struct item_table<host::item_kind::menu> {
    using row = menu_entry;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
using menu_kind = kind_description<host::item_kind::menu>;
template <>
struct item_table<host::item_kind::array> {
    using row = array_entry;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
using array_kind = kind_description<host::item_kind::array>;
template <>
struct item_table<host::item_kind::collection> {
    using row = collection_entry;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
using collection_kind = kind_description<host::item_kind::collection>;

}  // namespace qrv

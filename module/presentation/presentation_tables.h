// The device's menus, arrays and collections by name, in registration order, with their item
// procedures.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

using menu_entry = attributes_only_entry<IDDMenu>;
using array_entry = attributes_only_entry<IDDArray>;
using collection_entry = attributes_only_entry<IDDItemCollection>;

// Registered by InitMenus, InitArrays and InitCollections; announced in no list.
struct menu_kind : item_kind_traits<menu_entry, IDDMenu, host::item_kind::menu, CLSID_DDMenu, announcement::none> {
    static std::span<const row> rows();
};
struct array_kind : item_kind_traits<array_entry, IDDArray, host::item_kind::array, CLSID_DDArray, announcement::none> {
    static std::span<const row> rows();
};
struct collection_kind
    : item_kind_traits<collection_entry, IDDItemCollection, host::item_kind::collection, CLSID_DDItemCollection, announcement::none> {
    static std::span<const row> rows();
};

}  // namespace qrv

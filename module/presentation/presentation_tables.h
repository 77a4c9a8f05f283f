// The device's menus, arrays and collections by name, in registration order, with their item
// procedures.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it.
struct menu_entry {
    olestring_view name;
    item_procedure<IDDMenu> attributes = nullptr;
};
struct array_entry {
    olestring_view name;
    item_procedure<IDDArray> attributes = nullptr;
};
struct collection_entry {
    olestring_view name;
    item_procedure<IDDItemCollection> attributes = nullptr;
};

// Registered by InitMenus, InitArrays and InitCollections; announced in no list.
struct menu_kind {
    using row = menu_entry;
    using item = IDDMenu;
    static constexpr host::item_kind code = host::item_kind::menu;
    static constexpr const CLSID& host_class = CLSID_DDMenu;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
struct array_kind {
    using row = array_entry;
    using item = IDDArray;
    static constexpr host::item_kind code = host::item_kind::array;
    static constexpr const CLSID& host_class = CLSID_DDArray;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};
struct collection_kind {
    using row = collection_entry;
    using item = IDDItemCollection;
    static constexpr host::item_kind code = host::item_kind::collection;
    static constexpr const CLSID& host_class = CLSID_DDItemCollection;
    static constexpr announcement announced_in = announcement::none;
    static std::span<const row> rows();
};

}  // namespace qrv

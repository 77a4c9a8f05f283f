// What the frame knows of an item kind: each kind's table header describes it once (rows, host
// item interface and class, kind code, the list its references are announced in), and the
// dispatch, the interface forwarding and the registration are written once over that.
#pragma once

#include <concepts>
#include <span>

#include "host/contract_codes.h"
#include "host/host_model.h"
#include "module/frame/item_procedure.h"

namespace qrv {

// The host list a kind's references are announced in, and with it the order of the host calls
// that register one item.
enum class announcement {
    // new item object, new reference, Init, SetRef, registry Add
    none,
    // new reference, Init, CommandList.Add, new item object, SetRef, registry Add
    command_list,
    // new item object, new reference, Init, RelationList.Add, SetRef, registry Add
    relation_list,
};

// A kind description:
//   struct menu_kind {
//       using row = menu_entry;            // one row per item: its name and item procedures
//       using item = IDDMenu;              // the host's item interface
//       static constexpr host::item_kind code = host::item_kind::menu;
//       static constexpr const CLSID& host_class = CLSID_DDMenu;
//       static constexpr announcement announced_in = announcement::none;
//       static std::span<const row> rows();  // in registration order, defined with the rows
//   };
// and written with item_kind_traits as
//   struct menu_kind : item_kind_traits<menu_entry, IDDMenu, host::item_kind::menu, CLSID_DDMenu, announcement::none> {
//       static std::span<const row> rows();
//   };
// Every row has `name` and an `attributes` procedure; dispatch and registration read no other
// field, so a row's other fields are the kind's own business.
template <class Row, class Item, host::item_kind Code, const CLSID& HostClass, announcement Announced>
struct item_kind_traits {
    using row = Row;
    using item = Item;
    static constexpr host::item_kind code = Code;
    static constexpr const CLSID& host_class = HostClass;
    static constexpr announcement announced_in = Announced;
};

// The row of a kind whose items have only an attribute procedure. A procedure still null leaves
// the object as the host holds it.
template <class Item>
struct attributes_only_entry {
    olestring_view name;
    item_procedure<Item> attributes = nullptr;
};

template <class Kind>
concept item_kind_description = requires(const typename Kind::row& row) {
    typename Kind::item;
    { row.name } -> std::convertible_to<olestring_view>;
    { row.attributes } -> std::convertible_to<item_procedure<typename Kind::item>>;
    { Kind::code } -> std::convertible_to<host::item_kind>;
    { Kind::host_class } -> std::convertible_to<const CLSID&>;
    { Kind::announced_in } -> std::convertible_to<announcement>;
    { Kind::rows() } -> std::same_as<std::span<const typename Kind::row>>;
};

}  // namespace qrv

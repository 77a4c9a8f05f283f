// What the module knows of an item kind: the host's side (item interface, class, kind code, Init
// call and compute operation, from host/item_kinds.h) and the module's own table of the kind's
// items. Dispatch, interface forwarding and registration are written once over these.
#pragma once

#include <concepts>
#include <span>

#include "host/item_kinds.h"
#include "module/util/static_text.h"
#include "module/vocabulary/call_context.h"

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

// The module's table of one kind, defined by the kind's folder:
//   template <>
//   struct item_table<host::item_kind::menu> {
//       using row = menu_entry;        // one row per item: its name and item procedures
//       static constexpr announcement announced_in = announcement::none;
//       static std::span<const row> rows();  // in registration order, defined with the rows
//   };
// Every row has `name` and an `attributes` procedure; dispatch and registration read no other
// field, so a row's other fields are the kind's own business.
template <host::item_kind Code>
struct item_table;

// A kind as the frame sees it: the host's traits and the module's table.
template <host::item_kind Code>
struct kind_description : host::kind_traits<Code>, item_table<Code> {};

// The row of a kind whose items have only an attribute procedure. A procedure still null leaves
// the object as the host holds it.
template <class Item>
struct attributes_only_entry {
    text name;
    item_procedure<Item> attributes = nullptr;
};

// The attribute procedure of an item described by a constant definition: Fill(context, obj,
// Definition). One per kind whose items are rows of data (commands, menus, relations).
template <auto Fill, const auto& Definition, class Item>
void fill_from_definition(const call_context& context, Item* obj) {
    Fill(context, obj, Definition);
}

template <class Kind>
concept item_kind_description = requires(const typename Kind::row& row) {
    typename Kind::item;
    { row.name } -> std::convertible_to<text>;
    { row.attributes } -> std::convertible_to<item_procedure<typename Kind::item>>;
    { Kind::kind } -> std::convertible_to<host::item_kind>;
    { Kind::host_class } -> std::convertible_to<const CLSID&>;
    { Kind::announced_in } -> std::convertible_to<announcement>;
    { Kind::rows() } -> std::same_as<std::span<const typename Kind::row>>;
};

}  // namespace qrv

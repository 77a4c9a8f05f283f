// A menu as data: its label and its entries in order, each naming the variable, menu or method it
// shows (or a collection member whose reference it takes), qualifier 1 where marked, and the
// condition under which it is present. One procedure (fill_menu) turns a definition into the
// host's DDMenu.
#pragma once

#include <cstddef>

#include "module/vocabulary/call_context.h"
#include "module/util/fixed_list.h"
#include "module/schema/item_names.h"
#include "module/vocabulary/conditions.h"

namespace qrv {

// A test of current values that decides whether an entry is present; read anew on every compute.
using presence = condition (*)(const call_context& context);

struct menu_item {
    text name{nullptr};  // the item's name, or the member's name in `collection`
    host::item_kind kind = host::item_kind::variable;
    collection_name collection{text{nullptr}};
    bool qualified = false;  // SetQualifier with host::menu_qualifier::unidentified_1 and true
    presence when = nullptr;
    // Present exactly when the entry before it is: one test governs both.
    bool same_test_as_previous = false;

    constexpr menu_item q1() const noexcept {
        menu_item copy = *this;
        copy.qualified = true;
        return copy;
    }
    constexpr menu_item only_when(presence test) const noexcept {
        menu_item copy = *this;
        copy.when = test;
        return copy;
    }
    constexpr menu_item under_the_same_test() const noexcept {
        menu_item copy = *this;
        copy.same_test_as_previous = true;
        return copy;
    }
};

template <host::item_kind Kind>
constexpr menu_item entry(item_name<Kind> item) noexcept {
    return {.name = item.name, .kind = Kind};
}
// The entry shows whatever the collection's member refers to, looked up on every compute.
constexpr menu_item member(collection_name collection, text member_name) noexcept {
    return {.name = member_name, .collection = collection};
}

// The most entries of one menu (upload_variables).
inline constexpr std::size_t max_menu_items = 42;

struct menu_definition {
    text label;
    fixed_list<menu_item, max_menu_items> entries{};
};

// Label, a new entry list, then each present entry: a new entry and reference, SetItemRef, the
// qualifier, and Add with 0 and 0 on the list that Items answers.
void fill_menu(const call_context& context, IDDMenu* menu, const menu_definition& definition);

}  // namespace qrv

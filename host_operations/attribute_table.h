// The attributes of each host class, listed once: their JSON keys, their labels in the readable
// form, when they are shown and how both forms get them from the computed item.
#pragma once

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host_operations/json_values.h"
#include "host_operations/presenter.h"
#include "host_operations/text_table.h"

namespace host_operations {

// A command with the types of the variables its data items name, which its layout needs.
struct typed_command {
    const refhost::DDHartCommand& command;
    const type_lookup& types;
};

// The readable form of one item as it is written: labelled rows, then blocks below them.
class readable_form {
public:
    readable_form(presenter& view, std::ostream& out) : view_(view), out_(out), rows_("  ") {}

    presenter& view() const noexcept { return view_; }
    // A row under `label`, which shows blank under the row of the same label before it (the
    // entries of one list). Rows come before blocks.
    void add(const std::string& label, std::vector<std::string> cells);
    // The stream for a block below the rows; the rows are printed first, once.
    std::ostream& below();
    // The rows, or the note that the module set nothing when there are none, unless printed.
    void close();

private:
    presenter& view_;
    std::ostream& out_;
    text_table rows_;
    std::string last_label_;
    bool printed_ = false;
};

// One attribute of a host class. Both forms show it only where `shown` holds.
template <class Item>
struct attribute_row {
    const char* key = nullptr;                 // JSON key; null where the readable form alone shows it
    const char* label = nullptr;               // readable label; null where the JSON alone carries it
    bool (*shown)(const Item&) = nullptr;      // null: always
    json (*json_value)(const Item&) = nullptr;  // a discarded value leaves the key out
    void (*text)(readable_form&, const char* label, const Item&) = nullptr;  // adds its rows or blocks
    // The row's place in the readable form, where that order differs from the table's (JSON's).
    int text_place = 0;
};

template <class Item>
using attribute_table = std::span<const attribute_row<Item>>;

attribute_table<computed_variable> variable_attributes();
attribute_table<typed_command> command_attributes();
attribute_table<refhost::DDMenu> menu_attributes();
attribute_table<computed_method> method_attributes();
attribute_table<refhost::DDUnitRelation> unit_relation_attributes();
attribute_table<refhost::DDRefreshRelation> refresh_relation_attributes();
attribute_table<refhost::DDArray> array_attributes();
attribute_table<refhost::DDItemCollection> collection_attributes();

template <class Item>
bool attribute_shown(const attribute_row<Item>& row, const Item& item) {
    return !row.shown || row.shown(item);
}

// The item's attributes added to `object` (its name and kind), in the table's order.
template <class Item>
json attributes_json(json object, attribute_table<Item> table, const Item& item) {
    for (const attribute_row<Item>& row : table) {
        if (!row.key || !attribute_shown(row, item)) continue;
        json value = row.json_value(item);
        if (!value.is_discarded()) object[row.key] = std::move(value);
    }
    return object;
}

// The item's attributes written readable, in the readable form's order.
template <class Item>
void attributes_text(readable_form& form, attribute_table<Item> table, const Item& item) {
    std::vector<const attribute_row<Item>*> shown;
    for (const attribute_row<Item>& row : table)
        if (row.label && attribute_shown(row, item)) shown.push_back(&row);
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) { return a->text_place < b->text_place; });
    for (const attribute_row<Item>* row : shown) row->text(form, row->label, item);
    form.close();
}

}  // namespace host_operations

// Arrays and collections as data: each element or member names the item it refers to, and one
// procedure per kind fills the host's object from the rows.
#pragma once

#include <initializer_list>
#include <optional>

#include "module/vocabulary/call_context.h"
#include "module/schema/item_names.h"

namespace qrv {

// What an element or member refers to: a variable or a collection.
struct referenced_item {
    text name;
    host::item_kind kind;
    constexpr referenced_item(variable_name variable) noexcept : name(variable.name), kind(host::item_kind::variable) {}
    constexpr referenced_item(collection_name collection) noexcept
        : name(collection.name), kind(host::item_kind::collection) {}
};

struct array_element {
    LONG index;
    referenced_item item;
    text description = text_of<"">();
};

struct collection_member {
    text name;
    referenced_item item;
    text description = text_of<"">();
};

// Help first, then label (where the array has them), a new element list, then the elements.
void fill_array(IDDArray* obj, std::optional<text> label, std::optional<text> help,
                std::initializer_list<array_element> elements);
// Label, then help (where the collection has them), a new member list, then the members.
void fill_collection(IDDItemCollection* obj, std::optional<text> label, std::optional<text> help,
                     std::initializer_list<collection_member> members);

}  // namespace qrv

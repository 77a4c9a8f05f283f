// Human-readable descriptions of items, as `show` prints one and `dump` prints all.
#pragma once

#include <ostream>
#include <string>

#include "refhost/hart_layout.h"
#include "host_operations/presenter.h"

namespace host_operations {

// Computes the item on fresh objects and prints every attribute the module set, readable:
// texts in the presenter's language, types, limits with units, enumerations, handling,
// validity, actions, command layouts, menu entries, relation members.
void describe_item(presenter& view, LONG kind, const std::string& name, std::ostream& out);

// The byte map of a request or reply as a protocol engineer reads it: a heading line with the
// message's size, then one line per data item with its byte or bytes ("-" for an item that takes
// none), width, variable (or "constant N", "(no reference)"), type, mask with its bits, the
// qualifiers, and why no value can travel there when that is so. `list_set` false: the module
// installed no list.
void print_byte_map(const char* message, bool list_set, const hart::command_data::layout& wire, const std::string& indent,
                    std::ostream& out);

}  // namespace host_operations

// The byte map of a HART message as a protocol engineer reads it.
#pragma once

#include <ostream>
#include <string>

#include "hart/command_data.h"

namespace host_operations {

// The byte map of a request or reply as a protocol engineer reads it: a heading line with the
// message's size, then one line per data item with its byte or bytes ("-" for an item that takes
// none), width, variable (or "constant N", "(no reference)"), type, mask with its bits, the
// qualifiers, and why no value can travel there when that is so. `list_set` false: the module
// installed no list.
void print_byte_map(const char* message, bool list_set, const hart::command_data::layout& wire, const std::string& indent,
                    std::ostream& out);

}  // namespace host_operations

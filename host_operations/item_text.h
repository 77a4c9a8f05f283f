// Human-readable descriptions of items, as `show` prints one and `dump` prints all.
#pragma once

#include <ostream>
#include <string>

#include "host_operations/presenter.h"

namespace host_operations {

// Computes the item on fresh objects and prints every attribute the module set, readable:
// texts in the presenter's language, types, limits with units, enumerations, handling,
// validity, actions, command layouts, menu entries, relation members.
void describe_item(presenter& view, LONG kind, const std::string& name, std::ostream& out);


}  // namespace host_operations

// Human-readable descriptions of items, as `show` prints one and `dump` prints all.
#pragma once

#include <ostream>
#include <string>

#include "tools/qrv410/presenter.h"

namespace qrv410 {

// Computes the item on fresh objects and prints every attribute the module set, readable:
// texts in the presenter's language, types, limits with units, enumerations, handling,
// validity, actions, command layouts, menu entries, relation members.
void describe_item(presenter& view, LONG kind, const std::string& name, std::ostream& out);

}  // namespace qrv410

// Enumeration entries as data: the rows that enumerated and bit-enumerated variables add.
#pragma once

#include <span>

#include "module/util/static_text.h"

namespace qrv {

// One entry of an enumerated variable: its value, its description and its help (the empty text
// where the entry has none).
struct enum_entry {
    LONG value;
    text description;
    text help = text_of<"">();
};

// An enumeration whose entries never depend on the model: the largest-value attribute and the
// entries in the order they are added.
struct enumeration {
    LONG largest_value;
    std::span<const enum_entry> entries;
};

}  // namespace qrv

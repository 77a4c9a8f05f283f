// Byte counts of HART command data on the wire, from the type descriptions of the variables the
// data items refer to. Pure functions.
#pragma once

#include <optional>
#include <span>

#include "host/contract_codes.h"
#include "platform/com.h"

namespace refhost::hart_layout {

// Bytes a value takes: FLOAT 4; INTEGER, UNSIGNED_INTEGER, ENUMERATED, BIT_ENUMERATED and INDEX
// their size; ASCII its size (characters); PACKED_ASCII size * 3 / 4 (four characters in three
// bytes); DATE 3. Nothing for a type code without a wire form (any code the module gave, named
// by host::type_code or not).
std::optional<int> value_byte_count(LONG type_code, int size) noexcept;

// One data item of a request or reply as the layout needs it.
struct data_item {
    bool constant = false;             // a constant takes one byte
    bool has_reference = false;        // a reference item without a reference takes no byte
    std::optional<LONG> type_code;     // of the referenced variable (host::type_code); none when it has no type
    int size = 0;                      // of the referenced variable
    LONG mask = 0;                     // non-zero: the bits of a byte shared with neighbours
};

// Bytes of a request or reply. Consecutive masked items share one byte as long as their masks do
// not overlap; an item with an overlapping mask starts the next byte. A referenced variable
// without a type (or without a wire form) counts 0 bytes.
int byte_count(std::span<const data_item> items) noexcept;

}  // namespace refhost::hart_layout

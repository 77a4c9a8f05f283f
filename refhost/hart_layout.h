// Byte counts of HART command data on the wire, from the type descriptions of the variables the
// data items refer to. Pure functions.
#pragma once

#include <optional>
#include <span>

#include "platform/com.h"

namespace refhost::hart_layout {

// Type codes of variable type descriptions.
inline constexpr LONG type_float = 0;
inline constexpr LONG type_integer = 2;
inline constexpr LONG type_unsigned_integer = 3;
inline constexpr LONG type_enumerated = 4;
inline constexpr LONG type_bit_enumerated = 5;
inline constexpr LONG type_index = 6;
inline constexpr LONG type_ascii = 7;
inline constexpr LONG type_packed_ascii = 8;
inline constexpr LONG type_date = 11;

// Bytes a value takes: FLOAT 4; INTEGER, UNSIGNED_INTEGER, ENUMERATED, BIT_ENUMERATED and INDEX
// their size; ASCII its size (characters); PACKED_ASCII size * 3 / 4 (four characters in three
// bytes); DATE 3. Nothing for a type code without a wire form.
std::optional<int> value_byte_count(LONG type_code, int size) noexcept;

// One data item of a request or reply as the layout needs it.
struct data_item {
    bool constant = false;             // a constant takes one byte
    bool has_reference = false;        // a reference item without a reference takes no byte
    std::optional<LONG> type_code;     // of the referenced variable; none when it has no type
    int size = 0;                      // of the referenced variable
    LONG mask = 0;                     // non-zero: the bits of a byte shared with neighbours
};

// Bytes of a request or reply. Consecutive masked items share one byte as long as their masks do
// not overlap; an item with an overlapping mask starts the next byte. A referenced variable
// without a type (or without a wire form) counts 0 bytes.
int byte_count(std::span<const data_item> items) noexcept;

}  // namespace refhost::hart_layout

// HART command data on the wire: the layout of a request or reply (one field per data item, placed
// by the types of the variables the items refer to), its byte count, and the codec that lays values
// out into bytes and reads a reply's bytes back into values. Pure functions over byte spans; the
// host's adapters (refhost/hart_layout.h) make data items from the host's objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract_codes.h"
#include "platform/com.h"
#include "platform/variant.h"

namespace hart::command_data {

// Bytes a value takes: FLOAT 4; INTEGER, UNSIGNED_INTEGER, ENUMERATED, BIT_ENUMERATED and INDEX
// their size; ASCII its size (characters); PACKED_ASCII size * 3 / 4 (four characters in three
// bytes); DATE 3. Nothing for a type code without a wire form (any code the module gave, named
// by host::type_code or not).
std::optional<int> value_byte_count(LONG type_code, int size) noexcept;

// Type code and size of a variable's type description; no code when the variable has no type
// description or its code was never set.
struct variable_type {
    std::optional<LONG> code;
    int size = 0;
};
// The type of a variable by name (no code for a name that is no variable).
using type_lookup = std::function<variable_type(std::string_view name)>;

// One data item of a request or reply as the layout needs it.
struct data_item {
    bool constant = false;                // a constant takes one byte
    std::optional<LONG> constant_value;   // of a constant, when it is a whole number
    bool has_reference = false;           // a reference item without a reference takes no byte
    std::string name;                     // of the referenced variable
    std::optional<LONG> type_code;        // of the referenced variable (host::type_code); none when it has no type
    int size = 0;                         // of the referenced variable
    LONG mask = 0;                        // non-zero: the bits of a byte shared with neighbours
    bool info = false;                    // travels with the message without standing for its variable's value
    bool index = false;                   // selects the array elements that other items refer to
};

enum class field_kind {
    constant,      // one byte holding the constant
    value,         // the value of the referenced variable
    no_reference,  // a reference item whose reference failed: zero width, not encodable
};

// Where one data item stands in the message. Every data item has a field, in list order.
struct field {
    field_kind kind = field_kind::value;
    std::string name;                     // the variable of a value field
    int offset = 0;                       // first byte; for a zero-width field the byte it would start
    int width = 0;                        // bytes; a masked field 1, the byte it shares with its neighbours
    LONG mask = 0;                        // 0: whole bytes of its own
    std::optional<LONG> type_code;
    int size = 0;
    std::optional<LONG> constant_value;
    bool info = false;
    bool index = false;
    // Why no value can be laid into or read from this field (no reference, no type, a type without
    // wire form, a mask beyond one byte, ...); empty when the field is usable.
    std::string unusable;
};

struct layout {
    std::vector<field> fields;
    int byte_count = 0;
};

// Consecutive masked items share one byte as long as their masks do not overlap; an item with an
// overlapping mask, or after a constant or an unmasked value, starts the next byte. Items without
// a reference take no byte and do not break a shared byte. A referenced variable without a type
// (or without a wire form) takes no byte.
layout make_layout(std::span<const data_item> items);

// Bytes of a request or reply: make_layout(items).byte_count.
int byte_count(std::span<const data_item> items);

// A layout that cannot carry values, a value that does not fit its field, or a reply that does not
// match the layout. The message names the item and its bytes.
class wire_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The current value of a variable by name; null when there is none.
using value_lookup = std::function<const platform::variant*(std::string_view name)>;

// The bytes of a message from the values of its variables, by the HART rules:
// - INTEGER (two's complement), UNSIGNED_INTEGER, ENUMERATED, BIT_ENUMERATED, INDEX: big-endian in
//   their size (1 to 4 bytes); the value must fit the size;
// - FLOAT: IEEE 754 single precision, big-endian (NaN and infinities pass; a finite value beyond
//   the single range does not);
// - DATE: held as the number day << 16 | month << 8 | (year - 1900), as the data set and the tool
//   hold it; its three bytes big-endian, so day, month, year - 1900;
// - PACKED_ASCII: text of at most `size` characters from 0x20 to 0x5F (lower case letters are
//   upper-cased), padded with blanks, six bits per character, four characters in three bytes;
// - ASCII: text of at most `size` ISO 8859-1 characters, one byte each, padded with blanks;
// - masked items: an integer shifted into the mask's bits of their shared byte (bits no mask
//   names stay 0); the value must fit the mask;
// - constants: one byte.
// Numbers come as I2, I4, UI1 or R4/R8 (a whole number for the integer types), texts as BSTR.
// Throws wire_error for an unusable field, a missing or empty value, a value of the wrong kind
// and a value that does not fit.
std::vector<std::uint8_t> encode(const layout& wire, const value_lookup& values);

// The value one field of a reply carried.
struct item_value {
    std::size_t field = 0;  // index into layout::fields
    std::string name;
    platform::variant value;
};

// The values of a reply, one per value field in wire order (constants are checked, not returned).
// Integers and dates come back as I2 when they fit in 16 bits and as I4 otherwise (the data set's
// rule), FLOAT as R4, texts as BSTR with their padding blanks. Throws wire_error when the layout
// has an unusable field, the reply is shorter or longer than the layout, a constant differs, or a
// value cannot be held (an unsigned 4-byte number beyond 2^31 - 1). Nothing is read beyond `bytes`.
std::vector<item_value> decode(const layout& wire, std::span<const std::uint8_t> bytes);

}  // namespace hart::command_data

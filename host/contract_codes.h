// The numeric codes of the host contract, named once for the module, the reference host and the
// tool: item kinds, variable type codes, handling flags, command operations, data-item kinds and
// response-code types. The values are the host's; the enums only name them.
#pragma once

#include "platform/com.h"

namespace host {

// The kind code an item reference carries. 3 and 7 exist in the host but this device uses neither.
enum class item_kind : LONG {
    variable = 0,
    command = 1,
    menu = 2,
    method = 4,
    refresh_relation = 5,
    unit_relation = 6,
    array = 8,
    collection = 9,
};

// The type code of a variable's type description.
enum class type_code : LONG {
    float_ = 0,
    integer = 2,
    unsigned_integer = 3,
    enumerated = 4,
    bit_enumerated = 5,
    index = 6,
    ascii = 7,
    packed_ascii = 8,
    date = 11,
};

// The index argument of DDVariable.SetHandling.
enum class handling : LONG {
    write = 0,
    read = 1,
};

// The operation of a HART command.
enum class command_operation : LONG {
    read = 0,
    write = 1,
    command = 2,
};

// The kind of a request or reply data item.
enum class data_item_kind : LONG {
    constant = 0,
    reference = 1,
};

// The type of a command's response code.
enum class response_type : LONG {
    success = 0,
    misc_warning = 1,
    data_entry_warning = 2,
    data_entry_error = 3,
    mode_error = 4,
    misc_error = 6,
};

// The number of class flags of a variable (indices 0 to 12) and of a method (0 to 10).
inline constexpr LONG variable_class_flag_count = 13;
inline constexpr LONG method_class_flag_count = 11;

// The code as the host's LONG argument.
template <class Code>
constexpr LONG code_of(Code code) noexcept {
    return static_cast<LONG>(code);
}

}  // namespace host

// The numeric codes of the host contract, named once for the module, the reference host and the
// tool: item kinds, variable type codes, class flags, handling flags, bit-entry status and output
// classes, command operations, data-item kinds, response-code types and menu qualifiers. The
// values are the host's; the enums only name them. Where the device's use does not tell what a
// code means to the host, its name says so (`unidentified_N`) and its comment says who uses it.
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

// The index of a variable's class flag (DDVariableClassFlags.Set). 7 to 10 and 12 are the DD
// classes of those names; the device's use does not identify the class of 0, 2 and 4, and sets
// none of 1, 3, 5, 6 and 11.
enum class variable_class : LONG {
    unidentified_0 = 0,  // unit only
    unidentified_2 = 2,  // percent_range and input_transfer_function
    unidentified_4 = 4,  // output_current only
    hart = 7,            // protocol and identity variables
    device = 8,          // configuration variables of the device
    dynamic = 9,         // values that change while the device runs
    diagnostic = 10,     // response_code and the status bytes
    local = 12,          // variables that live only in the host
};

// The index of a method's class flag (DDMethodClassFlags.Set). Every method of the device that
// sets one sets 8; what it means is the host's.
enum class method_class : LONG {
    unidentified_8 = 8,
};

// The index of a status-class flag of a bit-enumeration entry (DDStatusClass.Set). What each means
// is the host's; the comments name the bits of the device that carry them.
enum class status_class : LONG {
    unidentified_0 = 0,    // every bit of comm_status and xmtr_specific_status_0
    unidentified_5 = 5,    // device_status 32 (cold start) and 64 (configuration changed)
    unidentified_9 = 9,    // every bit of comm_status
    unidentified_13 = 13,  // device_status 16 (more status) and 128 (malfunction)
    unidentified_15 = 15,  // device_status 64 (configuration changed)
};

// The kind of an output class of a bit-enumeration entry (DDOutputClass.SetKind), named by the
// outputs that the device's bits carrying it are about.
enum class output_class_kind : LONG {
    process_variable = 0,  // device_status 1 and 2: the primary and a non-primary variable out of limits
    analog_output = 2,     // device_status 4 and 8: analog output 1 saturated or fixed
};

// The two flags of an output class (DDOutputClass.Set), named by the device_status bits that set
// them: 0 for analog output 1 in fixed mode, 1 for an output outside its limits.
enum class output_class_flag : LONG {
    fixed = 0,
    out_of_limits = 1,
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

// The qualifier of a menu entry (DDMenuItem.SetQualifier). The device sets only 1, on some entries
// of its menus; what it means is the host's.
enum class menu_qualifier : LONG {
    unidentified_1 = 1,
};

// Why a framing method stopped a transfer: the value it leaves in __XDL__abort_process, which the
// host reads (0: it did not stop it).
enum class abort_reason : SHORT {
    device_locked = 2,
    not_online = 4,
    wrong_device = 5,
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

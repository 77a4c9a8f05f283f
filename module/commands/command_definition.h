// A HART command as data: operation, the data items of request and reply in wire order,
// and its response codes. One procedure (fill_command) turns a definition into the host's
// DDHartCommand, so the 24 commands are rows that read like their layout tables.
#pragma once

#include <cstddef>

#include "module/vocabulary/call_context.h"
#include "module/util/fixed_list.h"
#include "module/schema/item_names.h"
#include "module/vocabulary/reference_expressions.h"

namespace qrv {

// One data item of a request or reply.
struct data_item {
    enum class form : unsigned char {
        constant,         // a number standing at its place in the message
        variable,         // a variable named directly
        element_member,   // a member of an array element with a constant index
        selected_element  // the element of an array that a variable's current value selects
    };
    form shape = form::constant;
    SHORT constant = 0;
    text variable{nullptr};
    array_name array{text{nullptr}};
    element_index element{SHORT{0}};
    text member{nullptr};
    source_position position{text{nullptr}, 0, 0};
    LONG mask = 0;
    bool info = false;   // travels with the message without standing for a value of its variable
    bool index = false;  // selects the elements that other items of the transaction refer to

    constexpr data_item with_info() const noexcept {
        data_item copy = *this;
        copy.info = true;
        return copy;
    }
    constexpr data_item with_index() const noexcept {
        data_item copy = *this;
        copy.index = true;
        return copy;
    }
};

// The forms of data items, as the layout tables name them.
constexpr data_item constant(SHORT value) noexcept { return {.shape = data_item::form::constant, .constant = value}; }
constexpr data_item item(variable_name variable, LONG mask = 0) noexcept {
    return {.shape = data_item::form::variable, .variable = variable.name, .mask = mask};
}
constexpr data_item member_of_element(array_name array, SHORT element, text member, source_position position) noexcept {
    return {.shape = data_item::form::element_member,
            .array = array,
            .element = element_index{element},
            .member = member,
            .position = position};
}
// Element 1 of dynamic_variables is the primary variable, element 2 the secondary.
constexpr data_item pv_member(text member, source_position position) noexcept {
    return member_of_element(array::dynamic_variables, 1, member, position);
}
constexpr data_item sv_member(text member, source_position position) noexcept {
    return member_of_element(array::dynamic_variables, 2, member, position);
}
constexpr data_item element_selected_by(array_name array, variable_name index, source_position position) noexcept {
    return {.shape = data_item::form::selected_element, .array = array, .element = element_index{index}, .position = position};
}

// A response code the device may answer with; the help is always empty.
struct response_code {
    SHORT code = 0;
    host::response_type type = host::response_type::success;
    text description{nullptr};
};

// The most items a request or reply of this device has after the two status items, and the most
// response codes of one command.
inline constexpr std::size_t max_data_items = 11;
inline constexpr std::size_t max_response_codes = 9;

// What a command is beyond its name and number (which the item list holds).
struct command_definition {
    host::command_operation operation = host::command_operation::read;
    fixed_list<data_item, max_data_items> request{};
    // The reply after response_code and device_status, with which every reply begins.
    fixed_list<data_item, max_data_items> reply{};
    // In ascending order of code.
    fixed_list<response_code, max_response_codes> response_codes{};
};

// Fills the host's command: the number of its name and the operation, one transaction 0 with its request and reply
// lists (items added from the last to the first, each in front, so the lists end in wire order),
// then a new response-code list.
void fill_command(const call_context& context, IDDHartCommand* command, const command_name& name,
                  const command_definition& definition);

}  // namespace qrv

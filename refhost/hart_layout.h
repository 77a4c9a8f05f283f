// The host's side of HART command data: the data items and variable types that the command layout
// (hart/command_data.h) needs, read from the host's objects, and the data set as the values a
// request is laid out from.
#pragma once

#include <cstdint>
#include <vector>

#include "hart/command_data.h"

namespace refhost {
class DDDataItemList;
class DDVariable;
class data_set;
}  // namespace refhost

namespace refhost::hart_layout {

// Type code and size of a variable's type description.
hart::command_data::variable_type type_of(const DDVariable& variable);
// The layout of a data-item list as the module filled it, with each referenced variable's type
// from `types`. A null list has no fields.
hart::command_data::layout make_layout(const DDDataItemList* list, const hart::command_data::type_lookup& types);
// The bytes of a message from the data set's values (hart::command_data::encode).
std::vector<std::uint8_t> encode(const hart::command_data::layout& wire, const data_set& values);

}  // namespace refhost::hart_layout

// The 24 HART commands of the device, in registration order: each a definition that reads like
// its layout table (request and reply items in wire order; every reply begins with
// response_code and device_status, which the procedure adds), filled by fill_command.
#include "module/commands/command_table.h"

#include "module/commands/command_definition.h"
#include "module/commands/response_codes.h"

namespace qrv {
namespace {

using namespace text_literals;
using namespace response;
using enum host::command_operation;

// Where the expressions through arrays stand in the device description's sources.
constexpr source_position universal(int line, int column) { return {R"(00\\02\\0501\\UNIV5)"_t, line, column}; }
// The literal is raw, so both backslashes of each pair belong to the text; an ordinary literal
// would need four for each pair.
constexpr source_position common_practice(int line, int column) { return {R"(00\\03\\0701\\COMMON7)"_t, line, column}; }
constexpr source_position device_import(int line, int column) { return {"9e/d4/0202/QRV410_import_0202"_t, line, column}; }
constexpr source_position device_commands(int line, int column) { return {"9e/d4/0202/QRV410_Commands_0202"_t, line, column}; }

// The device parameter and its unit that variable_array_index selects (commands 144 and 145).
constexpr data_item selected_unit(source_position position) {
    // The index is a variable, not a number, so the element is not fixed in the definition: while
    // variable_array_index holds 3, the item refers to element 3 of variable_array_unit.
    return element_selected_by(array::variable_array_unit, var::variable_array_index, position);
}
// Uses the same index variable as selected_unit but the array of values, which keeps a value and
// its unit on the same element. Changing the index variable in one of the two would pair a value
// with a foreign unit.
constexpr data_item selected_parameter(source_position position) {
    return element_selected_by(array::variable_array_val, var::variable_array_index, position);
}

// The reply of commands 0 and 11 after the status bytes; hardware_revision and
// physical_signaling_code share one byte.
constexpr fixed_list<data_item, max_data_items> unique_identifier_reply{
    constant(254),
    item(var::manufacturer_id),
    item(var::device_type),
    item(var::request_preambles),
    item(var::universal_revision),
    item(var::transmitter_revision),
    item(var::software_revision),
    item(var::hardware_revision, 248),
    item(var::physical_signaling_code, 7),
    item(var::device_flags),
    item(var::device_id),
};

namespace definition {

// The shared reply has 11 items and so fills max_data_items exactly; one more needs a larger
// limit. Its masks split one byte without overlap: 248 takes the upper five bits, 7 the lower
// three, and together they make 255.
constexpr command_definition read_unique_identifier{
    .operation = read,
    .reply = unique_identifier_reply,
    .response_codes = {no_specific_error, device_specific_error, access_restricted},
};

// Without a .request the list stays empty, as for the other plain reads. Both members belong to
// element 1 of dynamic_variables, and each item has its own position because the two expressions
// stand at different columns of the same source line.
constexpr command_definition read_pv{
    .operation = read,
    .reply = {pv_member("DIGITAL_UNITS"_t, universal(668, 94)), pv_member("DIGITAL_VALUE"_t, universal(668, 132))},
    .response_codes = {no_specific_error, device_specific_error, update_fail, access_restricted},
};

// Same shape and same response codes as read_pv; only the two members and their positions differ.
constexpr command_definition read_pv_current_and_percent_range{
    .operation = read,
    .reply = {pv_member("ANALOG_VALUE"_t, universal(694, 94)), pv_member("PERCENT_RANGE"_t, universal(694, 131))},
    .response_codes = {no_specific_error, device_specific_error, update_fail, access_restricted},
};

// The first three items come from element 1 of dynamic_variables, the last two from element 2,
// whose members have names of their own (RJ_UNIT, RJ_VALUE). The current comes before the unit and
// value, and this order is the wire order.
constexpr command_definition read_dynamic_variables_and_pv_current{
    .operation = read,
    .reply = {pv_member("ANALOG_VALUE"_t, device_import(122, 64)),
              pv_member("DIGITAL_UNITS"_t, device_import(123, 64)),
              pv_member("DIGITAL_VALUE"_t, device_import(124, 64)),
              sv_member("RJ_UNIT"_t, device_import(125, 64)),
              sv_member("RJ_VALUE"_t, device_import(126, 64))},
    .response_codes = {no_specific_error, device_specific_error, update_fail, access_restricted},
};

// As in the other writes, the reply repeats the items of the request. Here the value is a choice,
// not a quantity, so invalid_selection is listed instead of value_too_high and value_too_low.
constexpr command_definition write_polling_address{
    .operation = write,
    .request = {item(var::polling_address)},
    .reply = {item(var::polling_address)},
    .response_codes = {no_specific_error, invalid_selection, too_few_data_bytes, device_specific_error, in_write_protect_mode,
                       access_restricted},
};

// Shares its reply with read_unique_identifier, so a change to that list alters both commands. The
// tag in the request is why too_few_data_bytes is added: the commands with request items list it,
// those without do not.
constexpr command_definition read_unique_identifier_with_tag{
    .operation = command,
    .request = {item(var::tag)},
    .reply = unique_identifier_reply,
    .response_codes = {no_specific_error, too_few_data_bytes, device_specific_error, access_restricted},
};

constexpr command_definition read_message{
    .operation = read,
    .reply = {item(var::message)},
    .response_codes = {no_specific_error, device_specific_error, access_restricted},
};

// The three items and their order must match write_tag_descriptor_date, which sends and returns
// the same fields.
constexpr command_definition read_tag_descriptor_date{
    .operation = read,
    .reply = {item(var::tag), item(var::descriptor), item(var::date)},
    .response_codes = {no_specific_error, device_specific_error, access_restricted},
};

// byte_vuoto twice and sensor_type fill the three bytes of the transducer serial number.
constexpr command_definition read_pv_sensor_info{
    .operation = read,
    .reply = {item(var::byte_vuoto),
              item(var::byte_vuoto),
              item(var::sensor_type),
              pv_member("DIGITAL_UNITS"_t, device_import(146, 64)),
              pv_member("UPPER_SENSOR_LIMIT"_t, device_import(147, 64)),
              pv_member("LOWER_SENSOR_LIMIT"_t, device_import(148, 64)),
              pv_member("MINIMUM_SPAN"_t, device_import(149, 64))},
    .response_codes = {no_specific_error, device_specific_error, access_restricted},
};

// Six members of element 1 followed by two variables named directly, eight items in all. The
// positions run over three source lines with two, three and one expressions, so line and column
// are both needed to tell them apart.
constexpr command_definition read_pv_output_info{
    .operation = read,
    .reply = {pv_member("ALARM_CODE"_t, universal(997, 64)),
              pv_member("TRANSFER_FUNCTION"_t, universal(997, 99)),
              pv_member("RANGE_UNITS"_t, universal(998, 64)),
              pv_member("UPPER_RANGE_VALUE"_t, universal(998, 100)),
              pv_member("LOWER_RANGE_VALUE"_t, universal(998, 142)),
              pv_member("DAMPING_VALUE"_t, universal(999, 64)),
              item(var::write_protect),
              item(var::private_label_distributor)},
    .response_codes = {no_specific_error, device_specific_error, access_restricted},
};

constexpr command_definition read_final_assembly_number{
    .operation = read,
    .reply = {item(var::final_assembly_number)},
    .response_codes = {no_specific_error, device_specific_error, access_restricted},
};

// The write counterpart of read_message: the same single variable in both directions, with the
// codes for short data and write protection added.
constexpr command_definition write_message{
    .operation = write,
    .request = {item(var::message)},
    .reply = {item(var::message)},
    .response_codes = {no_specific_error, too_few_data_bytes, device_specific_error, in_write_protect_mode, access_restricted},
};

constexpr command_definition write_tag_descriptor_date{
    .operation = write,
    .request = {item(var::tag), item(var::descriptor), item(var::date)},
    .reply = {item(var::tag), item(var::descriptor), item(var::date)},
    .response_codes = {no_specific_error, too_few_data_bytes, device_specific_error, in_write_protect_mode, access_restricted},
};

constexpr command_definition write_final_assembly_number{
    .operation = write,
    .request = {item(var::final_assembly_number)},
    .reply = {item(var::final_assembly_number)},
    .response_codes = {no_specific_error, too_few_data_bytes, device_specific_error, in_write_protect_mode, access_restricted},
};

// Request and reply name the same member at two positions, since each use in the sources is an
// expression of its own. The damping value is a quantity, hence the range codes, and
// set_to_nearest_value is listed as well.
constexpr command_definition write_pv_damping_value{
    .operation = write,
    .request = {pv_member("DAMPING_VALUE"_t, common_practice(130, 48))},
    .reply = {pv_member("DAMPING_VALUE"_t, common_practice(135, 78))},
    .response_codes = {no_specific_error, value_too_high, value_too_low, too_few_data_bytes, device_specific_error,
                       in_write_protect_mode, set_to_nearest_value, access_restricted},
};

// Has neither request nor reply items. The procedure still installs both lists: the request stays
// empty and the reply holds just response_code and device_status.
constexpr command_definition reset_configuration_change_flag{
    .operation = command,
    .response_codes = {no_specific_error, device_specific_error, in_write_protect_mode, access_restricted},
};

// Carries a value but is a command operation, not a write, although it lists in_write_protect_mode
// as the writes do. It is the one definition here with in_multidrop_mode.
constexpr command_definition enter_exit_fixed_pv_current_mode{
    .operation = command,
    .request = {pv_member("ANALOG_VALUE"_t, common_practice(331, 48))},
    .reply = {pv_member("ANALOG_VALUE"_t, common_practice(335, 78))},
    .response_codes = {no_specific_error, value_too_high, value_too_low, too_few_data_bytes, device_specific_error,
                       in_write_protect_mode, in_multidrop_mode, access_restricted},
};

// Writes the same member that read_pv returns first, the unit of element 1. A unit is picked from
// a set, so a bad one is an invalid_selection and the range codes are absent.
constexpr command_definition write_pv_units{
    .operation = write,
    .request = {pv_member("DIGITAL_UNITS"_t, common_practice(440, 48))},
    .reply = {pv_member("DIGITAL_UNITS"_t, common_practice(445, 78))},
    .response_codes = {no_specific_error, invalid_selection, too_few_data_bytes, device_specific_error, in_write_protect_mode,
                       access_restricted},
};

// The one definition with update_in_progress, which is a different code from the update_fail of
// the commands that read measured values.
constexpr command_definition read_additional_transmitter_status{
    .operation = read,
    .reply = {item(var::xmtr_specific_status_0)},
    .response_codes = {no_specific_error, device_specific_error, update_in_progress, access_restricted},
};

// Writes response_preambles, not the request_preambles that the unique identifier reply contains.
// Being a count, it has the two range codes and no invalid_selection.
constexpr command_definition write_number_of_response_preambles{
    .operation = write,
    .request = {item(var::response_preambles)},
    .reply = {item(var::response_preambles)},
    .response_codes = {no_specific_error, value_too_high, value_too_low, too_few_data_bytes, device_specific_error,
                       in_write_protect_mode, access_restricted},
};

// Same response codes as write_polling_address and burst_mode_control, because all three write a
// single selected value.
constexpr command_definition write_burst_command_number{
    .operation = write,
    .request = {item(var::burst_command_number)},
    .reply = {item(var::burst_command_number)},
    .response_codes = {no_specific_error, invalid_selection, too_few_data_bytes, device_specific_error, in_write_protect_mode,
                       access_restricted},
};

constexpr command_definition burst_mode_control{
    .operation = write,
    .request = {item(var::burst_mode_select)},
    .reply = {item(var::burst_mode_select)},
    .response_codes = {no_specific_error, invalid_selection, too_few_data_bytes, device_specific_error, in_write_protect_mode,
                       access_restricted},
};

// The parameter that variable_array_index selects, with its unit; the unit of a write travels
// for information only.
constexpr command_definition read_unit_parameter{
    .operation = read,
    .request = {item(var::variable_array_index).with_info().with_index()},
    .reply = {item(var::variable_array_index), selected_unit(device_commands(35, 44)), selected_parameter(device_commands(36, 43))},
    .response_codes = {no_specific_error, invalid_selection, too_few_data_bytes},
};

// In the request only the parameter travels without the info flag. With the index at 5, the
// request is 5, the unit of element 5 and the new value of element 5. The reply repeats the three
// items without flags, each array expression at a position of its own. The nine response codes
// fill max_response_codes, so another one needs a larger limit.
constexpr command_definition write_unit_parameter{
    .operation = write,
    .request = {item(var::variable_array_index).with_info().with_index(), selected_unit(device_commands(58, 44)).with_info(),
                selected_parameter(device_commands(59, 43))},
    .reply = {item(var::variable_array_index), selected_unit(device_commands(66, 44)), selected_parameter(device_commands(67, 43))},
    .response_codes = {no_specific_error, invalid_selection, value_too_high, value_too_low, too_few_data_bytes,
                       in_write_protect_mode, parameter_set_to_nearest_value, invalid_value_selection, access_restricted},
};

}  // namespace definition

// The name and the definition are template arguments, so each command gets a function of its own
// with the same plain signature, and the table can hold its address without storing the definition
// beside it.
template <const command_name& Name, const command_definition& Definition>
void fill(const call_context& context, IDDHartCommand* command) {
    fill_command(context, command, Name, Definition);
}

// One list name selects both the command name and the definition, so the two cannot be mismatched
// in a row. In command::item, lookup before the :: considers only namespaces and types, so the
// enumerator command, brought in by using enum, does not interfere.
#define QRV_COMMAND_ROW(item, ...) {.name = command::item.name, .attributes = &fill<command::item, definition::item>},
// The order comes from QRV_COMMANDS; the order of the definitions above has no effect.
constexpr command_entry commands[] = {QRV_COMMANDS(QRV_COMMAND_ROW)};
#undef QRV_COMMAND_ROW

}  // namespace

// The span refers to a constant array with static storage, so it stays valid after the call and
// callers have nothing to release.
std::span<const command_entry> item_table<host::item_kind::command>::rows() { return commands; }

}  // namespace qrv

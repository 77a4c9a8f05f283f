// The 24 HART commands of the device, in registration order: one row per command, naming its
// attribute procedure.
#include "module/commands/command_table.h"

namespace qrv {
namespace {

constexpr command_entry commands[] = {
    {.name = OLESTR("read_unique_identifier")},
    {.name = OLESTR("read_pv")},
    {.name = OLESTR("read_pv_current_and_percent_range")},
    {.name = OLESTR("read_dynamic_variables_and_pv_current")},
    {.name = OLESTR("write_polling_address")},
    {.name = OLESTR("read_unique_identifier_with_tag")},
    {.name = OLESTR("read_message")},
    {.name = OLESTR("read_tag_descriptor_date")},
    {.name = OLESTR("read_pv_sensor_info")},
    {.name = OLESTR("read_pv_output_info")},
    {.name = OLESTR("read_final_assembly_number")},
    {.name = OLESTR("write_message")},
    {.name = OLESTR("write_tag_descriptor_date")},
    {.name = OLESTR("write_final_assembly_number")},
    {.name = OLESTR("write_pv_damping_value")},
    {.name = OLESTR("reset_configuration_change_flag")},
    {.name = OLESTR("enter_exit_fixed_pv_current_mode")},
    {.name = OLESTR("write_pv_units")},
    {.name = OLESTR("read_additional_transmitter_status")},
    {.name = OLESTR("write_number_of_response_preambles")},
    {.name = OLESTR("write_burst_command_number")},
    {.name = OLESTR("burst_mode_control")},
    {.name = OLESTR("read_unit_parameter")},
    {.name = OLESTR("write_unit_parameter")},
};

}  // namespace

std::span<const command_entry> command_kind::rows() { return commands; }

}  // namespace qrv

// The device's 24 HART commands in registration order.
#pragma once

// Decides what the command table holds and in which order: its expansion puts each name into
// command::name and definition::name, so a name listed here without a definition of the same name
// does not compile, and a definition left out here is never registered.
#define QRV_COMMANDS(X) \
    X(read_unique_identifier) \
    X(read_pv) \
    X(read_pv_current_and_percent_range) \
    X(read_dynamic_variables_and_pv_current) \
    X(write_polling_address) \
    X(read_unique_identifier_with_tag) \
    X(read_message) \
    X(read_tag_descriptor_date) \
    X(read_pv_sensor_info) \
    X(read_pv_output_info) \
    X(read_final_assembly_number) \
    X(write_message) \
    X(write_tag_descriptor_date) \
    X(write_final_assembly_number) \
    X(write_pv_damping_value) \
    X(reset_configuration_change_flag) \
    X(enter_exit_fixed_pv_current_mode) \
    X(write_pv_units) \
    X(read_additional_transmitter_status) \
    X(write_number_of_response_preambles) \
    X(write_burst_command_number) \
    X(burst_mode_control) \
    X(read_unit_parameter) \
    X(write_unit_parameter)

// The device's 24 HART commands in registration order, each with its command number.
#pragma once

// Each user passes its own macro as X. With QRV_COMMAND_NAME, X(read_pv, 1) becomes
// command::read_pv with the text "read_pv" and the number 1, so renaming an entry also changes its
// text. The numbers have gaps and do not follow the position: write_polling_address is fifth but
// has number 6.
#define QRV_COMMANDS(X) \
    X(read_unique_identifier, 0) \
    X(read_pv, 1) \
    X(read_pv_current_and_percent_range, 2) \
    X(read_dynamic_variables_and_pv_current, 3) \
    X(write_polling_address, 6) \
    X(read_unique_identifier_with_tag, 11) \
    X(read_message, 12) \
    X(read_tag_descriptor_date, 13) \
    X(read_pv_sensor_info, 14) \
    X(read_pv_output_info, 15) \
    X(read_final_assembly_number, 16) \
    X(write_message, 17) \
    X(write_tag_descriptor_date, 18) \
    X(write_final_assembly_number, 19) \
    X(write_pv_damping_value, 34) \
    X(reset_configuration_change_flag, 38) \
    X(enter_exit_fixed_pv_current_mode, 40) \
    X(write_pv_units, 44) \
    X(read_additional_transmitter_status, 48) \
    X(write_number_of_response_preambles, 59) \
    X(write_burst_command_number, 108) \
    X(burst_mode_control, 109) \
    X(read_unit_parameter, 144) \
    X(write_unit_parameter, 145)

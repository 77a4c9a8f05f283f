// Every command of the loaded module laid out on the wire by the reference host: request and reply
// sizes against the HART layout tables, and the factory values through encode and decode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/hart_layout.h"
#include "refhost/loaded_module.h"
#include "host_operations/device_host.h"

namespace {

using namespace hart::command_data;
using namespace refhost::hart_layout;

// One expected row: the byte counts of a command's request and reply data. The reply count
// includes the two status bytes that open a HART reply, so write_message sends 24 bytes and gets
// 26 back, and reset_configuration_change_flag, which carries no data, still replies with 2.
struct command_size {
    const char* name;
    int request;
    int reply;
};

// With variable_array_index 153 (security_locking, UNSIGNED_INTEGER of 2 bytes) for 144 and 145.
constexpr command_size command_sizes[] = {
    {"read_unique_identifier", 0, 14},
    {"read_pv", 0, 7},
    {"read_pv_current_and_percent_range", 0, 10},
    {"read_dynamic_variables_and_pv_current", 0, 16},
    {"write_polling_address", 1, 3},
    {"read_unique_identifier_with_tag", 6, 14},
    {"read_message", 0, 26},
    {"read_tag_descriptor_date", 0, 23},
    {"read_pv_sensor_info", 0, 18},
    {"read_pv_output_info", 0, 19},
    {"read_final_assembly_number", 0, 5},
    {"write_message", 24, 26},
    {"write_tag_descriptor_date", 21, 23},
    {"write_final_assembly_number", 3, 5},
    {"write_pv_damping_value", 4, 6},
    {"reset_configuration_change_flag", 0, 2},
    {"enter_exit_fixed_pv_current_mode", 4, 6},
    {"write_pv_units", 1, 3},
    {"read_additional_transmitter_status", 0, 3},
    {"write_number_of_response_preambles", 1, 3},
    {"write_burst_command_number", 1, 3},
    {"burst_mode_control", 1, 3},
    {"read_unit_parameter", 1, 6},
    {"write_unit_parameter", 4, 6},
};

// The text a value holds, or its number; padding blanks do not count.
std::string comparable(const VARIANT& value) {
    if (value.vt == VT_BSTR) {
        // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased and it compares equal to an empty one.
        std::string text = platform::to_utf8(platform::bstr_view(value.bstrVal));
        return "text " + text.erase(text.find_last_not_of(' ') + 1);
    }
    // The prefixes keep the text "5" apart from the number 5. std::to_string writes six decimals,
    // so numbers that differ beyond those count as equal.
    const std::optional<double> number = platform::numeric_value(value);
    return number ? "number " + std::to_string(*number) : "other";
}

TEST(module_commands, lay_out_to_their_table_sizes_and_carry_the_factory_values) {
    refhost::data_set values = refhost::factory_data_set();
    // The index must be in the data set before it is moved into the host, because it decides the
    // width of the value in read_unit_parameter and write_unit_parameter. With the 2-byte variable
    // 153 the write request is 1 + 1 + 2 = 4 bytes; a 4-byte value would make it 6.
    values.set("variable_array_index", platform::variant::from_i2(153));
    const std::string module = (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string();
    host_operations::device_host host(module, std::move(values));
    // Registration is checked before the variable is computed; a name that is not registered as a
    // variable gets an empty type.
    const type_lookup types = [&](std::string_view name) {
        return host.is_registered(name, host::code_of(host::item_kind::variable)) ? type_of(*host.compute_variable(name).attrs.get())
                                                                                  : variable_type{};
    };
    const value_lookup current = [&](std::string_view name) { return host.session().value(name); };

    // The loop below walks the table, not the module, so this count is what exposes a command that
    // the table lacks.
    EXPECT_EQ(host.names(host::code_of(host::item_kind::command)).size(), std::size(command_sizes));
    for (const command_size& expected : command_sizes) {
        SCOPED_TRACE(expected.name);
        auto command = host.compute<host::item_kind::command>(expected.name);
        // Just the first transaction is laid out below, so a command with a second one has to stop
        // the test here.
        ASSERT_EQ(command->transactions->entries.size(), 1u);
        const refhost::DDTransaction& transaction = *command->transactions->entries[0].get();
        const layout request = make_layout(transaction.request->get(), types);
        const layout reply = make_layout(transaction.reply->get(), types);
        EXPECT_EQ(request.byte_count, expected.request);
        EXPECT_EQ(reply.byte_count, expected.reply);

        // Every field can carry the factory value of its variable, and the reply reads back as sent.
        EXPECT_EQ(encode(request, current).size(), static_cast<std::size_t>(expected.request));
        const std::vector<std::uint8_t> reply_bytes = encode(reply, current);
        for (const item_value& item : decode(reply, reply_bytes))
            EXPECT_EQ(comparable(item.value.get()), comparable(current(item.name)->get())) << item.name;
    }
}

}  // namespace

// The module's 24 commands against the simulated transmitter, both sides driven: the request of
// each command is laid out by the reference host's wire layout of the command as the module
// computes it, from the factory data set; the simulated device answers the framed request; the
// reply is decoded back by the same layout and must carry the factory data set's values, since the
// factory device and the factory data set describe the same transmitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "hart/link.h"
#include "platform/utf.h"
#include "refhost/commands.h"
#include "refhost/hart_layout.h"
#include "simulator/device.h"
#include "variable_fixture.h"

namespace module_test {
namespace {

namespace wire = hart::command_data;
namespace host_wire = refhost::hart_layout;

// The text a value holds (without padding blanks), or its number as a float carries it.
std::string comparable(const VARIANT& value) {
    if (value.vt == VT_BSTR) {
        std::string text = platform::to_utf8(platform::bstr_view(value.bstrVal));
        return "text " + text.erase(text.find_last_not_of(' ') + 1);
    }
    const std::optional<double> number = platform::numeric_value(value);
    return number ? "number " + std::to_string(static_cast<float>(*number)) : "other";
}

class device_simulator_test : public variable_test {
protected:
    struct exchanged {
        wire::layout reply_layout;
        std::optional<hart::reply> reply;
    };

    // Computes the command, lays out its request from the session's values, sends it to a fresh
    // factory device at its long address and reads the reply.
    exchanged exchange(const char* command_name, std::uint8_t number) {
        auto created = host.create_item(command_name, host::item_kind::command);
        com_ptr<IDDHartCommand> command_interface = created.query<IDDHartCommand>();
        auto bstr_name = text(command_name);
        BSTR raw = bstr_name.get();
        IDDHartCommand* in = command_interface.get();
        IDDHartCommand* out = nullptr;
        EXPECT_EQ(model->ComputeCmdAttrs(&host.kernel(), &host.component_model(), &raw, &in, &out), S_OK);
        if (out) out->Release();
        const refhost::DDHartCommand& command = *refhost::object_of<refhost::DDHartCommand>(created.get());
        const refhost::DDTransaction& transaction = *command.transactions->entries.at(0).get();
        const wire::type_lookup types = [&](std::string_view name) {
            return host_wire::type_of(compute(std::string(name).c_str()));
        };
        const wire::layout request = host_wire::make_layout(transaction.request->get(), types);
        exchanged result{host_wire::make_layout(transaction.reply->get(), types), std::nullopt};
        const std::vector<std::uint8_t> data = wire::encode(request, [&](std::string_view name) { return host.value(name); });

        simulator::device device;
        hart::in_process_link link(device);
        const hart::exchange answer = link.transfer(hart::encode_request(device.own_address(), number, data, 5));
        if (!answer.reply) return result;
        auto read = hart::read_reply(*answer.reply);
        if (auto* failure = std::get_if<std::string>(&read)) {
            ADD_FAILURE() << *failure;
            return result;
        }
        result.reply = std::get<hart::reply>(read);
        EXPECT_EQ(result.reply->frame.content.command, number);
        return result;
    }

    // Every value the reply carried equals the session's value of its variable, that is the factory
    // data set's with the parameter number selected (the device status aside: the factory device
    // has just been powered up), and every value field of the layout is there.
    void expect_factory_values(const exchanged& result) {
        ASSERT_TRUE(result.reply) << "no reply";
        EXPECT_EQ(result.reply->first_status, 0);
        const std::vector<wire::item_value> values = wire::decode(result.reply_layout, result.reply->frame.content.data);
        EXPECT_EQ(values.size(), static_cast<std::size_t>(std::count_if(result.reply_layout.fields.begin(), result.reply_layout.fields.end(),
                                                                         [](const wire::field& f) { return f.kind == wire::field_kind::value; })));
        for (const wire::item_value& item : values) {
            if (item.name == "device_status") continue;
            const platform::variant* expected = host.value(item.name);
            ASSERT_NE(expected, nullptr) << item.name;
            EXPECT_EQ(comparable(item.value.get()), comparable(expected->get())) << item.name;
        }
    }
};

struct command_row {
    const char* name;
    std::uint8_t number;
};

constexpr command_row commands[] = {
    {"read_unique_identifier", 0},
    {"read_pv", 1},
    {"read_pv_current_and_percent_range", 2},
    {"read_dynamic_variables_and_pv_current", 3},
    {"write_polling_address", 6},
    {"read_unique_identifier_with_tag", 11},
    {"read_message", 12},
    {"read_tag_descriptor_date", 13},
    {"read_pv_sensor_info", 14},
    {"read_pv_output_info", 15},
    {"read_final_assembly_number", 16},
    {"write_message", 17},
    {"write_tag_descriptor_date", 18},
    {"write_final_assembly_number", 19},
    {"write_pv_damping_value", 34},
    {"reset_configuration_change_flag", 38},
    {"enter_exit_fixed_pv_current_mode", 40},
    {"write_pv_units", 44},
    {"read_additional_transmitter_status", 48},
    {"write_number_of_response_preambles", 59},
    {"write_burst_command_number", 108},
    {"burst_mode_control", 109},
    {"read_unit_parameter", 144},
    {"write_unit_parameter", 145},
};

TEST_F(device_simulator_test, every_command_is_answered_with_the_factory_values_in_its_reply_layout) {
    EXPECT_EQ(host.items(host::item_kind::command).size(), std::size(commands));
    set_state({{"variable_array_index", 153}});
    for (const command_row& row : commands) {
        SCOPED_TRACE(row.name);
        expect_factory_values(exchange(row.name, row.number));
    }
}

TEST_F(device_simulator_test, every_device_parameter_reads_back_and_writes_as_the_device_allows) {
    for (const simulator::parameter_info& parameter : simulator::device_parameters()) {
        SCOPED_TRACE(parameter.name);
        set_state({{"variable_array_index", parameter.number}});
        expect_factory_values(exchange("read_unit_parameter", 144));

        // Writing the factory value back: accepted where the device takes writes; the read-only
        // parameters answer 16, and default_values takes only the reset code.
        const exchanged written = exchange("write_unit_parameter", 145);
        if (parameter.writable && parameter.number != 149) {
            expect_factory_values(written);
            continue;
        }
        ASSERT_TRUE(written.reply);
        EXPECT_EQ(written.reply->first_status, parameter.writable ? hart::response::invalid_value_selection
                                                                  : hart::response::access_restricted);
        EXPECT_TRUE(written.reply->data.empty());
    }
}

}  // namespace
}  // namespace module_test

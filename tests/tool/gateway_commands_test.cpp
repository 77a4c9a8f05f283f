// qrv410 against a simulated HART-IP I/O system served in this process: two cards of four
// channels and a multidrop channel of three devices. scan lists them all with their identities;
// an upload of a chosen sub-device, reached by its unique address or by command 77, equals the
// in-process upload of the same device; a locked and a silent sub-device leave the others alone,
// and their failures name their card and channel.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "simulator/gateway.h"
#include "simulator/hart_ip_server.h"
#include "host_operations/device_store.h"
#include "tests/shell_command.h"
#include "tests/tool/as_in_process.h"
#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using tool_test::contains;
using tool_test::joined;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

constexpr std::uint8_t cards = 2, channels = 4, multidrop = 2;

simulator::hart_ip_server_options free_ports() {
    simulator::hart_ip_server_options options;
    options.port = 0;
    return options;
}

struct served_gateway {
    served_gateway() : server(gateway, free_ports()) {}
    std::vector<std::string> reach() const { return {"--hart-ip", "127.0.0.1:" + std::to_string(server.tcp_port())}; }
    // The sub-device on `card` and `channel` at `polling_address`.
    simulator::sub_device_slot& slot(int card, int channel, int polling_address = 0) {
        for (simulator::sub_device_slot& slot : gateway.sub_devices())
            if (slot.card == card && slot.channel == channel && slot.unit.state().polling_address == polling_address) return slot;
        throw std::runtime_error("no such sub-device");
    }
    simulator::device_state state(int card, int channel) {
        auto lock = server.lock_device();
        return slot(card, channel).unit.state();
    }
    simulator::gateway gateway = simulator::make_gateway(cards, channels, multidrop);
    simulator::hart_ip_server server;
};

TEST(gateway_commands, scan_lists_the_io_system_and_every_sub_device_with_its_identity) {
    served_gateway served;
    const ordered_json report = parsed(run_qrv410(joined({"scan", "--json"}, served.reach())));
    const ordered_json& io = report["io_system"];
    ASSERT_FALSE(io.is_null()) << report;
    EXPECT_EQ(io["long_tag"], served.gateway.identity().long_tag);
    EXPECT_EQ(io["device_id"], served.gateway.identity().device_id);
    EXPECT_EQ(io["capabilities"]["max_io_cards"], cards);
    EXPECT_EQ(io["capabilities"]["max_channels_per_card"], channels);
    const std::size_t sub_devices = cards * channels + multidrop;
    EXPECT_EQ(io["capabilities"]["devices_detected"], sub_devices + 1);
    const ordered_json& devices = report["devices"];
    ASSERT_EQ(devices.size(), sub_devices);
    std::set<std::int64_t> listed;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const ordered_json& found = devices[i];
        EXPECT_EQ(found["index"], i + 1);
        const simulator::sub_device_slot* slot = nullptr;
        for (const simulator::sub_device_slot& candidate : served.gateway.sub_devices())
            if (candidate.unit.state().device_id == found["device_id"]) slot = &candidate;
        ASSERT_NE(slot, nullptr) << found;
        listed.insert(slot->unit.state().device_id);
        EXPECT_EQ(found["card"], slot->card);
        EXPECT_EQ(found["channel"], slot->channel);
        EXPECT_EQ(found["manufacturer"], slot->unit.state().manufacturer_id);
        EXPECT_EQ(found["device_type"], slot->unit.state().device_type);
        EXPECT_TRUE(found["qrv410"].get<bool>());
        // A HART 5 device's long tag is its tag, padded with blanks, which the scan drops.
        EXPECT_EQ(found["long_tag"], slot->unit.state().tag);
        EXPECT_EQ(found["tag"], slot->unit.state().tag);
        EXPECT_TRUE(found["problem"].is_null()) << found;
    }
    EXPECT_EQ(listed.size(), sub_devices);
    const program_result text = run_qrv410(joined({"scan"}, served.reach()));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, std::to_string(sub_devices) + " devices found")) << text.out;
    EXPECT_TRUE(contains(text.out, "card 1, channel 3")) << text.out;
}

class sub_device_access : public testing::TestWithParam<const char*> {};

// The device on card 1, channel 2 and a device file holding the same device.
TEST_P(sub_device_access, an_upload_of_a_chosen_sub_device_equals_the_in_process_one) {
    scratch_dir dir;
    served_gateway served;
    const std::string local_file = (dir / "device.json").string();
    {
        host_operations::device_store kept(local_file);
        kept.state() = served.state(1, 2);
        kept.save();
    }
    const std::string id = std::to_string(served.state(1, 2).device_id);
    const std::vector<std::string> remote = joined(served.reach(), {"--device-id", id, "--sub-device-access", GetParam()});
    const tool_test::remote_reports reports = tool_test::expect_as_in_process(remote, local_file, dir.path(), [&] { return served.state(1, 2); });
    const ordered_json& sub = reports.upload["hart_ip"]["sub_device"];
    EXPECT_EQ(sub["card"], 1);
    EXPECT_EQ(sub["channel"], 2);
    EXPECT_EQ(sub["access"], std::string(GetParam()) == "77" ? "command 77" : "unique address");
    // After the finding (commands 0, 74 and 84 to the I/O system), every request is wrapped in 77.
    if (std::string(GetParam()) == "77") {
        for (const ordered_json& pdu : reports.upload["hart_ip"]["pdus"]) {
            const int command = pdu["command"].get<int>();
            if (command != 0 && command != 74 && command != 84) {
                EXPECT_EQ(command, 77) << pdu;
            }
        }
    }
    // Its neighbours kept their own state.
    EXPECT_NE(served.state(1, 1).tag, "FARTAG");
    EXPECT_NE(served.state(1, 3).tag, "FARTAG");
    // Found by its tag as well.
    const std::string tag = served.state(0, 3).tag;
    const ordered_json by_tag = parsed(run_qrv410(joined(joined({"read", "tag", "--online", "1", "--json", "--tag", tag}, served.reach()),
                                                         {"--sub-device-access", GetParam()})));
    EXPECT_EQ(by_tag["hart_ip"]["sub_device"]["channel"], 3);
}

INSTANTIATE_TEST_SUITE_P(access, sub_device_access, testing::Values("direct", "77"));

TEST(gateway_commands, a_locked_and_a_silent_sub_device_do_not_disturb_the_others) {
    served_gateway served;
    {
        auto lock = served.server.lock_device();
        served.slot(0, 1).unit.state().security_locking = 1234;
        served.slot(1, 2).unit.state().fault_answers_left = 0;
    }
    const ordered_json scan = parsed(run_qrv410(joined({"scan", "--json", "--reply-timeout", "200"}, served.reach())));
    for (const ordered_json& found : scan["devices"]) {
        if (found["card"] == 1 && found["channel"] == 2) EXPECT_TRUE(contains(found["problem"].get<std::string>(), "no reply")) << found;
        else EXPECT_TRUE(found["problem"].is_null()) << found;
    }
    const auto id_of = [&](int card, int channel) { return std::to_string(served.state(card, channel).device_id); };
    const auto write = [&](int card, int channel) {
        return run_qrv410(joined({"write", "message", "NEIGHBOUR", "--online", "1", "--reply-timeout", "200", "--device-id", id_of(card, channel)},
                                 served.reach()));
    };
    const program_result locked = write(0, 1);
    EXPECT_EQ(locked.status, 1);
    EXPECT_TRUE(contains(locked.out + locked.err, "write protect")) << locked.out << locked.err;
    const program_result silent = write(1, 2);
    EXPECT_EQ(silent.status, 1);
    EXPECT_TRUE(contains(silent.err, "card 1, channel 2")) << silent.err;
    for (const auto& [card, channel] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{1, 3}}) {
        const program_result neighbour = write(card, channel);
        EXPECT_EQ(neighbour.status, 0) << card << "/" << channel << ": " << neighbour.err;
        EXPECT_TRUE(served.state(card, channel).message.starts_with("NEIGHBOUR"));
    }
    EXPECT_FALSE(served.state(0, 1).message.starts_with("NEIGHBOUR"));
}

// A peer that is an I/O system is no transmitter: without a sub-device chosen the run says how.
TEST(gateway_commands, an_io_system_reached_without_a_sub_device_is_refused_with_the_way_to_choose_one) {
    served_gateway served;
    const program_result read = run_qrv410(joined({"read", "tag", "--online", "1"}, served.reach()));
    EXPECT_EQ(read.status, 1);
    EXPECT_TRUE(contains(read.err, "I/O system with 10 sub-devices")) << read.err;
    EXPECT_TRUE(contains(read.err, "--device-id")) << read.err;
}

// tshark, an independent decoder, reads the tool's capture of a scan and of a command-77 upload:
// the HART-IP headers, the command numbers and response codes the tool reported, and command 77's
// card, channel and embedded command.
TEST(gateway_commands, tshark_reads_the_captures_of_a_scan_and_of_a_command_77_upload_as_the_tool_reported_them) {
    scratch_dir dir;
    if (test_shell::run("tshark -v", dir / "version.txt").first != 0) GTEST_SKIP() << "tshark is not installed";
    served_gateway served;
    const std::string port = std::to_string(served.server.tcp_port());
    const auto decoded = [&](const std::string& capture, const std::string& fields) {
        const auto [status, output] = test_shell::run("tshark -r \"" + capture + "\" -d tcp.port==" + port + ",hart_ip -Y hart_ip.message_id==3 -T fields -E separator=, " + fields,
                                                      dir / "decoded.txt");
        EXPECT_EQ(status, 0) << output;
        return test_shell::lines_of(output);
    };
    const std::string scan_capture = (dir / "scan.pcap").string();
    const ordered_json scan = parsed(run_qrv410(joined({"scan", "--json", "--pcap", scan_capture}, served.reach())));
    std::vector<std::string> expected;
    for (const ordered_json& pdu : scan["hart_ip"]["pdus"]) {
        const std::string fields = pdu["sequence_number"].dump() + "," + pdu["command"].dump() + ",";
        expected.push_back("0," + fields);
        expected.push_back("1," + fields + pdu["response_code"].dump());
    }
    EXPECT_EQ(decoded(scan_capture, "-e hart_ip.message_type -e hart_ip.transaction_id -e hart_ip.pt.command -e hart_ip.pt.response_code"), expected);

    const std::string upload_capture = (dir / "upload.pcap").string();
    const std::string id = std::to_string(served.state(1, 2).device_id);
    const ordered_json upload = parsed(run_qrv410(
        joined({"upload", "--json", "--pcap", upload_capture, "--device-id", id, "--sub-device-access", "77"}, served.reach())));
    // Each command-77 answer names card 1 and channel 2 and carries the host's command (tshark
    // decodes command 77 in responses).
    std::vector<std::string> wrapped;
    for (std::size_t i = 0; i < upload["commands"].size(); ++i)
        if (upload["hart_ip"]["pdus"][i]["command"] == 77) wrapped.push_back("77,1,2," + upload["commands"][i]["number"].dump());
    ASSERT_FALSE(wrapped.empty());
    std::vector<std::string> seen;
    for (const std::string& line : decoded(upload_capture, "-e hart_ip.message_type -e hart_ip.pt.command -e hart_ip.pt.rsp.io_card -e hart_ip.pt.rsp.channel -e hart_ip.pt.rsp.embedded_command"))
        if (line.starts_with("1,77,")) seen.push_back(line.substr(2));
    EXPECT_EQ(seen, wrapped);
}

}  // namespace

// The link's pcap capture, decoded by an independent decoder: Wireshark's tshark reads the
// session's messages (types, ids, sequence numbers) and the HART frames in them (command numbers,
// response codes) as the link sent and received them. Skipped where tshark is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/device.h"
#include "simulator/hart_ip_link.h"
#include "simulator/hart_ip_server.h"
#include "tests/shell_command.h"

namespace {

namespace hip = simulator::hart_ip;
using simulator::bytes;

using test_shell::lines_of;
using test_shell::run;

class hart_ip_capture : public ::testing::TestWithParam<bool> {};

TEST_P(hart_ip_capture, tshark_decodes_the_session_as_the_link_saw_it) {
    const std::filesystem::path folder = ::testing::TempDir();
    // Names of this run's own: other runs of the suite may share the folder.
    const std::string name = std::string("hart_ip_capture_") + (GetParam() ? "udp_" : "tcp_") + std::to_string(std::random_device()());
    // The files are kept when the test fails, for a person to look at.
    const auto remove_files = [&] {
        std::error_code ignored;
        for (const char* suffix : {".version", ".version.err", ".pcap", ".txt", ".txt.err"}) std::filesystem::remove(folder / (name + suffix), ignored);
    };
    if (run("tshark -v", folder / (name + ".version")).first != 0) {
        remove_files();
        GTEST_SKIP() << "tshark is not installed";
    }

    simulator::device served;
    simulator::hart_ip_server_options server_options;
    server_options.port = 0;
    simulator::hart_ip_server server(served, server_options);
    simulator::hart_ip_link_options options;
    options.udp = GetParam();
    options.port = options.udp ? server.udp_port() : server.tcp_port();
    options.capture_file = (folder / (name + ".pcap")).string();

    // Each row: message type, message id, sequence number, HART command, response code, as
    // tshark prints them (empty where the message carries no frame).
    std::vector<std::string> expected{"0,0,1,,", "1,0,1,,"};
    {
        simulator::hart_ip_link link(options);
        const auto own = served.own_address();
        const bytes requests[] = {
            simulator::encode_request(simulator::address::short_form(0), 0, {}, 5),
            simulator::encode_request(own, 1, {}, 5),
            simulator::encode_request(own, 6, bytes{16}, 5),  // refused: response code 2
            simulator::encode_request(own, 12, {}, 5),
        };
        std::uint16_t sequence = 2;
        for (const bytes& request : requests) {
            const simulator::exchange got = link.transfer(request);
            ASSERT_TRUE(got.reply);
            const auto reply = simulator::read_reply(*got.reply);
            ASSERT_TRUE(std::holds_alternative<simulator::reply>(reply));
            const std::string command = std::to_string(request[request[5] == 0x02 ? 7 : 11]);
            const std::string code = std::to_string(std::get<simulator::reply>(reply).first_status);
            expected.push_back("0,3," + std::to_string(sequence) + "," + command + ",");
            expected.push_back("1,3," + std::to_string(sequence) + "," + command + "," + code);
            ++sequence;
        }
        expected.push_back("0,1," + std::to_string(sequence) + ",,");
        expected.push_back("1,1," + std::to_string(sequence) + ",,");
    }

    const std::string transport = options.udp ? "udp" : "tcp";
    const auto [status, output] =
        run("tshark -r \"" + options.capture_file + "\" -d " + transport + ".port==" + std::to_string(options.port) +
                ",hart_ip -Y hart_ip -T fields -E separator=, -e hart_ip.message_type -e hart_ip.message_id"
                " -e hart_ip.transaction_id -e hart_ip.pt.command -e hart_ip.pt.response_code",
            folder / (name + ".txt"));
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(lines_of(output), expected) << output;
    if (!HasFailure()) remove_files();
}

INSTANTIATE_TEST_SUITE_P(transport, hart_ip_capture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "udp" : "tcp"; });

}  // namespace

// The link's pcap capture, decoded by an independent decoder: Wireshark's tshark reads the
// session's messages (types, ids, sequence numbers) and the HART frames in them (command numbers,
// response codes) as the link sent and received them, and the packets' IP version, addresses and
// checksums. Skipped where tshark is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hart/hart_ip_link.h"
#include "simulator/device.h"
#include "simulator/hart_ip_server.h"
#include "tests/shell_command.h"

namespace {

namespace hip = hart::hart_ip;
using hart::bytes;

using test_shell::lines_of;
using test_shell::run;

// The files of one capture check, named for this run alone (other runs of the suite may share the
// folder); a failed test keeps them, for a person to look at.
class capture_files {
public:
    explicit capture_files(const std::string& prefix) : name_(prefix + std::to_string(std::random_device()())) {}
    std::filesystem::path path(const char* suffix) const { return folder_ / (name_ + suffix); }
    // Whether tshark runs here; the files go when it does not.
    bool tshark_runs() const {
        if (run("tshark -v", path(".version")).first == 0) return true;
        remove();
        return false;
    }
    void remove() const {
        std::error_code ignored;
        for (const char* suffix : {".version", ".version.err", ".pcap", ".txt", ".txt.err"}) std::filesystem::remove(path(suffix), ignored);
    }

private:
    const std::filesystem::path folder_ = ::testing::TempDir();
    const std::string name_;
};

class hart_ip_capture : public ::testing::TestWithParam<bool> {};

TEST_P(hart_ip_capture, tshark_decodes_the_session_as_the_link_saw_it) {
    const capture_files files(std::string("hart_ip_capture_") + (GetParam() ? "udp_" : "tcp_"));
    if (!files.tshark_runs()) GTEST_SKIP() << "tshark is not installed";

    simulator::device served;
    simulator::hart_ip_server_options server_options;
    server_options.port = 0;
    simulator::hart_ip_server server(served, server_options);
    hart::hart_ip_link_options options;
    options.udp = GetParam();
    options.port = options.udp ? server.udp_port() : server.tcp_port();
    options.capture_file = files.path(".pcap").string();

    // Each row: message type, message id, sequence number, HART command, response code, as
    // tshark prints them (empty where the message carries no frame).
    std::vector<std::string> expected{"0,0,1,,", "1,0,1,,"};
    {
        hart::hart_ip_link link(options);
        const auto own = served.own_address();
        const bytes requests[] = {
            hart::encode_request(hart::address::short_form(0), 0, {}, 5),
            hart::encode_request(own, 1, {}, 5),
            hart::encode_request(own, 6, bytes{16}, 5),  // refused: response code 2
            hart::encode_request(own, 12, {}, 5),
        };
        std::uint16_t sequence = 2;
        for (const bytes& request : requests) {
            const hart::exchange got = link.transfer(request);
            ASSERT_TRUE(got.reply);
            const auto reply = hart::read_reply(*got.reply);
            ASSERT_TRUE(std::holds_alternative<hart::reply>(reply));
            const std::string command = std::to_string(request[request[5] == 0x02 ? 7 : 11]);
            const std::string code = std::to_string(std::get<hart::reply>(reply).first_status);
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
            files.path(".txt"));
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(lines_of(output), expected) << output;
    if (!HasFailure()) files.remove();
}

INSTANTIATE_TEST_SUITE_P(transport, hart_ip_capture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "udp" : "tcp"; });

// A session on IPv4 or IPv6 loopback, over TCP or UDP: every packet of the capture carries the
// session's own IP version (EtherType, header and addresses) and a TCP or UDP checksum that
// tshark finds correct (over IPv6 the pseudo header holds both 16-byte addresses).
struct addressing {
    const char* host;
    bool udp;
    const char* ether_type;  // as tshark prints it
    const char* address;
};

class hart_ip_capture_addresses : public ::testing::TestWithParam<addressing> {};

TEST_P(hart_ip_capture_addresses, tshark_reads_the_session_addresses_and_correct_checksums) {
    const addressing& given = GetParam();
    const capture_files files("hart_ip_capture_addresses_");
    if (!files.tshark_runs()) GTEST_SKIP() << "tshark is not installed";

    simulator::device served;
    simulator::hart_ip_server_options server_options;
    server_options.listen_address = given.host;
    server_options.port = 0;
    simulator::hart_ip_server server(served, server_options);
    hart::hart_ip_link_options options;
    options.host = given.host;
    options.udp = given.udp;
    options.port = options.udp ? server.udp_port() : server.tcp_port();
    options.capture_file = files.path(".pcap").string();
    {
        hart::hart_ip_link link(options);
        ASSERT_TRUE(link.transfer(hart::encode_request(hart::address::short_form(0), 0, {}, 5)).reply);
    }

    const std::string transport = options.udp ? "udp" : "tcp";
    const auto [status, output] =
        run("tshark -r \"" + options.capture_file + "\" -o tcp.check_checksum:TRUE -o udp.check_checksum:TRUE -d " + transport +
                ".port==" + std::to_string(options.port) + ",hart_ip -T fields -E separator=, -e eth.type -e ip.src -e ip.dst -e ipv6.src -e ipv6.dst -e " +
                transport + ".checksum.status -e hart_ip.message_type",
            files.path(".txt"));
    ASSERT_EQ(status, 0) << output;
    // Session initiate, one token-passing PDU and session close, each a request and its response;
    // over TCP between the handshake and the three packets of the end.
    const bool ipv6 = std::string(given.ether_type) == "0x86dd";
    const std::string addresses = ipv6 ? std::string(",,,") + given.address + "," + given.address : std::string(",") + given.address + "," + given.address + ",,";
    const std::string good = ",1,";  // the checksum status "good"
    std::vector<std::string> expected;
    if (!options.udp)
        for (int i = 0; i < 3; ++i) expected.push_back(given.ether_type + addresses + good);
    for (int i = 0; i < 3; ++i)
        for (const char* type : {"0", "1"}) expected.push_back(given.ether_type + addresses + good + type);
    if (!options.udp)
        for (int i = 0; i < 3; ++i) expected.push_back(given.ether_type + addresses + good);
    EXPECT_EQ(lines_of(output), expected) << output;
    if (!HasFailure()) files.remove();
}

INSTANTIATE_TEST_SUITE_P(ip_version, hart_ip_capture_addresses,
                         ::testing::Values(addressing{"127.0.0.1", false, "0x0800", "127.0.0.1"}, addressing{"127.0.0.1", true, "0x0800", "127.0.0.1"},
                                           addressing{"::1", false, "0x86dd", "::1"}, addressing{"::1", true, "0x86dd", "::1"}),
                         [](const auto& info) {
                             return std::string(std::string(info.param.ether_type) == "0x86dd" ? "ipv6_" : "ipv4_") + (info.param.udp ? "udp" : "tcp");
                         });

}  // namespace

// qrv410's online commands over HART-IP against the simulated transmitter served in this process:
// upload, download, a method run, write and read give what they give in-process; a server that
// goes silent half-way, a refused session and nothing listening leave the data set file as it
// was; a write whose reply was lost is sent once; and tshark reads the tool's own capture as the
// tool reported the session. The capture stops at its limit when a peer floods the session, and
// takes its file's place also when the run fails.
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/frame.h"
#include "hart/hart_ip_link.h"
#include "platform/socket.h"
#include "simulator/device.h"
#include "simulator/hart_ip_server.h"
#include "tests/shell_command.h"
#include "tests/tool/as_in_process.h"
#include "tests/tool/program_run.h"
#include "tests/tool/served_device.h"
#include "tests/tool/transfer_commands.h"

namespace {

using nlohmann::ordered_json;
using tool_test::commands_of;
using tool_test::joined;
using tool_test::numbers_and_codes;
using tool_test::contains;
using tool_test::parsed;
using tool_test::read_file;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;
using tool_test::served_device;

class hart_ip_commands : public testing::TestWithParam<bool> {
protected:
    bool udp() const { return GetParam(); }
    scratch_dir dir;
};

// Each step once over HART-IP and once in-process against a device file; both devices start as
// the factory device and take the same steps.
TEST_P(hart_ip_commands, upload_download_run_write_and_read_give_what_they_give_in_process) {
    served_device served;
    const tool_test::remote_reports reports =
        tool_test::expect_as_in_process(served.reach(udp()), (dir / "device.json").string(), dir.path(), [&] { return served.state(); });
    const ordered_json& found = reports.upload["commands"][0];
    EXPECT_TRUE(found["method"].is_null());
    EXPECT_EQ(found["number"], 0);
    EXPECT_EQ(reports.upload["hart_ip"]["transport"], udp() ? "UDP" : "TCP");
    EXPECT_EQ(reports.upload["hart_ip"]["found_by"], "command 0 at polling address 0");
    EXPECT_TRUE(reports.upload["hart_ip"]["failure"].is_null());
    EXPECT_EQ(reports.upload["hart_ip"]["pdus"].size(), reports.upload["commands"].size());
    for (const ordered_json* report : {&reports.write, &reports.read, &reports.upload, &reports.download, &reports.run})
        EXPECT_GT(report->value("measured_time_ms", 0.0), 0.0) << "the exchanges' wall time beside the loop time: " << *report;
    const program_result text = run_qrv410(joined({"read", "tag", "--online", "1"}, served.reach(udp())));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(std::regex_search(text.out, std::regex("\nTime on a 1200 bit/s loop: [0-9.]+ m?s \\(measured: [0-9.]+ m?s over HART-IP\\)\n")))
        << text.out;
}

// A device not found is the run's failure, and the run still reports what it did: the search's
// exchanges and the session, in text and JSON; the data set file stays as it was.
TEST_P(hart_ip_commands, a_device_not_found_still_gets_its_report) {
    served_device served;
    const std::string data = (dir / "data.json").string();
    tool_test::write_file(data, "{\"tag\": \"KEEP\"}");
    const program_result upload =
        run_qrv410(joined({"upload", "--dataset", data, "--polling-address", "4", "--reply-timeout", "100", "--json"}, served.reach(udp())));
    EXPECT_EQ(upload.status, 1);
    EXPECT_TRUE(contains(upload.err, "no device found by command 0 at polling address 4")) << upload.err;
    const ordered_json report = ordered_json::parse(upload.out);
    EXPECT_EQ(report["commands"][0]["number"], 0);
    EXPECT_TRUE(report["commands"][0]["reply"].is_null());
    EXPECT_TRUE(contains(report["hart_ip"]["failure"].get<std::string>(), "no device found")) << report["hart_ip"];
    EXPECT_TRUE(report["saved"].is_null());
    EXPECT_EQ(tool_test::read_file(data), "{\"tag\": \"KEEP\"}");
    const program_result text = run_qrv410(joined({"run", "__XDL__init_upload", "--tag", "NOBODY", "--reply-timeout", "100"}, served.reach(udp())));
    EXPECT_EQ(text.status, 1);
    EXPECT_TRUE(contains(text.out, "HART-IP: ")) << text.out;
}

TEST_P(hart_ip_commands, the_device_is_found_by_its_tag_or_at_its_polling_address) {
    served_device served;
    {
        auto lock = served.server.lock_device();
        served.device.state().tag = "TT-101";
        served.device.state().polling_address = 5;
    }
    // Command 0 at polling address 0 first (an I/O system would answer it), then command 11.
    const ordered_json by_tag =
        parsed(run_qrv410(joined({"read", "tag", "--online", "1", "--tag", "TT-101", "--reply-timeout", "200", "--json"}, served.reach(udp()))));
    EXPECT_EQ(by_tag["commands"][0]["number"], 0);
    EXPECT_TRUE(by_tag["commands"][0]["reply"].is_null());
    EXPECT_EQ(by_tag["commands"][1]["number"], 11);
    EXPECT_EQ(by_tag["values"]["tag"]["value"]["BSTR"], "TT-101  ");
    EXPECT_EQ(by_tag["hart_ip"]["found_by"], "command 11 with tag \"TT-101\"");
    const ordered_json by_address = parsed(run_qrv410(joined({"read", "tag", "--online", "1", "--polling-address", "5", "--json"}, served.reach(udp()))));
    EXPECT_EQ(by_address["values"]["tag"]["value"]["BSTR"], "TT-101  ");

    // Nothing answers at another polling address or with another tag.
    for (const std::vector<std::string>& finding : {std::vector<std::string>{"--polling-address", "4"}, {"--tag", "OTHER"}}) {
        const program_result missing = run_qrv410(joined(joined({"read", "tag", "--online", "1", "--reply-timeout", "100"}, finding), served.reach(udp())));
        EXPECT_EQ(missing.status, 1) << missing.out;
        EXPECT_TRUE(contains(missing.err, "no device found by")) << missing.err;
    }
}

// The upload stops where the server stopped answering; the data set file keeps every byte.
TEST_P(hart_ip_commands, a_server_that_goes_silent_half_way_leaves_the_data_set_file_as_it_was) {
    served_device served(8);
    const std::string data = (dir / "data.json").string();
    const std::string original = "{\"tag\": \"KEEP\", \"input_filter\": 9.5}";
    tool_test::write_file(data, original);
    const program_result upload = run_qrv410(joined({"upload", "--dataset", data, "--reply-timeout", "150", "--json"}, served.reach(udp())));
    EXPECT_EQ(upload.status, 1) << upload.out;
    EXPECT_EQ(tool_test::read_file(data), original);
    const ordered_json report = ordered_json::parse(upload.out);
    EXPECT_TRUE(report["saved"].is_null());
    EXPECT_TRUE(contains(report["failure"].get<std::string>(), "no reply")) << report["failure"];
    // Eight PDUs answered, then a read request sent three times without an answer.
    const ordered_json& commands = report["commands"];
    ASSERT_EQ(commands.size(), 11u);
    for (std::size_t i = 8; i < 11; ++i) {
        EXPECT_TRUE(commands[i]["reply"].is_null());
        EXPECT_EQ(commands[i]["number"], commands[8]["number"]);
        EXPECT_EQ(commands[i]["attempt"], static_cast<int>(i - 7));
    }
}

// A write whose reply was lost goes out once: whether the device took it is unknown.
TEST_P(hart_ip_commands, a_write_whose_reply_was_lost_is_not_sent_again) {
    served_device served(3);  // the finding, the write's own command 0 and its read of the old value are answered
    const program_result write = run_qrv410(joined({"write", "message", "LOST", "--online", "1", "--reply-timeout", "150", "--json"}, served.reach(udp())));
    EXPECT_EQ(write.status, 1) << write.out;
    const ordered_json report = ordered_json::parse(write.out);
    ASSERT_EQ(report["commands"].size(), 4u);
    EXPECT_EQ(report["commands"][3]["number"], 17);
    EXPECT_TRUE(report["commands"][3]["reply"].is_null());
    EXPECT_TRUE(contains(report["failure"].get<std::string>(), "whether the device took the write is unknown")) << report["failure"];
}

// tshark, an independent decoder, reads the tool's capture of an upload: the session initiate,
// then per token-passing PDU the request and response with the sequence number, byte count, HART
// command and response code the tool reported, then the session close.
TEST_P(hart_ip_commands, tshark_reads_the_capture_as_the_tool_reported_the_session) {
    if (test_shell::run("tshark -v", dir / "version.txt").first != 0) GTEST_SKIP() << "tshark is not installed";
    served_device served;
    const std::string capture = (dir / "session.pcap").string();
    const ordered_json report = parsed(run_qrv410(joined({"upload", "--json", "--pcap", capture}, served.reach(udp()))));
    const ordered_json& pdus = report["hart_ip"]["pdus"];
    const ordered_json& commands = report["commands"];
    ASSERT_EQ(pdus.size(), commands.size());
    ASSERT_GT(pdus.size(), 10u);

    std::vector<std::string> expected{"0,0,1,13,,", "1,0,1,13,,"};  // session initiate: 8 + 5 bytes of body
    int sequence = 1;
    for (std::size_t i = 0; i < pdus.size(); ++i) {
        const ordered_json& pdu = pdus[i];
        EXPECT_EQ(pdu["command"], commands[i]["number"]);
        EXPECT_EQ(pdu["response_code"], commands[i]["response_code"]);
        // The HART-IP byte counts: the header and the frame without its preambles.
        const auto request = hart::parse_hex(commands[i]["request"].get<std::string>());
        const auto reply = hart::parse_hex(commands[i]["reply"].get<std::string>());
        ASSERT_TRUE(request && reply);
        EXPECT_EQ(pdu["request_byte_count"], 8 + request->size() - static_cast<std::size_t>(hart::read(*request).preambles));
        EXPECT_EQ(pdu["response_byte_count"], 8 + reply->size() - static_cast<std::size_t>(hart::read(*reply).preambles));
        EXPECT_EQ(pdu["sequence_number"], ++sequence);
        const std::string fields = "3," + pdu["sequence_number"].dump() + ",";
        const std::string command = pdu["command"].dump();
        expected.push_back("0," + fields + pdu["request_byte_count"].dump() + "," + command + ",");
        expected.push_back("1," + fields + pdu["response_byte_count"].dump() + "," + command + "," + pdu["response_code"].dump());
    }
    const std::string close = std::to_string(sequence + 1);
    expected.push_back("0,1," + close + ",8,,");
    expected.push_back("1,1," + close + ",8,,");

    const std::string transport = udp() ? "udp" : "tcp";
    const std::string port = std::to_string(udp() ? served.server.udp_port() : served.server.tcp_port());
    const auto [status, output] =
        test_shell::run("tshark -r \"" + capture + "\" -d " + transport + ".port==" + port +
                  ",hart_ip -Y hart_ip -T fields -E separator=, -e hart_ip.message_type -e hart_ip.message_id -e hart_ip.transaction_id"
                  " -e hart_ip.msg_length -e hart_ip.pt.command -e hart_ip.pt.response_code",
              dir / "decoded.txt");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(test_shell::lines_of(output), expected) << output;
}

INSTANTIATE_TEST_SUITE_P(transport, hart_ip_commands, testing::Values(false, true), [](const auto& info) { return info.param ? "udp" : "tcp"; });

TEST(hart_ip_sessions, a_refused_session_and_nothing_listening_are_failures_with_their_reason) {
    scratch_dir dir;
    const std::string data = (dir / "data.json").string();
    const std::string original = "{\"tag\": \"KEEP\"}";
    tool_test::write_file(data, original);

    served_device served(std::nullopt, 1);
    hart::hart_ip_link_options holder;
    holder.port = served.server.tcp_port();
    const hart::hart_ip_link taken(holder);  // the server's one session
    const program_result refused = run_qrv410(joined({"upload", "--dataset", data}, served.reach(false)));
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "session initiate refused: all available sessions in use (status 15)")) << refused.err;
    EXPECT_EQ(tool_test::read_file(data), original);

    // A port nothing listens on: the server's own port once it stopped.
    const std::string port = std::to_string(served.server.tcp_port());
    served.server.stop();
    const program_result nobody = run_qrv410({"upload", "--dataset", data, "--hart-ip", "127.0.0.1:" + port, "--reply-timeout", "300"});
    EXPECT_EQ(nobody.status, 1);
    EXPECT_TRUE(contains(nobody.err, "HART-IP 127.0.0.1:" + port + " over TCP: ")) << nobody.err;
    EXPECT_EQ(tool_test::read_file(data), original);
}

TEST(connection_options, wrong_addresses_and_options_without_their_connection_are_usage_errors) {
    const std::vector<std::string> cases[] = {
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1:0"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1:70000"},
        {"read", "tag", "--online", "1", "--hart-ip", "[::1"},
        {"read", "tag", "--online", "1", "--hart-ip", ":5094"},
        {"read", "tag", "--online", "1", "--udp"},
        {"read", "tag", "--online", "1", "--tag", "TT"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--tag", "TT", "--polling-address", "1"},
        // A tag behind an I/O system has at most 32 characters; a device's own tag 8.
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--tag", std::string(33, 'T')},
        {"read", "tag", "--online", "1", "--serial", "/dev/null", "--tag", "NINECHARS"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--serial", "/dev/null"},
        {"read", "tag", "--online", "1", "--serial", "/dev/null", "--device", "d.json"},
        {"read", "tag", "--online", "1", "--rts-control", "always"},
        {"read", "tag", "--online", "1", "--serial", "/dev/null", "--rts-control", "sometimes"},
        {"read", "tag", "--online", "1", "--device-id", "100001"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--device-id", "0x1000000"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--device-id", "12a"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--device-id", "1", "--tag", "TT"},
        {"read", "tag", "--online", "1", "--hart-ip", "127.0.0.1", "--sub-device-access", "77"},
        {"scan"},
        {"scan", "--hart-ip", "127.0.0.1", "--polling-addresses", "0-3"},
        {"scan", "--serial", "/dev/null", "--polling-addresses", "9-3"},
        {"scan", "--hart-ip", "127.0.0.1", "--device-id", "1"},
        {"upload", "--hart-ip", "127.0.0.1", "--device-set", "tag=X"},
        {"device", "show", "--hart-ip", "127.0.0.1"},
    };
    for (const std::vector<std::string>& words : cases) {
        const program_result run = run_qrv410(words);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(words) << "\n" << run.err;
    }
}

// A host of thousands of characters is refused, and echoed cut, once.
TEST(hart_ip_options, a_host_name_beyond_any_host_name_is_refused_and_shown_cut) {
    const std::string host(5000, 'h');
    const program_result run = run_qrv410({"read", "tag", "--online", "1", "--hart-ip", host});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, "(5000 characters): a host name has at most 253 characters")) << run.err;
    EXPECT_LT(run.err.size(), 400u) << run.err;
}

// A HART-IP peer on a free loopback port that grants one session, then sends `flood_bytes` of
// publish messages before it answers anything else; token-passing PDUs get an empty answer (the
// device keeps silent).
class flooding_peer {
public:
    explicit flooding_peer(std::size_t flood_bytes)
        : listener_(platform::socket::listen_tcp("127.0.0.1", 0)), thread_([this, flood_bytes] { serve(flood_bytes); }) {}
    ~flooding_peer() { thread_.join(); }
    flooding_peer(const flooding_peer&) = delete;
    flooding_peer& operator=(const flooding_peer&) = delete;
    std::string reach() const { return "127.0.0.1:" + std::to_string(listener_.local_port()); }

private:
    void serve(std::size_t flood_bytes) {
        namespace hip = hart::hart_ip;
        constexpr auto wait = std::chrono::seconds(30);
        try {
            std::optional<platform::socket> connection = listener_.accept(wait);
            if (!connection) return;
            hip::reassembler stream;
            std::array<std::uint8_t, 2048> buffer;
            for (;;) {
                const std::optional<std::size_t> got = connection->receive(buffer, wait);
                if (!got || *got == 0) return;
                for (const hip::message& request : stream.feed(std::span(buffer).first(*got)).messages) {
                    const bool initiate = request.id == hip::message_id::session_initiate;
                    connection->send_all(hip::encode({hip::message_type::response, request.id, 0, request.sequence, initiate ? request.body : hart::bytes{}}),
                                         wait);
                    const hip::message publish{hip::message_type::publish, hip::message_id::token_passing_pdu, 0, 0, hart::bytes(1000, 0xAA)};
                    for (std::size_t sent = 0; initiate && sent < flood_bytes; sent += hip::header_bytes + publish.body.size())
                        connection->send_all(hip::encode(publish), wait);
                    if (request.id == hip::message_id::session_close) return;
                }
            }
        } catch (const platform::socket_error&) {
            // The client went away; the test reports what it saw of the run.
        }
    }

    platform::socket listener_;
    std::thread thread_;
};

// The pcap records after the file header, walked by their lengths: where the last whole one ends.
std::size_t end_of_records(const std::string& capture) {
    std::size_t at = 24;
    while (at + 16 <= capture.size()) {
        std::size_t length = 0;
        for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(capture[at + 8 + static_cast<std::size_t>(i)]);
        if (at + 16 + length > capture.size()) break;
        at += 16 + length;
    }
    return at;
}

// A peer that floods the session: the capture stops at --pcap-limit with whole packets, and the
// text and JSON reports say where it was cut; a capture within its limit reports no cut.
TEST(hart_ip_capture, a_flooding_peer_is_captured_up_to_the_limit_and_the_reports_say_so) {
    scratch_dir dir;
    constexpr std::size_t mib = 1 << 20;
    for (const bool json : {false, true}) {
        const flooding_peer peer(mib + mib / 4);
        const std::string capture = (dir / (json ? "json.pcap" : "text.pcap")).string();
        std::vector<std::string> words{"device", "send", "0", "--short", "--hart-ip", peer.reach(), "--pcap", capture, "--pcap-limit", "1"};
        if (json) words.push_back("--json");
        const program_result run = run_qrv410(words);
        ASSERT_EQ(run.status, 0) << run.err;
        if (json)
            EXPECT_EQ(ordered_json::parse(run.out)["hart_ip"]["capture"]["cut"], "capture cut at 1 MiB") << run.out;
        else
            EXPECT_TRUE(contains(run.out, "Capture: " + capture + ", capture cut at 1 MiB")) << run.out;
        const std::string written = read_file(capture);
        EXPECT_LE(written.size(), mib);
        EXPECT_GT(written.size(), mib - 1100);  // within one flooding packet of the limit
        EXPECT_EQ(end_of_records(written), written.size()) << "a packet cut in two";
    }

    served_device served;
    const std::string capture = (dir / "served.pcap").string();
    const ordered_json report = parsed(run_qrv410(joined({"device", "send", "0", "--json", "--pcap", capture}, served.reach(false))));
    EXPECT_EQ(report["hart_ip"]["capture"], (ordered_json{{"file", capture}, {"limit_mib", 64}, {"cut", nullptr}, {"failure", nullptr}}));
    EXPECT_EQ(end_of_records(read_file(capture)), read_file(capture).size());
}

// The capture of a run that found no device is what explains the failure: it takes its file's
// place, and no temporary file is left beside it.
TEST(hart_ip_capture, of_a_run_that_failed_takes_its_place_all_the_same) {
    scratch_dir dir;
    served_device served;
    const std::string capture = (dir / "session.pcap").string();
    tool_test::write_file(capture, "OLD");
    const program_result run =
        run_qrv410(joined({"read", "tag", "--online", "1", "--polling-address", "4", "--reply-timeout", "100", "--pcap", capture}, served.reach(false)));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(contains(run.err, "no device found by command 0 at polling address 4")) << run.err;
    const std::string written = read_file(capture);
    EXPECT_EQ(written.substr(0, 4), "\xD4\xC3\xB2\xA1");
    // The handshake, session initiate, three sends of command 0 with their empty answers and the
    // session close, each a whole packet.
    EXPECT_GT(written.size(), 24u + 14 * 70);
    EXPECT_EQ(end_of_records(written), written.size());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"session.pcap"});
}

TEST(hart_ip_options, a_capture_limit_is_a_positive_whole_number_of_mib_and_goes_with_pcap) {
    scratch_dir dir;
    const std::string capture = (dir / "session.pcap").string();
    // Nothing listens on port 1: a run that got past its options would fail with status 1.
    const std::vector<std::string> send{"device", "send", "0", "--hart-ip", "127.0.0.1:1", "--reply-timeout", "100"};
    for (const char* limit : {"0", "-1", "1.5", "x", "", "99999999999"}) {
        const program_result run = run_qrv410(joined(send, {"--pcap", capture, "--pcap-limit", limit}));
        EXPECT_EQ(run.status, 2) << "--pcap-limit " << limit << "\n" << run.err;
    }
    const program_result without_pcap = run_qrv410(joined(send, {"--pcap-limit", "1"}));
    EXPECT_EQ(without_pcap.status, 2) << without_pcap.err;
    EXPECT_TRUE(contains(without_pcap.err, "--pcap")) << without_pcap.err;
    // A limit of the right form passes the options; the run then meets the closed port.
    const program_result taken = run_qrv410(joined(send, {"--pcap", capture, "--pcap-limit", "1"}));
    EXPECT_EQ(taken.status, 1) << taken.err;
    EXPECT_TRUE(contains(taken.err, "HART-IP 127.0.0.1:1 over TCP: ")) << taken.err;
}

}  // namespace

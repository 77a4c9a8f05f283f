// qrv410's online commands through a HART modem's port, against the simulated transmitter served
// on a pseudo-terminal in this process: the same results as in-process; echo and noise before a
// reply skipped; a cut reply and a silent device handled by the resend rule (a write never sent
// again); a port that vanishes mid-transfer and a port in use leave the data set file as it was.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/frame.h"
#include "platform/serial_port.h"
#include "simulator/device.h"
#include "simulator/serial_server.h"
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

// The factory transmitter on a pseudo-terminal.
struct served_pty {
    explicit served_pty(simulator::serial_server_options options = {}) : server(device, std::move(options)) {}
    std::vector<std::string> reach(int reply_timeout_ms = 300) const {
        return {"--serial", server.path(), "--reply-timeout", std::to_string(reply_timeout_ms)};
    }
    simulator::device_state state() {
        auto lock = server.lock_device();
        return device.state();
    }
    simulator::device device;
    simulator::serial_server server;
};

TEST(serial_commands, upload_download_run_write_and_read_give_what_they_give_in_process) {
    scratch_dir dir;
    served_pty served;
    const tool_test::remote_reports reports =
        tool_test::expect_as_in_process(served.reach(), (dir / "device.json").string(), dir.path(), [&] { return served.state(); });
    const ordered_json& port = reports.upload["serial"];
    EXPECT_EQ(port["port"], served.server.path());
    EXPECT_EQ(port["found_by"], "command 0 at polling address 0");
    EXPECT_EQ(port["rts"], "not keyed (no modem lines)");
    EXPECT_TRUE(port["failure"].is_null());
    // The pseudo-terminal has no RTS line: said once, and the run goes on unkeyed.
    const program_result text = run_qrv410(joined({"read", "tag", "--online", "1"}, served.reach()));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "has no modem lines")) << text.out;
    EXPECT_TRUE(contains(text.out, " through the modem)\n")) << text.out;
    EXPECT_GT(reports.upload.value("measured_time_ms", 0.0), 0.0) << reports.upload;
    const program_result keyed = run_qrv410(joined({"read", "tag", "--online", "1", "--rts-control", "always"}, served.reach()));
    EXPECT_EQ(keyed.status, 1);
    EXPECT_TRUE(contains(keyed.err, served.server.path())) << keyed.err;
}

// A modem's echo of the request and line noise before the preambles are no part of the reply.
TEST(serial_commands, echo_and_noise_before_a_reply_are_skipped) {
    simulator::serial_server_options options;
    options.echo = true;
    options.noise = {0x00, 0x13, 0xFF, 0x7E};
    served_pty served(options);
    const ordered_json read = parsed(run_qrv410(joined({"read", "tag", "--online", "1", "--json"}, served.reach())));
    EXPECT_EQ(read["values"]["tag"]["value"]["BSTR"], "QRV410  ");
    for (const ordered_json& command : read["commands"]) EXPECT_EQ(command["attempt"], 1) << command;
}

// A reply that breaks off is unreadable: a read is sent three times, a write once.
TEST(serial_commands, a_cut_reply_is_sent_again_for_a_read_and_never_for_a_write) {
    simulator::serial_server_options options;
    options.cut_reply_after = 12;
    served_pty served(options);
    const program_result read = run_qrv410(joined({"read", "tag", "--online", "1", "--json"}, served.reach(200)));
    EXPECT_EQ(read.status, 1);
    // The finding's command 0 sent three times, each reply cut; the session then ends, so the
    // read's own requests go unanswered.
    const ordered_json read_report = ordered_json::parse(read.out);
    ASSERT_GE(read_report["commands"].size(), 3u) << read_report["commands"];
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const ordered_json& sent = read_report["commands"][attempt - 1];
        EXPECT_EQ(sent["attempt"], attempt);
        EXPECT_EQ(hart::parse_hex(sent["reply"].get<std::string>())->size(), 12u) << sent;
    }
    EXPECT_TRUE(contains(read.err, "no device found")) << read.err;

    {
        auto lock = served.server.lock_device();
        served.server.options().cut_reply_after.reset();
        served.device.state().fault_answers_left = 3;  // the finding, the write's own command 0 and its read of the old value, then silence
    }
    const program_result write = run_qrv410(joined({"write", "message", "LOST", "--online", "1", "--json"}, served.reach(200)));
    EXPECT_EQ(write.status, 1) << write.out;
    const ordered_json write_report = ordered_json::parse(write.out);
    ASSERT_GE(write_report["commands"].size(), 2u);
    const ordered_json& last = write_report["commands"].back();
    EXPECT_EQ(last["number"], 17);
    EXPECT_EQ(last["attempt"], 1);
    EXPECT_TRUE(last["reply"].is_null());
    EXPECT_TRUE(contains(write_report["failure"].get<std::string>(), "whether the device took the write is unknown")) << write_report["failure"];
}

// The adapter unplugged half-way: the run fails naming the port; nothing is saved.
TEST(serial_commands, a_port_that_vanishes_mid_transfer_leaves_the_data_set_file_as_it_was) {
    scratch_dir dir;
    simulator::serial_server_options options;
    options.turnaround = std::chrono::milliseconds(20);
    served_pty served(options);
    const std::string data = (dir / "data.json").string();
    const std::string original = "{\"tag\": \"KEEP\", \"input_filter\": 9.5}";
    tool_test::write_file(data, original);
    std::atomic<bool> done{false};
    std::thread unplug([&] {
        while (!done && served.server.requests_seen() < 6) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        served.server.vanish();
    });
    const program_result upload = run_qrv410(joined({"upload", "--dataset", data, "--json"}, served.reach()));
    done = true;
    unplug.join();
    EXPECT_EQ(upload.status, 1) << upload.out;
    EXPECT_EQ(tool_test::read_file(data), original);
    EXPECT_TRUE(contains(upload.err, "serial port " + served.server.path())) << upload.err;
    const ordered_json report = ordered_json::parse(upload.out);
    EXPECT_TRUE(report["saved"].is_null());
    EXPECT_FALSE(report["serial"]["failure"].is_null());
}

// Two runs on one port would mix their frames: the second is refused while the first holds it.
TEST(serial_commands, a_port_in_use_is_refused) {
    served_pty served;
    const platform::serial_port holder = platform::serial_port::open(served.server.path());
    const program_result read = run_qrv410(joined({"read", "tag", "--online", "1"}, served.reach()));
    EXPECT_EQ(read.status, 1);
    EXPECT_TRUE(contains(read.err, "in use")) << read.err;
    EXPECT_EQ(served.server.requests_seen(), 0u);
}

}  // namespace

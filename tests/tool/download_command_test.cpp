// qrv410 download and write as programs against the simulated transmitter: the lock across an
// upload-edit-download round trip, the choice of write requests, and failures that leave the data
// set file as it was.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/program_run.h"
#include "tests/tool/transfer_commands.h"

namespace {

using nlohmann::ordered_json;
using tool_test::commands_of;
using tool_test::contains;
using tool_test::method_command;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

class download_command : public testing::Test {
protected:
    program_result qrv410(std::vector<std::string> arguments) {
        for (const std::string& option : {std::string("--dataset"), data_set, std::string("--device"), device})
            arguments.push_back(option);
        return run_qrv410(arguments);
    }
    void edit(const std::string& name, const std::string& value) {
        const program_result run = run_qrv410({"set", name, value, "--dataset", data_set});
        ASSERT_EQ(run.status, 0) << name << " " << value << ": " << run.err;
    }
    ordered_json device_state() {
        return parsed(run_qrv410({"device", "show", "--json", "--device", device}))["state"];
    }

    scratch_dir dir;
    const std::string data_set = (dir / "data.json").string();
    const std::string device = (dir / "device.json").string();
};

// The lock across upload, edit and download: the framing methods decide it from the device's
// lock and the data set's code (583 is the release code).
TEST_F(download_command, the_lock_round_trip_follows_the_device_and_the_data_set_code) {
    struct round_trip {
        const char* title;
        int device_code;                  // the device's lock code before (583: unlocked)
        const char* data_set_code;        // the data set's code set before the download; null: as the upload left it
        int status;
        int device_code_after;
        const char* lock_line;
    };
    const round_trip cases[] = {
        {"(a) unlocked device, data set code 583", 583, "583", 0, 583, "Lock: device unlocked after the download"},
        {"(b) unlocked device, the code the upload left", 583, nullptr, 0, 0, "Lock: device locked with code 0 after the download"},
        {"(c) locked device, data set code 583", 1234, "583", 0, 1234, "Lock: device locked with code 1234 after the download"},
        {"(d) unlocked device, data set code 1234", 583, "1234", 0, 1234, "Lock: device locked with code 1234 after the download"},
        {"(e) locked device, locked data set", 1234, "77", 1, 1234, "Lock: device locked after the download"},
    };
    for (const round_trip& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(data_set);
        std::filesystem::remove(device);
        // The upload needs the device unlocked to take its values; it is locked afterwards.
        ASSERT_EQ(qrv410({"upload"}).status, 0);
        if (c.device_code != 583) {
            ASSERT_EQ(run_qrv410({"device", "set", "security_locking", std::to_string(c.device_code), "--device", device}).status, 0);
        }
        edit("sensor_type", "10");  // its post-edit methods reset the unit and the offset
        edit("tag", "NEWTAG");
        edit("input_filter", "5");
        // Last: a data set code other than 583 locks the data set against edits.
        if (c.data_set_code) edit("XDLsingleStorage__security_locking_OFFLINE", c.data_set_code);
        const std::string before = tool_test::read_file(data_set);

        const program_result download = qrv410({"download"});
        EXPECT_EQ(download.status, c.status) << download.out << download.err;
        EXPECT_TRUE(contains(download.out, c.lock_line)) << download.out;
        const ordered_json state = device_state();
        EXPECT_EQ(state["security_locking"], c.device_code_after);
        if (c.status != 0) {
            EXPECT_TRUE(contains(download.err, "Download aborted, device is locked.")) << download.err;
            EXPECT_EQ(tool_test::read_file(data_set), before);
            EXPECT_EQ(state["tag"], "QRV410") << "nothing written";
            continue;
        }
        EXPECT_EQ(state["sensor_type"], 10);
        EXPECT_EQ(state["tag"], "NEWTAG");
        EXPECT_EQ(state["input_filter"], 5);
        EXPECT_TRUE(contains(download.out, "each as written")) << download.out;

        // An upload from the device gives the edits back (unlocked first where the download locked it).
        if (c.device_code_after != 583) {
            ASSERT_EQ(run_qrv410({"device", "set", "security_locking", "583", "--device", device}).status, 0);
        }
        const std::string again = (dir / "again.json").string();
        ASSERT_EQ(run_qrv410({"upload", "--dataset", again, "--device", device}).status, 0);
        const ordered_json uploaded = ordered_json::parse(tool_test::read_file(again));
        EXPECT_EQ(uploaded["sensor_type"], 10);
        EXPECT_EQ(uploaded["tag"], "NEWTAG  ");  // the wire pads texts with blanks
        EXPECT_EQ(uploaded["input_filter"], 5.0);
        std::filesystem::remove(again);
    }
}

TEST_F(download_command, writes_go_once_each_with_the_fewest_requests_and_the_rest_is_listed_as_skipped) {
    edit("input_filter", "2.5");  // the device takes 2 with a warning
    const ordered_json report = parsed(qrv410({"download", "--json"}));
    const tool_test::sent_commands sent = commands_of(report);
    EXPECT_EQ(sent.framing, (std::vector<method_command>{{"__XDL__init_download", 0}, {"__XDL__init_download", 15}, {"__XDL__init_download", 15},
                                                          {"__XDL__post_download", 15}}));
    const std::set<int> read_only_parameters{1, 144, 150, 162, 163, 164};
    std::set<int> written_parameters;
    std::multiset<int> numbers;
    std::size_t writes = 0;
    for (const auto& [number, data] : sent.host) {
        numbers.insert(number);
        if (number == 145) {
            ASSERT_FALSE(data.empty());
            EXPECT_TRUE(written_parameters.insert(data[0]).second) << "parameter " << int(data[0]) << " written twice";
            EXPECT_FALSE(read_only_parameters.count(data[0])) << "read-only parameter " << int(data[0]) << " written";
        }
        if (number == 145 || number == 6 || number == 17 || number == 18 || number == 34 || number == 44) ++writes;
    }
    // Tag, descriptor and date travel together in one command 18.
    EXPECT_EQ(numbers.count(18), 1u);
    for (int number : {6, 17, 34, 44}) EXPECT_LE(numbers.count(number), 1u) << number;
    EXPECT_EQ(report["host_write_requests"], writes);
    for (const char* name : {"tag", "descriptor", "date", "sensor_type", "input_filter", "polling_address"})
        EXPECT_TRUE(contains(report["variables_written"].dump(), std::string("\"") + name + "\"")) << name;

    std::map<std::string, std::string> skipped;
    for (const ordered_json& skip : report["skipped"]) skipped[skip["name"].get<std::string>()] = skip["reason"].get<std::string>();
    EXPECT_EQ(skipped["nul_unit"], "no write command carries it");
    EXPECT_EQ(skipped["temp_compensation"], "read-only");
    EXPECT_EQ(skipped["rj_mode"], "not valid in the data set");

    EXPECT_EQ(report["warnings"].size(), 1u);
    EXPECT_TRUE(contains(report["warnings"].dump(), "Set to nearest possible value")) << report["warnings"];
    ASSERT_EQ(report["held_differently"].size(), 1u);
    EXPECT_EQ(report["held_differently"][0]["name"], "input_filter");
    EXPECT_EQ(report["refused_writes"], 0);
    EXPECT_EQ(report["saved"], data_set);
}

TEST_F(download_command, a_wrong_device_gets_no_write_and_no_lock_change) {
    edit("tag", "NEWTAG");
    const std::string before = tool_test::read_file(data_set);
    const program_result run = qrv410({"download", "--device-set", "device_type=213", "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "Download aborted, a wrong device is connected.")) << run.err;
    const ordered_json report = ordered_json::parse(run.out);
    EXPECT_EQ(commands_of(report).framing, (std::vector<method_command>{{"__XDL__init_download", 0}}));
    EXPECT_TRUE(commands_of(report).host.empty());
    EXPECT_EQ(tool_test::read_file(data_set), before);
}

// A refused write, a device that falls silent and a failing host call: the file stays as it was
// and the message names the variable and the command; the device locked for the download is
// locked again after a refused write.
TEST_F(download_command, a_failure_half_way_leaves_the_file_byte_identical_and_names_what_failed) {
    struct failure_case {
        const char* title;
        std::string file;  // the data set file's content
        std::vector<std::string> options;
        std::vector<std::string> named;
    };
    // A data set may hold a value the device refuses (bias beyond +-10).
    const failure_case cases[] = {
        {"refused write", "{\"bias\": 50.0, \"XDLsingleStorage__security_locking_OFFLINE\": 583}", {"--device-set", "security_locking=1234"},
         {"writing bias with command 145", "response 3: Value was too high"}},
        {"device stops answering", "{\"tag\": \"SILENT\"}", {"--device-set", "fault_answers_left=8"}, {"writing ", " with command ", "no reply"}},
        {"a host call fails", "{\"tag\": \"FAILING\"}", {"--fail-call", "400"}, {"0x80004005", "injected failure"}},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(device);
        tool_test::write_file(data_set, c.file);
        std::vector<std::string> arguments{"download", "--json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const program_result run = qrv410(arguments);
        EXPECT_EQ(run.status, 1) << run.out;
        for (const std::string& part : c.named) EXPECT_TRUE(contains(run.err, part)) << part << "\n" << run.err;
        EXPECT_TRUE(contains(run.err, "left as it was")) << run.err;
        EXPECT_EQ(tool_test::read_file(data_set), c.file);
        if (std::string(c.title) == "refused write") {
            const ordered_json report = ordered_json::parse(run.out);
            EXPECT_EQ(report["refused_writes"], 1);
            const auto framing = commands_of(report).framing;
            EXPECT_EQ(framing.back(), (method_command{"__XDL__post_download", 15}));
            EXPECT_EQ(device_state()["security_locking"], 1234) << "locked again with its own code";
        }
    }
}

// A data set value that no request can carry stops the download before its first command, with
// the variable and the reason: the device and the data set file stay as they were.
TEST_F(download_command, a_value_no_request_can_carry_refuses_the_download_before_any_command) {
    ASSERT_EQ(run_qrv410({"device", "set", "tag", "BEFORE", "--device", device}).status, 0);
    const std::string device_before = tool_test::read_file(device);
    struct bad_value {
        std::string file;
        const char* named;
    };
    const bad_value cases[] = {
        {R"({"tag": "TENCHARSXX"})", "`tag`"},
        {R"({"tag": "ABC~"})", "`tag`"},
        {R"({"tag": null})", "`tag`"},
        {"{\"message\": \"" + std::string(40, 'M') + "\"}", "`message`"},
        {R"({"polling_address": -1})", "`polling_address`"},
        {R"({"XDLsingleStorage__security_locking_OFFLINE": 40000})", "XDLsingleStorage__security_locking_OFFLINE"},
    };
    for (const bad_value& c : cases) {
        SCOPED_TRACE(c.file);
        tool_test::write_file(data_set, c.file);
        const program_result run = qrv410({"download", "--json"});
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_TRUE(contains(run.err, c.named)) << run.err;
        EXPECT_TRUE(contains(run.err, "nothing was sent to the device")) << run.err;
        EXPECT_EQ(ordered_json::parse(run.out).begin().key(), "error") << "no report, only the error: " << run.out;
        EXPECT_EQ(ordered_json::parse(run.out).size(), 1u) << run.out;
        EXPECT_EQ(tool_test::read_file(device), device_before);
        EXPECT_EQ(tool_test::read_file(data_set), c.file);
    }
}

// A download that unlocked a locked device and lost it before locking it again says so, with the
// code the device had and how to put it back.
TEST_F(download_command, a_device_left_unlocked_is_reported_with_the_code_to_restore) {
    tool_test::write_file(data_set, R"({"XDLsingleStorage__security_locking_OFFLINE": 583})");
    // The device answers __XDL__init_download's five commands (0, 15, 144, 145, 15) and then no more.
    const std::vector<std::string> lost{"--device-set", "security_locking=1234", "--device-set", "fault_answers_left=5"};
    std::vector<std::string> arguments{"download", "--json"};
    arguments.insert(arguments.end(), lost.begin(), lost.end());
    const program_result run = qrv410(arguments);
    EXPECT_EQ(run.status, 1) << run.err;
    const ordered_json report = ordered_json::parse(run.out);
    EXPECT_EQ(report["lock_changed"], (ordered_json{{"had", 1234}, {"has", "unknown"}, {"restore", 1234}})) << report["lock_changed"];
    EXPECT_EQ(device_state()["security_locking"], 583) << "the device took the unlock and never got the relock";

    // The text says the same, and its command restores the lock.
    std::filesystem::remove(device);
    std::vector<std::string> text_arguments{"download"};
    text_arguments.insert(text_arguments.end(), lost.begin(), lost.end());
    const program_result text = qrv410(text_arguments);
    EXPECT_TRUE(contains(text.out, "Lock left changed: the device was locked with code 1234 and now holds a code not known (it did not answer); "
                                   "to restore the lock, write 1234 back: qrv410 write security_locking 1234 --online 1"))
        << text.out;
    ASSERT_EQ(run_qrv410({"device", "set", "fault_answers_left", "-1", "--device", device}).status, 0);  // it answers again
    ASSERT_EQ(run_qrv410({"write", "security_locking", "1234", "--online", "1", "--device", device}).status, 0);
    EXPECT_EQ(device_state()["security_locking"], 1234);

    // A download that locks the device again reports no change.
    const program_result relocked = qrv410({"download", "--json"});
    EXPECT_EQ(relocked.status, 0) << relocked.err;
    EXPECT_FALSE(ordered_json::parse(relocked.out).contains("lock_changed"));
    EXPECT_EQ(device_state()["security_locking"], 1234);
}

TEST(write_command, the_value_goes_to_the_device_with_what_the_request_carries_beside_it_read_from_the_device_first) {
    scratch_dir dir;
    const std::string device = (dir / "device.json").string();
    const std::string data_set = (dir / "data.json").string();
    tool_test::write_file(data_set, "{\"descriptor\": \"FROM THE DATA SET\"}");
    const ordered_json report = parsed(run_qrv410({"write", "tag", "NEWTAG", "--online", "1", "--json", "--dataset", data_set, "--device", device}));
    std::vector<int> numbers;
    for (const ordered_json& command : report["commands"]) numbers.push_back(command["number"].get<int>());
    EXPECT_EQ(numbers, (std::vector<int>{0, 13, 18}));
    EXPECT_EQ(report["variables_written"], (ordered_json{"tag"}));
    const ordered_json state = parsed(run_qrv410({"device", "show", "--json", "--device", device}))["state"];
    EXPECT_EQ(state["tag"], "NEWTAG");
    EXPECT_EQ(state["descriptor"], "TEMP TRANSMITTER") << "the device's own descriptor, not the data set's";
    EXPECT_EQ(tool_test::read_file(data_set), "{\"descriptor\": \"FROM THE DATA SET\"}");

    // The check comes before anything is sent; a locked device refuses.
    const program_result too_high = run_qrv410({"write", "bias", "50", "--online", "1", "--device", device});
    EXPECT_EQ(too_high.status, 2);
    EXPECT_TRUE(contains(too_high.err, "cannot write bias: ")) << too_high.err;
    ASSERT_EQ(run_qrv410({"device", "set", "security_locking", "1234", "--device", device}).status, 0);
    const program_result locked = run_qrv410({"write", "bias", "1", "--online", "1", "--device", device});
    EXPECT_EQ(locked.status, 1);
    EXPECT_TRUE(contains(locked.err, "writing bias with command 145")) << locked.err;
    EXPECT_TRUE(contains(locked.err, "response 7")) << locked.err;
    EXPECT_EQ(run_qrv410({"write", "bias", "1", "--device", device}).status, 2) << "needs --online 1";
}

}  // namespace

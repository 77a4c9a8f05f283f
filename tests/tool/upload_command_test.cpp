// qrv410 upload and read as programs against the simulated transmitter: the data set gets the
// device's values and the lock state that the framing methods leave, the host's reads send each
// request once, and a wrong device, a device that stops answering or a failing host call leave
// the data set file as it was.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/frame.h"
#include "tests/tool/program_run.h"
#include "tests/tool/transfer_commands.h"

namespace {

using nlohmann::ordered_json;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;
using tool_test::commands_of;
using tool_test::contains;
using tool_test::method_command;
using tool_test::sent_commands;

class upload_command : public testing::Test {
protected:
    // A data set file that an upload must overwrite or keep: a tag, a filter and a locked data set.
    upload_command() { tool_test::write_file(file, original); }

    program_result upload(std::vector<std::string> options) {
        std::vector<std::string> arguments{"upload", "--dataset", file};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return run_qrv410(arguments);
    }
    ordered_json saved() const { return ordered_json::parse(tool_test::read_file(file)); }

    scratch_dir dir;
    const std::string file = (dir / "data.json").string();
    const std::string original =
        "{\"tag\": \"OLDTAG\", \"input_filter\": 9.5, \"XDLsingleStorage__security_locking_OFFLINE\": 77, "
        "\"__XDLsingleStorage_write_protect_offline\": 1}";
};

TEST_F(upload_command, an_unlocked_device_gives_the_data_set_its_values_each_read_sent_once_and_lock_code_0) {
    ordered_json report = parsed(upload({"--device-set", "tag=UPLOADED", "--device-set", "input_filter=5", "--device-set", "polling_address=0",
                                         "--device-set", "security_locking=583", "--json"}));
    EXPECT_EQ(report["saved"], file);
    EXPECT_TRUE(report["failure"].is_null());
    EXPECT_FALSE(report.contains("measured_time_ms")) << "in-process nothing is measured";

    const ordered_json data = saved();
    EXPECT_EQ(data["tag"], "UPLOADED");
    EXPECT_EQ(data["input_filter"], 5.0);
    EXPECT_EQ(data["security_locking"], 583);
    EXPECT_EQ(data["polling_address"], 0);
    // __XDL__post_upload: the data set is unlocked with lock code 0, whatever init_upload read.
    EXPECT_EQ(data["__XDLsingleStorage_write_protect_offline"], 0);
    EXPECT_EQ(data["XDLsingleStorage__security_locking_OFFLINE"], 0);
    EXPECT_NE(data.value("__XDL__OnlineMode", 0), 1) << "the online mode holds for the run only";

    // The framing methods send their own commands: command 0, 15 and the lock code by 144 (the
    // post-read actions send theirs too); __XDL__post_upload sends none.
    const sent_commands sent = commands_of(report);
    EXPECT_EQ(sent.framing, (std::vector<method_command>{{"__XDL__init_upload", 0}, {"__XDL__init_upload", 15}, {"__XDL__init_upload", 144}}));
    // The host's reads: no write, each request once, 144 once per device parameter.
    std::set<std::pair<int, hart::bytes>> distinct(sent.host.begin(), sent.host.end());
    EXPECT_EQ(distinct.size(), sent.host.size());
    std::set<int> parameters;
    for (const auto& [number, data_bytes] : sent.host) {
        EXPECT_TRUE(number != 6 && number != 17 && number != 18 && number != 19 && number != 145) << "a write command: " << number;
        if (number == 144) {
            ASSERT_EQ(data_bytes.size(), 1u);
            EXPECT_TRUE(parameters.insert(data_bytes[0]).second) << "parameter " << int(data_bytes[0]) << " read twice";
        }
    }
    EXPECT_TRUE(parameters.count(153)) << "security_locking is read by the host as well";
    EXPECT_EQ(report["host_requests"], sent.host.size());

    // Every variable of upload_variables is read or named as carried by no reply.
    std::set<std::string> accounted;
    for (const auto& name : report["variables_read"]) accounted.insert(name.get<std::string>());
    for (const auto& name : report["not_carried"]) EXPECT_TRUE(accounted.insert(name.get<std::string>()).second) << name;
    EXPECT_EQ(accounted.size(), 42u);
    EXPECT_TRUE(accounted.count("polling_address"));
    for (const char* name : {"tag", "input_filter", "measured_temp", "security_locking", "software_version"})
        EXPECT_TRUE(std::find(report["variables_read"].begin(), report["variables_read"].end(), name) != report["variables_read"].end()) << name;

    std::size_t bytes = 0;
    double time = 0;
    for (const ordered_json& command : report["commands"]) {
        bytes += hart::parse_hex(command["request"].get<std::string>())->size();
        if (!command["reply"].is_null()) bytes += hart::parse_hex(command["reply"].get<std::string>())->size();
        time += command["wire_time_ms"].get<double>();
    }
    EXPECT_EQ(report["bytes_on_wire"], bytes);
    EXPECT_DOUBLE_EQ(report["wire_time_ms"].get<double>(), time);
    EXPECT_EQ(report["commands_sent"], report["commands"].size());
}

TEST_F(upload_command, a_locked_device_leaves_the_data_set_locked_without_the_methods_reading_its_code) {
    ordered_json report = parsed(upload({"--device-set", "security_locking=1234", "--json"}));
    EXPECT_EQ(commands_of(report).framing, (std::vector<method_command>{{"__XDL__init_upload", 0}, {"__XDL__init_upload", 15}}));
    const ordered_json data = saved();
    EXPECT_EQ(data["__XDLsingleStorage_write_protect_offline"], 1);
    EXPECT_EQ(data["XDLsingleStorage__security_locking_OFFLINE"], 0);
    EXPECT_EQ(data["security_locking"], 1234) << "the host's own reads take the device's code";
}

TEST_F(upload_command, a_wrong_device_stops_with_reason_5_and_reads_nothing) {
    for (const bool json : {true, false}) {
        std::vector<std::string> options{"--device-set", "device_type=200"};
        if (json) options.push_back("--json");
        const program_result run = upload(options);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(contains(run.err, "Download aborted, a wrong device is connected.")) << run.err;
        EXPECT_TRUE(contains(run.err, "left as it was")) << run.err;
        EXPECT_EQ(tool_test::read_file(file), original);
        if (json) {
            const ordered_json report = ordered_json::parse(run.out);
            EXPECT_TRUE(commands_of(report).host.empty());
            EXPECT_EQ(commands_of(report).framing, (std::vector<method_command>{{"__XDL__init_upload", 0}}));
            EXPECT_TRUE(report["saved"].is_null());
        }
    }
}

// Half-way failures: the device falls silent after some frames, or a host call fails.
TEST_F(upload_command, a_failure_half_way_leaves_the_file_byte_identical_and_names_what_failed) {
    struct failure_case {
        const char* title;
        std::vector<std::string> options;
        std::vector<std::string> named;
    };
    const failure_case cases[] = {
        // init_upload's three frames, then two host reads answered: the third host read gets no reply.
        {"device stops answering", {"--device-set", "fault_answers_left=5"}, {"reading ", " with command ", "no reply"}},
        {"a host call fails", {"--fail-call", "200"}, {"0x80004005", "injected failure"}},
        // The last frames answered, then a post-read action's command gets no reply three times.
        {"device falls silent in a post-read action", {"--device-set", "fault_answers_left=33"}, {"(sent by ", "got no usable reply: no reply"}},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.title);
        const program_result run = upload(c.options);
        EXPECT_EQ(run.status, 1) << run.out;
        for (const std::string& part : c.named) EXPECT_TRUE(contains(run.err, part)) << part << "\n" << run.err;
        EXPECT_EQ(tool_test::read_file(file), original);
    }
}

// A transmitter with a broken sensor reports NaN ("no valid reading"): the upload keeps it in the
// data set as the string "NaN", which reads back as the number and shows by name.
TEST_F(upload_command, non_finite_values_from_the_device_are_saved_as_their_strings) {
    const program_result run = upload({"--device-set", "process_input=nan", "--device-set", "max_indicator=-inf"});
    ASSERT_EQ(run.status, 0) << run.err;
    const ordered_json values = saved();
    EXPECT_EQ(values["measured_temp"], "NaN");
    EXPECT_EQ(values["max_indicator"], "-Infinity");
    const program_result shown = run_qrv410({"show", "max_indicator", "--dataset", file});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(contains(shown.out, "-Infinity degC")) << shown.out;
    EXPECT_FALSE(contains(shown.out, "Invalid")) << shown.out;
    const ordered_json dumped = parsed(run_qrv410({"show", "measured_temp", "--dataset", file, "--json"}));
    EXPECT_EQ(dumped["value"], (ordered_json{{"R8", "NaN"}})) << dumped;
}

TEST_F(upload_command, text_summary_counts_variables_commands_bytes_and_loop_time) {
    const program_result run = upload({});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* part : {"Upload: ", " variables read", "Commands sent: ", "read requests of the host", "Bytes on the wire: ",
                             "Time on a 1200 bit/s loop: ", "Saved to "})
        EXPECT_TRUE(contains(run.out, part)) << part << "\n" << run.out;
    EXPECT_TRUE(run.err.empty()) << "no progress lines when standard error is no terminal: " << run.err;
    EXPECT_FALSE(contains(run.out, "measured")) << "in-process nothing is measured: " << run.out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// With --progress a log gets plain lines now and then, the last one among them, each naming the
// variables its request carries (a device parameter by its number and variable).
TEST_F(upload_command, progress_asked_for_goes_to_a_log_naming_the_variables_of_each_request) {
    const program_result run = upload({"--progress"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_TRUE(lines.front().starts_with("qrv410: [1/29] command 0 read_unique_identifier (manufacturer_id, device_type, ")) << lines.front();
    EXPECT_EQ(lines.back(), "qrv410: [29/29] command 144 read_unit_parameter 164 (nul_unit, kv_serial_no)");
    EXPECT_LT(lines.size(), 29u) << "at most one line a second, not one per request:\n" << run.err;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("qrv410: [") && line.ends_with(")")) << line;
        EXPECT_FALSE(contains(line, "variable_array_index")) << line;
    }

    const program_result read = run_qrv410({"read", "direction_output", "--online", "1", "--progress", "--json"});
    EXPECT_EQ(parsed(read)["variables_read"], ordered_json::array({"direction_output"}));
    EXPECT_EQ(lines_of(read.err).back(), "qrv410: [2/2] command 144 read_unit_parameter 35 (nul_unit, direction_output)") << read.err;
}

// A request sent again is a line of its own when it happens, with the attempt and what the send
// before it met.
TEST_F(upload_command, progress_tells_each_request_sent_again) {
    const std::string device = (dir / "device.json").string();
    ASSERT_EQ(run_qrv410({"device", "set", "fault_busy_replies", "1", "--device", device}).status, 0);
    struct resend_case {
        std::vector<std::string> run;
        int status;
        std::vector<std::string> lines;  // the lines of the sends again, in order
    };
    const std::string identify = "qrv410: [1/2] command 0 read_unique_identifier (manufacturer_id, device_type, request_preambles, universal_revision, "
                                 "transmitter_revision, software_revision, hardware_revision, physical_signaling_code, device_flags, device_id)";
    const std::string direction = "qrv410: [10/29] command 144 read_unit_parameter 35 (nul_unit, direction_output)";
    const resend_case cases[] = {
        {{"read", "tag", "--online", "1", "--device", device, "--progress"}, 0, {identify + " sent again (attempt 2: busy)"}},
        {{"upload", "--dataset", file, "--device-set", "fault_answers_left=12", "--progress"},
         1,
         {direction + " sent again (attempt 2: no reply)", direction + " sent again (attempt 3: no reply)"}},
    };
    for (const resend_case& c : cases) {
        const program_result run = run_qrv410(c.run);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> resent;
        for (const std::string& line : lines_of(run.err))
            if (contains(line, " sent again ")) resent.push_back(line);
        EXPECT_EQ(resent, c.lines) << run.err;
    }
}

TEST(read_command, variables_sharing_one_reply_take_one_command_after_the_identification) {
    ordered_json report = parsed(run_qrv410({"read", "tag", "descriptor", "date", "--online", "1", "--json"}));
    std::vector<int> numbers;
    for (const ordered_json& command : report["commands"]) numbers.push_back(command["number"].get<int>());
    EXPECT_EQ(numbers, (std::vector<int>{0, 13}));
    EXPECT_EQ(report["variables_read"], (ordered_json{"tag", "descriptor", "date"}));
    EXPECT_EQ(report["values"]["tag"]["value"], (ordered_json{{"BSTR", "QRV410  "}}));
    EXPECT_EQ(report["values"]["date"]["text"], "2024-01-15");
    EXPECT_TRUE(report["saved"].is_null());

    // The text form prints the values as show does.
    const program_result text = run_qrv410({"read", "tag", "input_filter", "--online", "1"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "  input_filter  1 s\n")) << text.out;
    EXPECT_TRUE(contains(text.out, "Read: 2 variables read")) << text.out;

    const program_result offline = run_qrv410({"read", "tag"});
    EXPECT_EQ(offline.status, 2);
    EXPECT_TRUE(contains(offline.err, "--online 1")) << offline.err;
}

}  // namespace

// qrv410 run as a program: method bodies run against the simulated transmitter, the commands and
// calls they made, what they committed and saved, abort handling, injected failures and refusals.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/frame.h"
#include "hart/link.h"
#include "simulator/device.h"
#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using tool_test::contains;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

// A command line refused with exit status 2, and what its message holds.
struct refusal_case {
    std::vector<std::string> arguments;
    const char* message;
};

std::vector<int> command_numbers(const ordered_json& run) {
    std::vector<int> numbers;
    for (const ordered_json& command : run["commands"]) numbers.push_back(command["number"].get<int>());
    return numbers;
}

// "Op(arg, arg)" of each call, with integers and texts as plain values.
std::vector<std::string> call_texts(const ordered_json& run) {
    std::vector<std::string> calls;
    for (const ordered_json& call : run["calls"]) {
        std::string text = call["op"].get<std::string>();
        text += '(';
        bool first = true;
        for (const ordered_json& arg : call["args"]) {
            if (!first) text += ", ";
            first = false;
            text += arg.is_string() ? arg.get<std::string>() : arg.dump();
        }
        text += ')';
        calls.push_back(text);
    }
    return calls;
}

// Sensor type 16 (thermocouple K) in degF: the method puts the sensor's whole range in that unit,
// and a data set file gets what the run committed but not what --set put in force.
TEST(run_command, reset_measured_unit_puts_the_sensor_range_and_saves_what_it_committed) {
    scratch_dir dir;
    const std::string file = (dir / "data.json").string();
    tool_test::write_file(file, "{\"tag\": \"KEPT\"}");
    ordered_json run = parsed(run_qrv410({"run", "reset_measured_unit", "--dataset", file, "--set", "sensor_type=16", "--set",
                                          "measured_unit=33", "--json"}));
    EXPECT_EQ(run["method"], "reset_measured_unit");
    EXPECT_TRUE(run["label"].is_null());
    EXPECT_EQ(call_texts(run), (std::vector<std::string>{"GetIntegerValue(measured_unit)", "GetIntegerValue(__XDL__OnlineMode)",
                                                         "GetIntegerValue(sensor_type)", "GetIntegerValue(measured_unit)",
                                                         "PutFloatValue(matrix_4ma_value, -454.0)", "PutFloatValue(matrix_20ma_value, 2501.60009765625)",
                                                         "SaveValues()"}));
    EXPECT_EQ(run["saves"], 1);
    EXPECT_TRUE(run["commands"].empty());
    EXPECT_EQ(run["wire_time_ms"], 0.0);
    EXPECT_EQ(run["changed"], (ordered_json{{"matrix_4ma_value", {{"before", {{"R8", 0.0}}}, {"after", {{"R8", -454.0}}}}},
                                            {"matrix_20ma_value", {{"before", {{"R8", 100.0}}}, {"after", {{"R8", 2501.6}}}}}}));
    EXPECT_EQ(run["saved"], file);

    ordered_json saved = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(saved["tag"], "KEPT");
    EXPECT_EQ(saved["matrix_4ma_value"], -454.0);
    EXPECT_EQ(saved["matrix_20ma_value"], 2501.6);
    EXPECT_EQ(saved.size(), 3u) << saved << ": --set holds for the run only";

    // Offline guard: online the body ends at its guard, commits nothing and the file stays.
    const std::string kept = tool_test::read_file(file);
    ordered_json online = parsed(run_qrv410({"run", "reset_measured_unit", "--dataset", file, "--online", "1", "--set", "sensor_type=0", "--json"}));
    EXPECT_EQ(online["saves"], 0);
    EXPECT_TRUE(online["changed"].empty());
    EXPECT_TRUE(online["saved"].is_null());
    EXPECT_EQ(tool_test::read_file(file), kept);
}

TEST(run_command, text_output_names_the_method_and_shows_the_changed_values_as_show_does) {
    const program_result run = run_qrv410({"run", "reset_measured_unit", "--set", "sensor_type=16", "--set", "measured_unit=degF"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Method reset_measured_unit\n"
                       "No command sent.\n"
                       "Saves: 1\n"
                       "Values committed:\n"
                       "  matrix_4ma_value   0.00 degF    ->  -454.00 degF\n"
                       "  matrix_20ma_value  100.00 degF  ->  2501.60 degF\n"
                       "Wire time: 0.0 ms (0 exchanges)\n");
    const program_result shown = run_qrv410({"show", "matrix_4ma_value", "--set", "sensor_type=16", "--set", "measured_unit=degF", "--set",
                                             "matrix_4ma_value=-454"});
    EXPECT_TRUE(contains(shown.out, "-454.00 degF")) << shown.out;
}

// __XDL__init_download online against a device and data set in each lock state; a wrong device
// type stops after command 0 with reason 5, also when that device reports write protection.
TEST(run_command, init_download_follows_the_lock_of_device_and_data_set_and_stops_at_a_wrong_device) {
    struct download_case {
        const char* title;
        std::vector<std::string> options;
        std::vector<int> commands;
        int abort_process;
        std::int64_t device_lock_after;
    };
    const download_case cases[] = {
        {"unlocked device and data set", {}, {0, 15, 15}, 0, 583},
        {"locked device, unlocked data set", {"--device-set", "security_locking=1234"}, {0, 15, 144, 145, 15}, 0, 583},
        {"locked device and data set", {"--device-set", "security_locking=1234", "--set", "XDLsingleStorage__security_locking_OFFLINE=77"},
         {0, 15, 15}, 2, 1234},
        {"wrong device type", {"--device-set", "device_type=200"}, {0}, 5, 583},
        {"wrong device type, locked", {"--device-set", "device_type=200", "--device-set", "security_locking=1234"}, {0}, 5, 1234},
    };
    for (const download_case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> arguments{"run", "__XDL__init_download", "--online", "1", "--json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ordered_json run = parsed(run_qrv410(arguments));
        EXPECT_EQ(command_numbers(run), c.commands);
        for (const ordered_json& command : run["commands"]) EXPECT_EQ(command["response_code"], 0) << command;
        EXPECT_EQ(run["device"]["state"]["security_locking"], c.device_lock_after);
        ordered_json& reason = run["changed"]["__XDL__abort_process"];
        EXPECT_EQ(reason.is_null() ? 0 : reason["after"]["I2"].get<int>(), c.abort_process);
    }

    // Only the unlock leaves the lock otherwise than the run found it, and the report says how to
    // put it back.
    for (const download_case& c : cases) {
        std::vector<std::string> arguments{"run", "__XDL__init_download", "--online", "1", "--json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ordered_json run = parsed(run_qrv410(arguments));
        if (c.commands.size() == 5)
            EXPECT_EQ(run["lock_changed"], (ordered_json{{"had", 1234}, {"has", 583}, {"restore", 1234}})) << c.title;
        else
            EXPECT_FALSE(run.contains("lock_changed")) << c.title;
    }
    const program_result unlocked = run_qrv410({"run", "__XDL__init_download", "--online", "1", "--device-set", "security_locking=1234"});
    EXPECT_NE(unlocked.out.find("Lock left changed: the device was locked with code 1234 and now holds code 583; to restore the lock, write 1234 "
                                "back: qrv410 write security_locking 1234 --online 1\n"),
              std::string::npos)
        << unlocked.out;

    // The wrong device's run, call by call: command 0, the device type, reason 5 and one save.
    ordered_json wrong = parsed(run_qrv410({"run", "__XDL__init_download", "--online", "1", "--device-set", "device_type=200", "--json"}));
    EXPECT_EQ(call_texts(wrong), (std::vector<std::string>{"SetCommStatusReaction(255, 0)", "SetResponseCodeReaction(0)", "SetDeviceStatusReaction(255, 0)",
                                                           "GetIntegerValue(__XDL__OnlineMode)", "SendCommand(0)", "AbortRequested()",
                                                           "GetIntegerValue(device_type)", "PutIntegerValue(__XDL__abort_process, 5)", "SaveValues()"}));
    EXPECT_EQ(wrong["saves"], 1);
    EXPECT_EQ(wrong["changed"]["device_type"]["after"], (ordered_json{{"I2", 200}}));
}

// The locked device kept in a file: unlocked by the run, and the file and the printed device agree.
TEST(run_command, a_device_file_receives_the_commands_and_json_carries_the_frames) {
    scratch_dir dir;
    const std::string device_file = (dir / "device.json").string();
    ASSERT_EQ(run_qrv410({"device", "set", "security_locking", "1234", "--device", device_file}).status, 0);
    ordered_json run = parsed(run_qrv410({"run", "__XDL__init_download", "--online", "1", "--device", device_file, "--json"}));
    EXPECT_EQ(run["label"], "__XDL__init_download");
    ASSERT_EQ(command_numbers(run), (std::vector<int>{0, 15, 144, 145, 15}));
    EXPECT_EQ(run["changed"]["backup_security_locking"]["after"], (ordered_json{{"I2", 1234}}));
    EXPECT_EQ(run["changed"]["__XDLsingleStorage_DeviceWasLockedBeforeDownload"]["after"], (ordered_json{{"I2", 1}}));

    // Command 0 goes to polling address 0; every frame and its time as the simulator makes them.
    const ordered_json& first = run["commands"][0];
    EXPECT_EQ(first["request"], hart::hex_text(hart::encode_request(hart::address::short_form(0), 0, {}, 5)));
    EXPECT_EQ(first["attempt"], 1);
    EXPECT_EQ(first["method"], "__XDL__init_download");
    double total = 0;
    for (const ordered_json& command : run["commands"]) {
        const auto request = hart::parse_hex(command["request"].get<std::string>());
        const auto reply = hart::parse_hex(command["reply"].get<std::string>());
        ASSERT_TRUE(request && reply) << command;
        EXPECT_DOUBLE_EQ(command["wire_time_ms"].get<double>(), hart::exchange_time(request->size(), reply->size()).count()) << command;
        total += command["wire_time_ms"].get<double>();
    }
    EXPECT_DOUBLE_EQ(run["wire_time_ms"].get<double>(), total);
    const ordered_json write = run["commands"][3];
    const auto write_reply = hart::read_reply(*hart::parse_hex(write["reply"].get<std::string>()));
    ASSERT_TRUE(std::holds_alternative<hart::reply>(write_reply));
    EXPECT_EQ(std::get<hart::reply>(write_reply).data, (hart::bytes{153, 251, 0x02, 0x47}));  // parameter 153 := 583

    ordered_json kept = parsed(run_qrv410({"device", "--device", device_file, "--json"}));
    EXPECT_EQ(kept, run["device"]);
    EXPECT_EQ(kept["state"]["security_locking"], 583);
    EXPECT_EQ(kept["derived"]["write_protect"], 0);

    // The text form: each command with its name, attempt and response.
    const program_result text = run_qrv410({"run", "__XDL__init_download", "--online", "1", "--device-set", "security_locking=1234"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* part : {"Method __XDL__init_download\n", "Commands sent:\n", "read_unique_identifier", "write_unit_parameter",
                             "attempt 1", "response 0", "Saves: 1\n", "backup_security_locking", "Wire time: "})
        EXPECT_TRUE(contains(text.out, part)) << part << "\n" << text.out;
}

// An abort request after the first command: the abort methods run in order with InAbort and share
// the run's values; an empty list ends the body with nothing committed.
TEST(run_command, abort_after_a_command_runs_the_abort_methods_and_skips_the_rest_of_the_body) {
    ordered_json with_methods = parsed(run_qrv410({"run", "__XDL__init_upload", "--abort-after-command", "1", "--abort-methods",
                                                   "__XDL__post_upload,post_edit_security_locking_OFFLINE", "--json"}));
    EXPECT_EQ(command_numbers(with_methods), std::vector<int>{0});
    EXPECT_EQ(with_methods["abort_methods"], (ordered_json{"__XDL__post_upload", "post_edit_security_locking_OFFLINE"}));
    EXPECT_EQ(with_methods["saves"], 2) << "one save in each abort method, none in the aborted body";
    EXPECT_EQ(with_methods["changed"]["XDLsingleStorage__security_locking_OFFLINE"]["after"], (ordered_json{{"I2", 0}}));
    EXPECT_EQ(with_methods["changed"]["__XDLsingleStorage_write_protect_offline"]["after"], (ordered_json{{"I2", 1}}));
    std::vector<std::string> receivers;
    for (const ordered_json& call : with_methods["calls"])
        if (call["op"] == "SaveValues") receivers.push_back(call["receiver"].get<std::string>());
    EXPECT_EQ(receivers, (std::vector<std::string>{"DDMethodServices(__XDL__post_upload)", "DDMethodServices(post_edit_security_locking_OFFLINE)"}));

    scratch_dir dir;
    const std::string file = (dir / "data.json").string();
    tool_test::write_file(file, "{\"tag\": \"KEPT\"}");
    const program_result empty = run_qrv410({"run", "__XDL__init_upload", "--abort-after-command", "1", "--dataset", file});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(contains(empty.out, "Abort requested: the abort path ran no abort method (the list is empty)")) << empty.out;
    EXPECT_TRUE(contains(empty.out, "Saves: 0\nNo value changed.\n")) << empty.out;
    EXPECT_EQ(tool_test::read_file(file), "{\"tag\": \"KEPT\"}");

    // Without the abort request the body goes on to its lock handling.
    ordered_json whole = parsed(run_qrv410({"run", "__XDL__init_upload", "--json"}));
    EXPECT_EQ(command_numbers(whole), (std::vector<int>{0, 15, 144}));
    EXPECT_TRUE(whole["abort_methods"].is_null());
}

// A command that gets "busy" is sent again; one that gets no usable reply is sent three times, then
// the host requests an abort.
TEST(run_command, each_send_of_a_command_is_listed_with_its_attempt) {
    struct retry_case {
        const char* fault;
        std::vector<std::pair<int, ordered_json>> sends;  // command, response code
        bool aborted;
    };
    const retry_case cases[] = {
        {"fault_busy_replies=1", {{0, 32}, {0, 0}, {15, 0}, {144, 0}}, false},
        {"fault_answers_left=0", {{0, nullptr}, {0, nullptr}, {0, nullptr}}, true},
        {"fault_bad_parity=1", {{0, nullptr}, {0, nullptr}, {0, nullptr}}, true},
    };
    for (const retry_case& c : cases) {
        SCOPED_TRACE(c.fault);
        ordered_json run = parsed(run_qrv410({"run", "__XDL__init_upload", "--device-set", c.fault, "--json"}));
        std::vector<std::pair<int, ordered_json>> sends;
        std::vector<int> attempts;
        for (const ordered_json& command : run["commands"]) {
            sends.emplace_back(command["number"].get<int>(), command["response_code"]);
            attempts.push_back(command["attempt"].get<int>());
        }
        EXPECT_EQ(sends, c.sends);
        if (c.aborted) {
            EXPECT_EQ(attempts, (std::vector<int>{1, 2, 3}));
            EXPECT_EQ(run["abort_methods"], ordered_json::array());
            EXPECT_EQ(run["saves"], 0);
        } else {
            EXPECT_EQ(attempts, (std::vector<int>{1, 2, 1, 1}));
        }
    }
    const program_result silent = run_qrv410({"run", "__XDL__init_upload", "--device-set", "fault_answers_left=0"});
    ASSERT_EQ(silent.status, 0) << silent.err;
    EXPECT_TRUE(contains(silent.out, "  0  read_unique_identifier  attempt 3  no reply\n")) << silent.out;
    // A request and the slave time-out, three times: 3 x (10 + 28) characters.
    EXPECT_TRUE(contains(silent.out, "Wire time: 1.04 s (3 exchanges)\n")) << silent.out;
    const program_result busy = run_qrv410({"run", "__XDL__init_upload", "--device-set", "fault_busy_replies=1"});
    EXPECT_TRUE(contains(busy.out, "  0    read_unique_identifier  attempt 1  response 32: Busy\n")) << busy.out;
}

TEST(run_command, builtin_calls_and_byte_strings_are_among_the_calls) {
    ordered_json run = parsed(run_qrv410({"run", "method_loc_product_code", "--set", "product_code=1.0203", "--json"}));
    std::vector<std::string> ops;
    for (const ordered_json& call : run["calls"]) ops.push_back(call["class"].get<std::string>() + "." + call["op"].get<std::string>());
    const auto builtin = std::find(ops.begin(), ops.end(), "DDMethodServices.CallBuiltin");
    ASSERT_NE(builtin, ops.end());
    // The byte string of the text is made and filled before the builtin call that passes it.
    EXPECT_EQ(std::count(ops.begin(), builtin, "DDByteString.SetByte"), 7);
    EXPECT_EQ(std::count(builtin, ops.end(), "DDByteString.SetByte"), 0);
    EXPECT_EQ(run["calls"][static_cast<std::size_t>(builtin - ops.begin())]["args"][2], (ordered_json{{"ByteString", {49, 46, 48, 50, 46, 48, 51}}}));
    EXPECT_EQ(std::vector<std::string>(builtin, ops.end()),
              (std::vector<std::string>{"DDMethodServices.CallBuiltin", "DDMethodServices.AbortRequested", "DDMethodServices.SaveValues"}));
    EXPECT_EQ(run["changed"]["__XDL__XDLsingleStorage_loc_product_code"]["after"], (ordered_json{{"BSTR", "1.02.03"}}));
}

// A failed host call ends the run with exit status 1 and its HRESULT; the data set file stays byte
// for byte (though a save before the failure committed values), the device file is saved.
TEST(run_command, a_failed_call_exits_1_and_leaves_the_data_set_file_untouched) {
    scratch_dir dir;
    const std::string file = (dir / "data.json").string();
    const std::string device_file = (dir / "device.json").string();
    const std::string content = "{\n  \"tag\": \"KEPT\", \"sensor_type\": 16, \"measured_unit\": 37\n}\n";
    tool_test::write_file(file, content);

    // Offline: the call to the services, three reactions, the guard, the put and two saves.
    ordered_json offline = parsed(run_qrv410({"run", "__XDL__init_download", "--json"}));
    ASSERT_EQ(offline["calls"].size(), 7u);
    const program_result second_save = run_qrv410({"run", "__XDL__init_download", "--dataset", file, "--json", "--fail-call", "8", "--fail-with", "E_OUTOFMEMORY"});
    EXPECT_EQ(second_save.status, 1);
    EXPECT_TRUE(contains(second_save.err, "0x8007000E")) << second_save.err;
    EXPECT_TRUE(contains(second_save.err, "injected failure of call 8")) << second_save.err;
    ordered_json partial = ordered_json::parse(second_save.out);
    EXPECT_EQ(partial["saves"], 1);
    EXPECT_EQ(partial["changed"]["__XDL__abort_process"]["after"], (ordered_json{{"I2", 4}}));
    EXPECT_TRUE(partial["saved"].is_null());
    EXPECT_TRUE(contains(partial["failure"].get<std::string>(), "0x8007000E")) << partial["failure"];
    EXPECT_EQ(partial["calls"].back()["hr"], "0x8007000E");
    EXPECT_EQ(tool_test::read_file(file), content);

    // Online, the first call failing ends the run before any command; a failing SaveValues after
    // commands leaves the device file with what the commands did (the cold start reported).
    const program_result first = run_qrv410({"run", "reset_measured_unit", "--dataset", file, "--fail-call", "1"});
    EXPECT_EQ(first.status, 1);
    EXPECT_TRUE(contains(first.err, "0x80004005")) << first.err;
    EXPECT_EQ(tool_test::read_file(file), content);
    ordered_json upload = parsed(run_qrv410({"run", "__XDL__init_upload", "--json"}));
    const std::string last_call = std::to_string(upload["calls"].size() + 1);
    const program_result failed_upload = run_qrv410({"run", "__XDL__init_upload", "--dataset", file, "--device", device_file, "--fail-call", last_call});
    EXPECT_EQ(failed_upload.status, 1);
    EXPECT_TRUE(contains(failed_upload.err, "SaveValues")) << failed_upload.err;
    EXPECT_EQ(tool_test::read_file(file), content);
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(device_file))["cold_start"], 0);

    // Beyond the run's calls nothing fails and the run is complete.
    const program_result beyond = run_qrv410({"run", "__XDL__init_download", "--fail-call", "9"});
    EXPECT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_TRUE(contains(beyond.err, "made 8 host calls; nothing failed")) << beyond.err;

    // A failure of the module itself (the product code overflows its text) is the same exit.
    const program_result overflow = run_qrv410({"run", "method_loc_product_code", "--set", "product_code=3.3"});
    EXPECT_EQ(overflow.status, 1);
    EXPECT_TRUE(contains(overflow.err, "0x8002000A")) << overflow.err;
}

// METHOD is a name or, in the chosen language only, a label (without regard to case); a miss
// names the nearest methods and every method with its label.
TEST(run_command, finds_a_method_by_its_label_in_the_chosen_language) {
    const std::vector<std::vector<std::string>> by_label{{"run", "Reset indicators", "--online", "1", "--yes", "--json"},
                                                         {"run", "schleppzeiger ZURÜCKSETZEN", "--lang", "de", "--online", "1", "--yes", "--json"}};
    for (const std::vector<std::string>& arguments : by_label) {
        SCOPED_TRACE(arguments[1]);
        const ordered_json run = parsed(run_qrv410(arguments));
        EXPECT_EQ(run["method"], "Method_ResetIndicators");
        EXPECT_EQ(command_numbers(run), (std::vector<int>{145, 145}));
    }

    const program_result other_language = run_qrv410({"run", "Reset indicators", "--lang", "de", "--online", "1", "--yes"});
    EXPECT_EQ(other_language.status, 2);
    EXPECT_TRUE(contains(other_language.err, "Method_ResetIndicators (Schleppzeiger zurücksetzen)")) << other_language.err;

    const program_result miss = run_qrv410({"run", "Reset everything"});
    EXPECT_EQ(miss.status, 2);
    EXPECT_TRUE(contains(miss.err, "there is no method named \"Reset everything\"; the methods are recalc_offset_relative,")) << miss.err;
    EXPECT_TRUE(contains(miss.err, "Method_Preset (Device reset), ST_Method_ResetLastDiagnostic (Last diagnostics reset)")) << miss.err;

    const program_result misspelt = run_qrv410({"run", "Method_Prest"});
    EXPECT_EQ(misspelt.status, 2);
    EXPECT_TRUE(contains(misspelt.err, "did you mean Method_Preset? The methods are")) << misspelt.err;
}

// A method that changes the device is refused before anything reaches the device: offline, where
// it would do nothing, with the option that runs it; off a terminal without --yes.
TEST(run_command, a_method_that_changes_the_device_runs_only_online_and_with_yes_off_a_terminal) {
    scratch_dir dir;
    const std::string device = (dir / "device.json").string();
    const refusal_case refusals[] = {
        {{"run", "Method_Preset", "--online", "1"}, "Method_Preset (Device reset) resets the device to its factory settings; not run: add --yes"},
        {{"run", "Reset indicators", "--yes"}, "Method_ResetIndicators (Reset indicators) resets the device's minimum and maximum indicators and "
                                               "acts only online; not run: run it with --online 1"},
        {{"run", "HO_Method_ResetConfigChanged_1", "--online", "0", "--yes"}, "acts only online; not run: run it with --online 1"},
    };
    for (const refusal_case& r : refusals) {
        std::vector<std::string> arguments = r.arguments;
        arguments.insert(arguments.end(), {"--device", device});
        const program_result run = run_qrv410(arguments);
        EXPECT_EQ(run.status, 2) << r.message;
        EXPECT_TRUE(contains(run.err, r.message)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(device)) << "the device got nothing";
    }

    const ordered_json confirmed = parsed(run_qrv410({"run", "Method_Preset", "--online", "1", "--yes", "--device", device, "--json"}));
    EXPECT_EQ(command_numbers(confirmed), std::vector<int>{145});
    EXPECT_TRUE(std::filesystem::exists(device));
    // A method that changes nothing in the device asks for nothing.
    EXPECT_EQ(run_qrv410({"run", "merge_diagnostic_code_and_simulation_mode", "--online", "1"}).status, 0);
}

TEST(run_command, refuses_bad_usage_with_exit_status_2) {
    scratch_dir dir;
    const std::string file = (dir / "both.json").string();
    const refusal_case cases[] = {
        {{"run", "method_preset"}, "there is no method named \"method_preset\""},
        {{"run", "measured_temp"}, "there is no method named \"measured_temp\""},
        {{"run"}, "METHOD is required"},
        {{"run", "Method_Preset", "--abort-methods", "Method_ResetIndicators,nosuch"}, "--abort-methods: there is no method named \"nosuch\""},
        {{"run", "Method_Preset", "--abort-after-command", "0"}, "\"0\" is no number of commands"},
        {{"run", "Method_Preset", "--abort-after-command", "x"}, "\"x\" is no number of commands"},
        {{"run", "Method_Preset", "--device-set", "nosuch=1"}, "\"nosuch\" is no field of the simulated device"},
        {{"run", "Method_Preset", "--device-set", "sensor_type=x"}, "\"x\" is no whole number"},
        {{"run", "Method_Preset", "--device-set", "sensor_type"}, "NAME=VALUE"},
        {{"run", "Method_Preset", "--fail-call", "0"}, "calls count from 1"},
        {{"run", "Method_Preset", "--fail-with", "E_FAIL"}, "requires --fail-call"},
        {{"run", "Method_Preset", "--dataset", file, "--device", (dir.path() / "." / "both.json").string()}, "name the same file"},
    };
    for (const refusal_case& c : cases) {
        const program_result result = run_qrv410(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message << "\n" << result.out;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    }
}

}  // namespace

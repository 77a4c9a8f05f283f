// What a script relies on, through the program: with --json, one JSON document on standard output
// whatever happened, failures included; the reference of the JSON's codes as the tool writes it;
// dates typed as YYYY-MM-DD wherever a date is given.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/program_run.h"

namespace {

using namespace tool_test;
using nlohmann::ordered_json;

struct failure_case {
    const char* what;
    std::vector<std::string> words;  // --json is added; FILE stands for a file in the test's folder that does not exist
    int status;
    const char* message;  // a part of the message
};

// Every failure prints {"error": {kind, message, exit_status}} as the only JSON document, the
// message the one on standard error, the human text still there.
TEST(json_failure, is_one_json_object_with_the_error_on_every_failure_path) {
    scratch_dir dir;
    const std::string missing = (dir / "missing.json").string();
    const failure_case cases[] = {
        {"a missing operand (parser)", {"set", "bias"}, 2, "VALUE is required"},
        {"a value out of range (parser)", {"menu", "--online", "5"}, 2, "--online"},
        {"an unknown option (parser)", {"show", "tag", "--bogus"}, 2, "--bogus"},
        {"an option before an unknown command", {"--json", "frobnicate"}, 2, "unknown command \"frobnicate\""},
        {"an unknown name", {"show", "nosuch"}, 2, "there is no item named \"nosuch\""},
        {"a value the device cannot take", {"set", "input_filter", "abc"}, 2, "input_filter"},
        {"a missing data set file", {"dump", "--dataset", missing}, 2, "missing.json"},
        {"a module that does not load", {"info", "--module", missing}, 1, "cannot load"},
        {"a device action that does not exist", {"device", "explode"}, 2, "explode"},
    };
    for (const failure_case& failure : cases) {
        std::vector<std::string> words = failure.words;
        if (words.front() != "--json") words.push_back("--json");
        const program_result result = run_qrv410(words);
        EXPECT_EQ(result.status, failure.status) << failure.what;
        const ordered_json document = ordered_json::parse(result.out, nullptr, false);
        ASSERT_TRUE(document.is_object()) << failure.what << ": " << result.out;
        EXPECT_EQ(document.size(), 1u) << failure.what << ": " << result.out;
        const ordered_json& error = document["error"];
        EXPECT_EQ(error["kind"], failure.status == 2 ? "usage" : "failure") << failure.what;
        EXPECT_EQ(error["exit_status"], failure.status) << failure.what;
        const std::string message = error["message"].get<std::string>();
        EXPECT_TRUE(contains(message, failure.message)) << failure.what << ": " << message;
        EXPECT_TRUE(result.err.starts_with("qrv410: " + message + "\n")) << failure.what << ": " << result.err;
    }
}

// A transfer that fails prints its report; the error joins it, so the output stays one object.
TEST(json_failure, of_a_transfer_joins_the_report_it_printed) {
    const program_result result = run_qrv410({"upload", "--json", "--fail-call", "3"});
    EXPECT_EQ(result.status, 1) << result.err;
    const ordered_json report = ordered_json::parse(result.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << result.out;
    EXPECT_TRUE(report.contains("commands_sent")) << "the report is kept: " << result.out;
    EXPECT_EQ(report["error"]["kind"], "failure");
    EXPECT_EQ(report["error"]["exit_status"], 1);
    EXPECT_EQ(report["error"]["message"], report["failure"]) << result.out;
}

TEST(json_failure, leaves_text_runs_and_successes_as_they_were) {
    const program_result text = run_qrv410({"show", "nosuch"});
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.out, "");
    const program_result success = run_qrv410({"show", "tag", "--json"});
    EXPECT_FALSE(parsed(success).contains("error")) << success.out;
}

// docs/json-codes.md is what the tool writes from its tables now: a code named in the reports
// and missing from the reference (or the other way round) fails here.
TEST(json_codes, the_reference_in_docs_is_what_the_tool_writes) {
    const program_result written = run_qrv410({"json-codes"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(read_file(std::filesystem::path(QRV_SOURCE_DIR) / "docs" / "json-codes.md"), written.out)
        << "docs/json-codes.md is out of date: write it again with qrv410 json-codes > docs/json-codes.md";
    // Each type code that dump --json shows is in it, with the name show prints.
    EXPECT_TRUE(contains(written.out, "| 11 | DATE |")) << written.out;
    EXPECT_TRUE(contains(run_qrv410({"show", "date"}).out, "DATE"));
    EXPECT_TRUE(contains(written.out, "| usage | 2 |"));
    EXPECT_FALSE(contains(run_qrv410({"--help"}).out, "json-codes")) << "a command for the project, not listed";
}

// A date typed as YYYY-MM-DD (and DD.MM.YYYY) is the packed number the device keeps; a packed
// number still reads.
TEST(dates, are_taken_as_yyyy_mm_dd_in_edits_data_set_files_and_the_device) {
    scratch_dir dir;
    constexpr int packed_2027_01_03 = 3 << 16 | 1 << 8 | (2027 - 1900);
    const std::string data_set = (dir / "values.json").string();

    write_file(data_set, R"({"date": "2027-01-03"})");
    EXPECT_EQ(parsed(run_qrv410({"show", "date", "--json", "--dataset", data_set}))["value"]["I4"], packed_2027_01_03);
    write_file(data_set, "{\"date\": " + std::to_string(packed_2027_01_03) + "}");
    EXPECT_TRUE(contains(run_qrv410({"show", "date", "--dataset", data_set}).out, "2027-01-03"));
    write_file(data_set, R"({"date": "January"})");
    const program_result refused = run_qrv410({"show", "date", "--dataset", data_set});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "\"January\"")) << refused.err;

    const std::string device = (dir / "device.json").string();
    for (const char* typed : {"2027-01-03", "03.01.2027"}) {
        ASSERT_EQ(run_qrv410({"device", "set", "date", typed, "--device", device}).status, 0) << typed;
        EXPECT_EQ(parsed(run_qrv410({"device", "show", "--json", "--device", device}))["state"]["date"], packed_2027_01_03) << typed;
    }
    write_file(device, R"({"date": "2026-12-31"})");
    EXPECT_EQ(parsed(run_qrv410({"device", "show", "--json", "--device", device}))["state"]["date"], 31 << 16 | 12 << 8 | 126);
    EXPECT_EQ(run_qrv410({"device", "set", "date", "2027-13"}).status, 2);
}

}  // namespace

// The online commands as programs on a simulated device whose values differ from the data set's:
// write checks its value and reports the old one by the device's values, and menu with a device
// shows what the device holds.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/program_run.h"

namespace {

using namespace tool_test;
using nlohmann::ordered_json;

// A simulated device kept in a file, its fields set as `device set` sets them.
class device_values : public testing::Test {
protected:
    // Creates the device file on first use. The value passes the same checks as one typed by a
    // user, so a value out of range fails here; the ASSERT leaves this helper but not the calling
    // test.
    void device_holds(const std::string& field, const std::string& value) {
        const program_result set = run_qrv410({"device", "set", field, value, "--device", device});
        ASSERT_EQ(set.status, 0) << field << " " << value << ": " << set.err;
    }
    // Returns the result unchecked, because several tests expect the write to be refused. Further
    // options such as --json go at the end of the words.
    program_result write(const std::string& name, const std::string& value, std::vector<std::string> more = {}) {
        std::vector<std::string> words{"write", name, value, "--online", "1", "--device", device};
        words.insert(words.end(), more.begin(), more.end());
        return run_qrv410(words);
    }
    ordered_json device_state() { return parsed(run_qrv410({"device", "show", "--json", "--device", device}))["state"]; }

    scratch_dir dir;
    // Built from dir, so it has to stay below it: members are initialized in the order of their
    // declaration.
    const std::string device = (dir / "device.json").string();
};

TEST_F(device_values, write_takes_validity_from_the_simulation_mode_the_device_holds) {
    // The device starts with factory values, under which simulation_value is not valid. Status 2
    // means that the program refused before writing, and the stored 4 confirms it.
    const program_result before = write("simulation_value", "12");
    EXPECT_EQ(before.status, 2);
    EXPECT_TRUE(contains(before.err, "cannot write simulation_value: it is not valid")) << before.err;
    EXPECT_EQ(device_state()["simulation_value"], 4) << "a refused value is not written";

    // The mode is written to the device in a run of its own, so the next write can learn of it
    // from the device alone, not from the data set.
    ASSERT_EQ(write("simulation_mode", "1").status, 0);
    const program_result after = write("simulation_value", "12");
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(device_state()["simulation_value"], 12);
}

TEST_F(device_values, write_reports_and_limits_in_the_unit_the_device_measures_in) {
    device_holds("sensor_type", "0");
    device_holds("measured_unit", "36");  // mV
    const program_result written = write("matrix_20ma_value", "50");
    ASSERT_EQ(written.status, 0) << written.err;
    // The unit has to come from the device here, since the data set used for the run still
    // measures in degC.
    EXPECT_TRUE(contains(written.out, "matrix_20ma_value written: 50.00 mV\n")) << written.out;
    EXPECT_TRUE(contains(written.out, "matrix_20ma_value  100.00 mV  ->  50.00 mV")) << written.out;

    // The factory data set measures in degC up to 850; this sensor type ends at 75 mV.
    const program_result too_high = write("matrix_20ma_value", "100");
    EXPECT_EQ(too_high.status, 2);
    EXPECT_TRUE(contains(too_high.err, "above its upper limit 75.00 mV")) << too_high.err;
    EXPECT_EQ(device_state()["matrix_20ma_value"], 50);
}

// A read shows a value in the unit the device measures in, which it reads with the value; the
// unit variable is read, not shown.
TEST_F(device_values, read_shows_a_value_in_the_unit_the_device_measures_in) {
    device_holds("sensor_type", "0");
    device_holds("measured_unit", "36");  // mV
    const program_result read = run_qrv410({"read", "matrix_20ma_value", "--online", "1", "--device", device});
    ASSERT_EQ(read.status, 0) << read.err;
    // The blanks in front and the line break behind pin the whole row, so a match inside a longer
    // line does not count.
    EXPECT_TRUE(contains(read.out, "  matrix_20ma_value  100.00 mV\n")) << read.out;
    EXPECT_FALSE(contains(read.out, "  measured_unit ")) << read.out;
    const ordered_json report = parsed(run_qrv410({"read", "matrix_20ma_value", "--online", "1", "--json", "--device", device}));
    // The unit has to be fetched to format the text, but it must not turn up as a second value in
    // the report.
    EXPECT_EQ(report["values"].size(), 1u) << report["values"];
    EXPECT_EQ(report["values"]["matrix_20ma_value"]["text"], "100.00 mV");
}

TEST_F(device_values, write_reports_the_old_value_the_device_held) {
    // The factory data set is not changed along with the device, so the 9 in the report can only
    // have been read from the device.
    device_holds("input_filter", "9");
    const program_result text = write("input_filter", "4");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "input_filter  9 s  ->  4 s")) << text.out;
    EXPECT_TRUE(contains(text.out, "Read from the device first, for the check and the report: input_filter")) << text.out;

    const ordered_json report = parsed(write("input_filter", "7", {"--json"}));
    // The write before left 4 in the device, so the old value is now 4 and no longer 9. The key R8
    // names the type of the number, an 8-byte float.
    EXPECT_EQ(report["edit"]["changed"]["input_filter"], (ordered_json{{"before", {{"R8", 4.0}}}, {"after", {{"R8", 7.0}}}})) << report["edit"];
}

TEST_F(device_values, a_locked_device_refuses_the_write_itself) {
    device_holds("security_locking", "1234");
    const program_result locked = write("bias", "1");
    // Status 1, not 2: the value passed the program's checks, and the device turned it down with
    // response 7.
    EXPECT_EQ(locked.status, 1) << locked.err;
    EXPECT_TRUE(contains(locked.err, "response 7")) << locked.err;
}

TEST_F(device_values, menu_with_a_device_shows_its_values_and_marks_what_no_reply_brought) {
    device_holds("tag", "BENCH-01");
    const program_result text = run_qrv410({"menu", "device_info_menu", "--online", "1", "--device", device});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "BENCH-01")) << text.out;
    // The blanks after the name narrow the match to a value padded in its column, so a mention of
    // QRV410 elsewhere in the output does not fail the test.
    EXPECT_FALSE(contains(text.out, "QRV410  ")) << "the data set's tag is not shown";

    const ordered_json report = parsed(run_qrv410({"menu", "device_info_menu", "--online", "1", "--device", device, "--json"}));
    std::vector<std::string> not_read;
    for (const ordered_json& entry : report["menu"]["entries"]) {
        if (entry["name"] == "tag") {
            EXPECT_EQ(entry["value"], "BENCH-01");
        }
        // Entries that were read need not carry the key, so a missing not_read counts as false.
        if (entry.value("not_read", false)) not_read.push_back(entry["name"]);
    }
    // Kept by the data set alone (local storage), no read command carries them.
    EXPECT_EQ(not_read, (std::vector<std::string>{"__XDL__XDLsingleStorage_local_firmware_version", "__XDL__XDLsingleStorage_loc_product_code"})) << report["menu"];
    // Command 0 has to come first, because its reply gives the identity from which the long
    // address of the later commands is made.
    EXPECT_EQ(report["commands"].front()["number"], 0);

    // A device without --online is a usage error here, so the menu cannot show the data set's
    // values as if they were the device's.
    const program_result offline = run_qrv410({"menu", "--device", device});
    EXPECT_EQ(offline.status, 2);
    EXPECT_TRUE(contains(offline.err, "give --online 1")) << offline.err;
}

TEST_F(device_values, a_new_polling_address_warns_that_later_runs_need_it) {
    // Address 0 is the one the device already answers at, so this write changes nothing for later
    // runs and must not warn.
    const program_result stays = write("polling_address", "0");
    ASSERT_EQ(stays.status, 0) << stays.err;
    EXPECT_FALSE(contains(stays.out, "Warning:")) << stays.out;

    const program_result moved = write("polling_address", "3");
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_TRUE(contains(moved.out, "Warning: the device has left point-to-point mode (polling address 3, its loop current fixed); "
                                    "later runs reach it with --polling-address 3.\n"))
        << moved.out;
    // The file keeps address 3, while the helper passes no --polling-address, so this run calls at
    // 0 and gets no answer.
    EXPECT_EQ(write("tag", "AT-ZERO").status, 1) << "the device no longer answers at polling address 0";
}

// The first line of an edit's report shows the stored value where the display format would hide it.
TEST(edit_report, shows_the_stored_value_where_the_display_format_hides_it) {
    // A format without decimals cannot show the half in 2.5, and ".2f" would cut 0.123 to 0.12, so
    // both are shown in full. 0.1 has no exact float, but it has to stay 0.10 and not grow a tail
    // of digits.
    const struct {
        const char* name;
        const char* typed;
        const char* first_line;
    } cases[] = {
        {"input_filter", "2.5", "input_filter set to 2.5 s\n"},  // display "2.0f"
        {"input_filter", "3", "input_filter set to 3 s\n"},
        {"bias", "0.1", "bias set to 0.10 degC\n"},            // display ".2f" shows the float as typed
        {"bias", "0.123", "bias set to 0.123 degC\n"},
    };
    for (const auto& edit : cases) {
        const program_result set = run_qrv410({"set", edit.name, edit.typed});
        ASSERT_EQ(set.status, 0) << set.err;
        // The + 1 takes the line break into the comparison, so extra text after the unit fails.
        // Without a line break find gives npos, npos + 1 wraps to 0, and the empty result fails
        // too.
        EXPECT_EQ(set.out.substr(0, set.out.find('\n') + 1), edit.first_line) << edit.name << " " << edit.typed;
    }
}

TEST(menu_marks, an_invalid_value_is_marked_as_show_marks_it) {
    scratch_dir dir;
    const std::string data_set = (dir / "data.json").string();
    // 99 lies outside the range of 0 to 22 for the sensor type; writing the file directly puts it
    // into the data set without a check by the program.
    tool_test::write_file(data_set, "{\"sensor_type\": 99}");
    const program_result text = run_qrv410({"menu", "calibration_menu", "--dataset", data_set});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "Sensor input       99             [invalid value]")) << text.out;
    const ordered_json tree = parsed(run_qrv410({"menu", "calibration_menu", "--dataset", data_set, "--json"}));
    // The mark is a string where a value is invalid, and the key is left out where it is not, so a
    // reader tests for its presence.
    EXPECT_TRUE(tree["entries"][0]["invalid_value"].is_string()) << tree["entries"][0];
    EXPECT_FALSE(tree["entries"][1].contains("invalid_value")) << tree["entries"][1];
}

}  // namespace

// qrv410 against the simulated transmitter where a technician meets the device's identity, its
// lock and its health: downloads that cannot go into the wrong device, lock refusals that say how
// to release the lock, and the device status and diagnostics in every online report.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using tool_test::contains;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::read_file;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

// Gives each test a scratch directory with paths for one data set and two devices. GoogleTest
// builds a new fixture object for each test, so no test sees another's files. The paths name files
// that do not exist at first; a run of the program that connects the device creates them, and the
// device's state then passes from run to run through its file.
class device_safety : public testing::Test {
protected:
    // An ASSERT in a helper leaves the helper, not the test: after a failure here the calling test
    // still goes on, and its later failures follow from this one.
    void device_set(const std::string& device, const std::string& name, const std::string& value) {
        const program_result run = run_qrv410({"device", "set", name, value, "--device", device});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Fills data_set from the device and records the device's identity in it. It also counts as
    // the first contact, so the cold start is reported here and is gone from the device's next
    // reply.
    void upload(const std::string& device) {
        const program_result run = run_qrv410({"upload", "--dataset", data_set, "--device", device});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Asks the program for the state instead of reading the device file, so the checks do not
    // depend on how the file is laid out.
    ordered_json device_state(const std::string& device) { return parsed(run_qrv410({"device", "show", "--json", "--device", device}))["state"]; }

    // The directory has to be declared before the paths: members are initialized in the order of
    // their declaration, and the paths are built from it.
    scratch_dir dir;
    const std::string data_set = (dir / "data.json").string();
    const std::string device_a = (dir / "a.json").string();  // device id 100001, the factory device's
    const std::string device_b = (dir / "b.json").string();
};

// ---- downloads that cannot write the wrong configuration

TEST_F(device_safety, a_download_without_a_data_set_file_is_a_usage_error_and_reaches_no_device) {
    const program_result run = run_qrv410({"download", "--device", device_a});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, "give --dataset FILE")) << run.err;
    // A device file appears once a device is connected, so its absence shows that the missing
    // option was noticed before that.
    EXPECT_FALSE(std::filesystem::exists(device_a)) << "the device was connected";
}

TEST_F(device_safety, a_data_set_uploaded_from_one_device_goes_into_another_only_when_that_is_meant) {
    upload(device_a);
    EXPECT_TRUE(contains(read_file(data_set), R"("@uploaded_from": "manufacturer_id 158, device_type 212, device_id 100001")"));
    // An offline edit keeps the record; the tag shows whether the download wrote anything.
    ASSERT_EQ(run_qrv410({"set", "tag", "PLANT9", "--dataset", data_set}).status, 0);
    // Device b differs from device a in its id alone; manufacturer 158 and device type 212 are the
    // same, so the refusal below has to rest on the device id.
    device_set(device_b, "device_id", "200002");
    // Kept to show that a refused download leaves the data set byte for byte as it was.
    const std::string file_before = read_file(data_set);

    const program_result refused = run_qrv410({"download", "--dataset", data_set, "--device", device_b, "--json"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "device id 100001") && contains(refused.err, "device id 200002") && contains(refused.err, "--to-other-device"))
        << refused.err;
    // The refusal is printed as an error while the report still goes to the output as JSON, so the
    // output is parsed on its own although the run ended with status 1.
    const ordered_json report = ordered_json::parse(refused.out);
    // Command 0 has to go out even in a refused download, because its reply brings the identity to
    // compare. The size is asserted first, since the next line reads the entry.
    ASSERT_EQ(report["commands"].size(), 1u) << "only command 0 goes out before the refusal";
    EXPECT_EQ(report["commands"][0]["number"], 0);
    EXPECT_EQ(report["identity"]["device"]["device_id"], 200002);
    EXPECT_EQ(report["identity"]["data_set"]["device_id"], 100001);
    // The tag is still the factory one and not PLANT9, so nothing of the data set was written
    // before the comparison.
    EXPECT_EQ(device_state(device_b)["tag"], "QRV410");
    EXPECT_EQ(device_state(device_b)["security_locking"], 583) << "the device's lock was touched";
    EXPECT_EQ(read_file(data_set), file_before);

    // The same files again with the option as the sole difference. The download then goes through,
    // but it still has to name both identities.
    const program_result meant = run_qrv410({"download", "--dataset", data_set, "--device", device_b, "--to-other-device"});
    ASSERT_EQ(meant.status, 0) << meant.err;
    EXPECT_TRUE(contains(meant.out, "Meant for another device (--to-other-device): the data set is of manufacturer 158, device type 212, device id "
                                    "100001; the device is of manufacturer 158, device type 212, device id 200002\n"))
        << meant.out;
    EXPECT_EQ(device_state(device_b)["tag"], "PLANT9");

    // Into its own device the data set goes without a word about identities.
    const program_result own = run_qrv410({"download", "--dataset", data_set, "--device", device_a});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_FALSE(contains(own.out, "another device") || contains(own.out, "identity")) << own.out;
    EXPECT_EQ(device_state(device_a)["tag"], "PLANT9");
}

TEST_F(device_safety, a_data_set_made_offline_downloads_after_a_note_and_a_damaged_record_stops_the_download) {
    // A data set created by set carries no "@uploaded_from" record, unlike one made by upload. A
    // missing record gives a note and lets the download go on; a damaged one, further down, stops
    // it.
    ASSERT_EQ(run_qrv410({"set", "tag", "BENCH1", "--dataset", data_set}).status, 0);
    device_set(device_b, "device_id", "200002");
    const program_result run = run_qrv410({"download", "--dataset", data_set, "--device", device_b});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Note: " + data_set + " records no device identity (it was not made by upload)")) << run.out;
    EXPECT_EQ(device_state(device_b)["tag"], "BENCH1");

    // The tag in the file changes along with the record: the device holds BENCH1 from the download
    // above, so BENCH2 on the device would show that the damaged record had been passed over.
    tool_test::write_file(data_set, R"({"tag": "BENCH2", "@uploaded_from": "device 7"})");
    const program_result damaged = run_qrv410({"download", "--dataset", data_set, "--device", device_b});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(contains(damaged.err, "\"@uploaded_from\" holds no device identity")) << damaged.err;
    EXPECT_EQ(device_state(device_b)["tag"], "BENCH1");
}

// ---- lock guidance

const std::string release_hint = "the device is locked: release it with qrv410 write security_locking 583 --online 1";

TEST_F(device_safety, a_write_the_lock_refuses_names_the_release_and_the_release_works) {
    // 583 is the code that releases the lock, so another number such as 1234 leaves the device
    // locked.
    device_set(device_a, "security_locking", "1234");
    const program_result refused = run_qrv410({"write", "tag", "TT7", "--online", "1", "--device", device_a});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "response 7: In write protect mode; " + release_hint)) << refused.err;

    // The device has to accept this write while it is still locked, otherwise the command named in
    // the hint could not release it.
    ASSERT_EQ(run_qrv410({"write", "security_locking", "583", "--online", "1", "--device", device_a}).status, 0);
    const program_result written = run_qrv410({"write", "tag", "TT7", "--online", "1", "--device", device_a});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(device_state(device_a)["tag"], "TT7");
}

TEST_F(device_safety, the_modules_and_the_framing_methods_lock_refusals_name_the_release) {
    // The module makes a variable read-only while the write protection in force is set; a
    // variable read-only for its own sake is not the lock's.
    const program_result read_only = run_qrv410({"write", "tag", "TT7", "--online", "1", "--set", "write_protect=1"});
    // Status 2 marks a refusal by the program's own check of the variable. In the test above the
    // device itself turned the write down with response 7, which gives status 1.
    EXPECT_EQ(read_only.status, 2);
    EXPECT_TRUE(contains(read_only.err, "cannot write tag: it is read-only while write_protect is 1; " + release_hint)) << read_only.err;
    // This variable is read-only whether or not write protection is set. Releasing the lock would
    // not help, so the hint has to be absent here.
    const program_result own_read_only = run_qrv410({"write", "temp_compensation", "20", "--online", "1", "--set", "write_protect=1"});
    EXPECT_EQ(own_read_only.status, 2);
    EXPECT_FALSE(contains(own_read_only.err, "locked")) << own_read_only.err;

    upload(device_a);  // leaves the data set's lock code at 0
    // The lock goes on after the upload, so the data set keeps its offline code of 0 instead of
    // the release code. The download therefore cannot unlock the device by itself and has to
    // explain both ways out.
    device_set(device_a, "security_locking", "1234");
    const program_result download = run_qrv410({"download", "--dataset", data_set, "--device", device_a});
    EXPECT_EQ(download.status, 1);
    EXPECT_TRUE(contains(download.err, "(__XDL__abort_process = 2); the download unlocks the device itself when the data set's "
                                       "XDLsingleStorage__security_locking_OFFLINE is the release code"))
        << download.err;
    EXPECT_TRUE(contains(download.err, release_hint)) << download.err;

    // The device is still locked with 1234, so the method's command 145 is refused. The refusal is
    // looked for in the output, among what the method reports, and not in the error text.
    const program_result method = run_qrv410({"run", "Method_ResetIndicators", "--online", "1", "--yes", "--device", device_a});
    EXPECT_TRUE(contains(method.out, "Locked: command 145 write_unit_parameter was refused with response 7: In write protect mode; " + release_hint))
        << method.out;
}

// ---- device health

TEST_F(device_safety, a_sensor_fault_shows_its_status_bits_and_diagnostics_in_the_text_reports) {
    device_set(device_a, "sensor_fault", "12");
    const program_result uploaded = run_qrv410({"upload", "--dataset", data_set, "--device", device_a});
    ASSERT_EQ(uploaded.status, 0) << "a malfunctioning device still uploads: " << uploaded.err;
    // Takes the first line alone: the health of the device has to stand above the rest of the
    // report. The names follow the bits of the HART device status from the top, 0x80, 0x20 and
    // 0x10.
    EXPECT_EQ(uploaded.out.substr(0, uploaded.out.find('\n')), "Device status: device malfunction, cold start, more status available");
    EXPECT_TRUE(contains(uploaded.out, "Diagnostics (command 48): SENSOR LEAD BREAKAGE")) << uploaded.out;
    EXPECT_TRUE(contains(uploaded.out, "Saved to " + data_set)) << uploaded.out;

    // Runs on the same device file, in which the upload has already used up the cold start; the
    // fault stays set, so the other two names remain.
    const program_result read = run_qrv410({"read", "tag", "--online", "1", "--device", device_a});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(contains(read.out, "Device status: device malfunction, more status available\n"
                                   "Diagnostics (command 48): SENSOR LEAD BREAKAGE"))
        << "cold start was reported to the upload already: " << read.out;

    // Healthy again, and cold start reported: nothing to say.
    device_set(device_a, "sensor_fault", "0");
    const program_result healthy = run_qrv410({"read", "tag", "--online", "1", "--device", device_a});
    ASSERT_EQ(healthy.status, 0) << healthy.err;
    EXPECT_FALSE(contains(healthy.out, "Device status") || contains(healthy.out, "Diagnostics")) << healthy.out;
}

TEST_F(device_safety, every_online_report_carries_the_device_health_in_json) {
    ASSERT_EQ(run_qrv410({"set", "tag", "BENCH1", "--dataset", data_set}).status, 0);
    device_set(device_a, "sensor_fault", "12");
    // Cleared so that the first command in the list does not see a status bit that the later ones
    // would no longer get.
    device_set(device_a, "cold_start", "0");
    // The commands run in this order on one device file, so what download and write change in the
    // device is still there for the runs after them.
    const std::vector<std::vector<std::string>> commands = {
        {"upload", "--dataset", (dir / "uploaded.json").string()},
        {"download", "--dataset", data_set},
        {"read", "tag", "--online", "1"},
        {"write", "descriptor", "BOILER", "--online", "1"},
        {"run", "Method_ResetIndicators", "--online", "1", "--yes"},
    };
    // Copied on purpose: the loop appends options to the command, and the list itself is const.
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(command.front());
        for (const char* option : {"--device", device_a.c_str(), "--json"}) command.push_back(option);
        const ordered_json health = parsed(run_qrv410(command))["device_health"];
        ASSERT_TRUE(health.is_object()) << health.dump();
        const int status = health["status_byte"];
        // Tests the bits 0x80 (malfunction) and 0x10 (more status available) and lets others pass,
        // because a write also sets the bit for a changed configuration, 0x40.
        EXPECT_EQ(status & 0x90, 0x90) << health.dump();
        EXPECT_EQ(health["status"][0], "device malfunction");
        EXPECT_EQ(health["diagnostics"]["command"], 48);
        EXPECT_EQ(health["diagnostics"]["xmtr_specific_status_0"], 4) << "bit 2: sensor lead breakage, diagnosis 12";
    }
    // Device b has no file yet and starts with factory values, whose cold start bit would keep the
    // status byte from being 0.
    device_set(device_b, "cold_start", "0");
    const ordered_json healthy = parsed(run_qrv410({"read", "tag", "--online", "1", "--device", device_b, "--json"}))["device_health"];
    EXPECT_EQ(healthy["status_byte"], 0);
    EXPECT_EQ(healthy["status"], ordered_json::array());
    // A healthy device has null here, not an empty object, so a reader of the report can tell "not
    // asked" from "asked, and nothing found".
    EXPECT_TRUE(healthy["diagnostics"].is_null()) << "command 48 is sent only when a reply says there is more status";
}

}  // namespace

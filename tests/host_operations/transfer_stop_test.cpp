// The long operations as a graphical front end drives them: the progress they tell, in order, and
// the stop rule at every step of an upload and a download (the data set file unchanged, the
// device's lock as it was, the report saying how far it came).
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "refhost/loaded_module.h"
#include "tests/tool/program_run.h"
#include "host_operations/online_run.h"
#include "host_operations/method_runs.h"
#include "host_operations/transfers.h"

namespace {

using nlohmann::ordered_json;
using tool_test::read_file;
using tool_test::write_file;

std::string module_path() { return (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string(); }

// A locked device and an unlocked data set with edits to download: the download
// unlocks it, writes, and locks it again with its own code.
constexpr const char* locked_device = R"({"security_locking": 1234})";
constexpr const char* edited_data_set = R"({"tag": "NEWTAG", "input_filter": 5.0, "XDLsingleStorage__security_locking_OFFLINE": 583})";

class transfer_stop : public testing::Test {
protected:
    void SetUp() override {
        write_file(device_file(), locked_device);
        write_file(data_set_file(), edited_data_set);
    }

    std::string device_file() const { return (dir_ / "device.json").string(); }
    std::string data_set_file() const { return (dir_ / "data_set.json").string(); }
    ordered_json device() const { return ordered_json::parse(read_file(device_file())); }

    // Runs the transfer; the control stops it once `stop_at` steps were told (0: before the first
    // request; no value: never).
    host_operations::transfer_report transfer(bool download, std::optional<std::size_t> stop_at) {
        host_operations::online_request request;
        request.options.module_path = module_path();
        request.options.dataset = data_set_file();
        request.device.file = device_file();
        request.control.progress = [&](const host_operations::progress_step& step) { steps.push_back(step); };
        request.control.stop_requested = [&] { return stop_at && steps.size() >= *stop_at; };
        host_operations::online_run run(request, download ? "download" : "upload", host_operations::online_kind::transfer,
                               download ? host_operations::online_run::precheck(host_operations::check_values_to_send) : host_operations::online_run::precheck());
        return download ? host_operations::download(run) : host_operations::upload(run);
    }

    tool_test::scratch_dir dir_;
    std::vector<host_operations::progress_step> steps;
};

// Steps within a phase count from 1 to their total; the phases come in the transfer's order.
void expect_in_order(const std::vector<host_operations::progress_step>& steps, const std::vector<std::string>& phases) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const host_operations::progress_step& step = steps[i];
        if (seen.empty() || seen.back() != step.phase || step.step == 1) {
            EXPECT_EQ(step.step, 1u) << i;
            seen.push_back(step.phase);
        } else {
            EXPECT_EQ(step.step, steps[i - 1].step + 1) << i;
            EXPECT_EQ(step.total, steps[i - 1].total) << i;
        }
        EXPECT_LE(step.step, step.total) << i;
        EXPECT_FALSE(step.doing.empty()) << i;
        if (i + 1 == steps.size() || steps[i + 1].step == 1) {
            EXPECT_EQ(step.step, step.total) << "a phase ends with its last step, at " << i;
        }
    }
    EXPECT_EQ(seen, phases);
}

TEST_F(transfer_stop, a_download_tells_its_writes_then_its_read_back) {
    const host_operations::transfer_report report = transfer(true, std::nullopt);
    ASSERT_TRUE(report.completed()) << report.failure.value_or("");
    expect_in_order(steps, {"writing", "reading"});
    EXPECT_EQ(steps.front().total, report.writes->requests);
    EXPECT_EQ(device()["tag"], "NEWTAG");
    EXPECT_EQ(device()["security_locking"], 1234);
}

TEST_F(transfer_stop, an_upload_tells_its_reads) {
    write_file(device_file(), "{}");  // unlocked: the upload takes the device's values
    std::filesystem::remove(data_set_file());
    const host_operations::transfer_report report = transfer(false, std::nullopt);
    ASSERT_TRUE(report.completed()) << report.failure.value_or("");
    expect_in_order(steps, {"reading"});
    EXPECT_EQ(steps.size(), report.reads.requests);
    EXPECT_TRUE(std::filesystem::exists(data_set_file()));
}

TEST_F(transfer_stop, a_download_stopped_at_any_step_restores_the_lock_and_saves_nothing) {
    const std::size_t total = (transfer(true, std::nullopt), steps.size());
    ASSERT_GT(total, 2u);
    for (std::size_t stop_at = 0; stop_at <= total; ++stop_at) {
        SCOPED_TRACE("stopped once " + std::to_string(stop_at) + " of " + std::to_string(total) + " steps were told");
        SetUp();
        steps.clear();
        const std::string before = read_file(data_set_file());
        const host_operations::transfer_report report = transfer(true, stop_at);
        EXPECT_TRUE(report.stopped);
        ASSERT_TRUE(report.failure);
        EXPECT_NE(report.failure->find("the download"), std::string::npos) << *report.failure;
        EXPECT_NE(report.failure->find("stopped"), std::string::npos) << *report.failure;
        EXPECT_EQ(steps.size(), stop_at) << "nothing sent after the stop but the framing methods' commands";
        EXPECT_EQ(read_file(data_set_file()), before);
        EXPECT_FALSE(report.saved);
        EXPECT_EQ(report.left_as_it_was, data_set_file());
        EXPECT_EQ(device()["security_locking"], 1234) << "locked again with its own code";
        EXPECT_FALSE(report.lock_changed) << *report.failure;
        // __XDL__post_download ran whenever __XDL__init_download did.
        const bool init_ran = std::any_of(report.exchanges.begin(), report.exchanges.end(),
                                          [](const refhost::exchange_record& e) { return e.method == "__XDL__init_download"; });
        const bool post_ran = std::any_of(report.exchanges.begin(), report.exchanges.end(),
                                          [](const refhost::exchange_record& e) { return e.method == "__XDL__post_download"; });
        EXPECT_EQ(post_ran, init_ran);
        EXPECT_EQ(init_ran, stop_at > 0);
    }
}

TEST_F(transfer_stop, an_upload_stopped_at_any_step_leaves_the_data_set_file_as_it_was) {
    write_file(device_file(), "{}");
    const std::size_t total = (transfer(false, std::nullopt), steps.size());
    ASSERT_GT(total, 2u);
    for (std::size_t stop_at = 0; stop_at <= total; ++stop_at) {
        SCOPED_TRACE("stopped once " + std::to_string(stop_at) + " of " + std::to_string(total) + " steps were told");
        write_file(data_set_file(), edited_data_set);
        steps.clear();
        const host_operations::transfer_report report = transfer(false, stop_at);
        EXPECT_TRUE(report.stopped);
        ASSERT_TRUE(report.failure);
        EXPECT_NE(report.failure->find("the upload was stopped"), std::string::npos) << *report.failure;
        EXPECT_EQ(steps.size(), stop_at);
        EXPECT_EQ(read_file(data_set_file()), edited_data_set);
        EXPECT_FALSE(report.saved);
        EXPECT_EQ(report.exchanges.empty(), stop_at == 0);
    }
}

// A method run meets a stop as the host's abort request: the body takes its abort path after the
// command in progress, and nothing it did is saved.
TEST_F(transfer_stop, a_stopped_method_run_takes_its_abort_path) {
    write_file(device_file(), "{}");
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "not stopped");
        write_file(data_set_file(), "{}");
        host_operations::online_request request;
        request.options.module_path = module_path();
        request.options.dataset = data_set_file();
        request.options.online = 1;
        request.device.file = device_file();
        request.control.stop_requested = [stop] { return stop; };
        std::optional<host_operations::computed_method> attributes;
        host_operations::online_run run(request, "run", host_operations::online_kind::method_run, [&](host_operations::presenter& view) {
            attributes = host_operations::prepare_method_run(view.host(), "__XDL__init_upload", {}, request.control);
        });
        const host_operations::run_record record = host_operations::run_method(run, "__XDL__init_upload");
        EXPECT_FALSE(record.failure);
        EXPECT_EQ(host_operations::took_abort_path(record), stop);
        // The body asks for an abort after its first command; unstopped it goes on to its lock handling.
        EXPECT_EQ(record.exchanges.size(), stop ? 1u : 3u);
        EXPECT_EQ(read_file(data_set_file()) == "{}", stop) << read_file(data_set_file());
    }
}

}  // namespace

// The online commands over a connection (HART-IP, a modem's port, a gateway's sub-device) against
// the same commands in-process: a device that starts as the one behind the connection and takes
// the same steps must give the same requests, answers, values and data set files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "simulator/device_state.h"
#include "tests/tool/program_run.h"
#include "tests/tool/transfer_commands.h"

namespace tool_test {

inline std::vector<std::string> joined(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// The commands of a report as (number, response code), without the first `skip`.
inline std::vector<std::pair<int, nlohmann::ordered_json>> numbers_and_codes(const nlohmann::ordered_json& report, std::size_t skip = 0) {
    std::vector<std::pair<int, nlohmann::ordered_json>> result;
    for (std::size_t i = skip; i < report["commands"].size(); ++i)
        result.emplace_back(report["commands"][i]["number"].get<int>(), report["commands"][i]["response_code"]);
    return result;
}

// The commands sent to find the device before the operation's own: those of the host (no method)
// at the head of the report that are no part of the in-process run's.
inline std::size_t finding_commands(const nlohmann::ordered_json& remote, const nlohmann::ordered_json& local) {
    const std::size_t extra = remote["commands"].size() - std::min(remote["commands"].size(), local["commands"].size());
    for (std::size_t i = 0; i < extra; ++i) {
        const nlohmann::ordered_json& method = remote["commands"][i]["method"];
        EXPECT_TRUE(method.is_null() || method == "") << remote["commands"][i];
    }
    return extra;
}

// What the remote runs reported, for the caller's checks of its own connection.
struct remote_reports {
    nlohmann::ordered_json write, read, upload, download, run;
};

// `remote`: the words that reach the device (--hart-ip ..., --serial ...); `local_file`: a device
// file holding the same device; `remote_state`: the remote device's state now. Both devices take
// a write, a read, an upload, a download of edited values and a method run.
inline remote_reports expect_as_in_process(const std::vector<std::string>& remote, const std::string& local_file, const std::filesystem::path& dir,
                                           const std::function<simulator::device_state()>& remote_state) {
    using nlohmann::ordered_json;
    remote_reports reports;
    const std::vector<std::string> local{"--device", local_file};
    const std::string remote_data = (dir / "remote.json").string(), local_data = (dir / "local.json").string();

    // A single write, then a single read (while the factory device is unlocked).
    const std::vector<std::string> write{"write", "message", "FAR AWAY", "--online", "1", "--json"};
    reports.write = parsed(run_qrv410(joined(write, remote)));
    const ordered_json local_write = parsed(run_qrv410(joined(write, local)));
    EXPECT_EQ(reports.write["variables_written"], ordered_json::array({"message"}));
    EXPECT_EQ(numbers_and_codes(reports.write, finding_commands(reports.write, local_write)), numbers_and_codes(local_write));
    const std::vector<std::string> read{"read", "message", "tag", "--online", "1", "--json"};
    reports.read = parsed(run_qrv410(joined(read, remote)));
    const ordered_json local_read = parsed(run_qrv410(joined(read, local)));
    EXPECT_EQ(reports.read["values"], local_read["values"]);
    EXPECT_TRUE(reports.read["values"]["message"]["value"]["BSTR"].get<std::string>().starts_with("FAR AWAY ")) << reports.read["values"];

    // Upload: the same data set, the same requests after the finding of the device.
    reports.upload = parsed(run_qrv410(joined({"upload", "--dataset", remote_data, "--json"}, remote)));
    const ordered_json local_upload = parsed(run_qrv410(joined({"upload", "--dataset", local_data, "--json"}, local)));
    EXPECT_EQ(read_file(remote_data), read_file(local_data));
    const std::size_t finding = finding_commands(reports.upload, local_upload);
    EXPECT_GE(finding, 1u);
    EXPECT_EQ(numbers_and_codes(reports.upload, finding), numbers_and_codes(local_upload));
    EXPECT_EQ(commands_of(reports.upload).framing, commands_of(local_upload).framing);

    // Download of edited values: the same writes, and both devices hold them.
    for (const std::string& data : {remote_data, local_data}) {
        EXPECT_EQ(run_qrv410({"set", "tag", "FARTAG", "--dataset", data}).status, 0);
        EXPECT_EQ(run_qrv410({"set", "input_filter", "3", "--dataset", data}).status, 0);
    }
    reports.download = parsed(run_qrv410(joined({"download", "--dataset", remote_data, "--json"}, remote)));
    const ordered_json local_download = parsed(run_qrv410(joined({"download", "--dataset", local_data, "--json"}, local)));
    EXPECT_EQ(reports.download["variables_written"], local_download["variables_written"]);
    EXPECT_EQ(reports.download["lock"], local_download["lock"]);
    EXPECT_EQ(numbers_and_codes(reports.download, finding_commands(reports.download, local_download)), numbers_and_codes(local_download));
    EXPECT_EQ(read_file(remote_data), read_file(local_data));
    EXPECT_EQ(remote_state().tag, "FARTAG");
    EXPECT_EQ(remote_state().input_filter, 3.0);

    // A method run: the same commands, answers and changes.
    reports.run = parsed(run_qrv410(joined({"run", "__XDL__init_upload", "--json"}, remote)));
    const ordered_json local_run = parsed(run_qrv410(joined({"run", "__XDL__init_upload", "--json"}, local)));
    EXPECT_EQ(numbers_and_codes(reports.run, finding_commands(reports.run, local_run)), numbers_and_codes(local_run));
    EXPECT_EQ(reports.run["changed"], local_run["changed"]);
    EXPECT_TRUE(reports.run["device"].is_null());
    return reports;
}

}  // namespace tool_test

// The command line's side of the online operations: their options, the request built from them,
// and the run's progress and stop as a terminal shows and takes them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/end_request.h"
#include "tools/qrv410/commands.h"
#include "host_operations/online_run.h"
#include "host_operations/transfer_report.h"

namespace qrv410 {

// The device, network and fault words of the online commands (each declares those it takes).
struct online_words {
    bool progress = false;                    // --progress
    std::optional<std::string> device_file;   // --device FILE
    std::vector<std::string> device_sets;     // --device-set NAME=VALUE
    network_options network;                  // --hart-ip and its options
    std::optional<std::string> fail_call;     // --fail-call N
    std::optional<std::string> fail_with;     // --fail-with HRESULT
};

// What sets one transfer command (upload, download) apart from the other.
struct transfer_command {
    const char* operation;                      // "upload": in messages and in the help
    const char* title;                          // of the report: "Upload"
    std::function<transfer_report(online_run& run)> transfer;
    void (*before_sending)(presenter& view);    // checks before the device is talked to, or null
    bool needs_data_set = false;                // refuses (usage error) a run without --dataset
    const char* calls_counted;                  // the calls --fail-call counts alike
    const char* footer;                         // the help footer, before the exit statuses
};

// A transfer's options (--device, --device-set, the network and fault options) and its help
// footer; and its run: online for this run, the transfer made, its report printed with
// "Device saved to FILE.".
command_run declare_transfer(CLI::App& command, const common_options& common, const transfer_command& transfer);

// Progress on standard error when it is a terminal and the output is text: one line per request
// ("qrv410: [2/5] command 15 ..."); with --progress (`progress_asked`) also when it is no terminal
// or the output is JSON, there at most one line a second and the last of each phase. A request
// sent again is always a line ("... sent again (attempt 2: no reply)"). And Ctrl-C (or another
// request to end the process) taken as the operation's stop request while this lives, so that the
// stop rule keeps the device's lock and the data set file. Where the process already watches for
// such requests, they end it as before.
class terminal_control {
public:
    terminal_control(bool json_output, bool progress_asked);
    terminal_control(const terminal_control&) = delete;
    terminal_control& operator=(const terminal_control&) = delete;

    const operation_control& control() const noexcept { return control_; }

private:
    std::unique_ptr<platform::end_request_watch> watch_;
    operation_control control_;
};

// --progress: progress lines on standard error also when it is no terminal (terminal_control).
void declare_progress_option(CLI::App& command, bool& progress);
// What an online command that reaches one device takes: --device FILE (`device_help` says what
// the command does with it), the connection options and --progress.
void declare_device_options(CLI::App& command, online_words& words, const std::string& device_help);

// The request of an online command: the common options, its device options and its fault options.
online_request online_request_of(const common_options& common, const online_words& words, const operation_control& control);

// The end of a transfer's output: a --fail-call that never fired said on standard error, the
// report under `title`, "Device saved to FILE." (text, when `device_saved_line`), and what stopped
// it thrown (exit status 1).
void print_transfer(online_run& run, const transfer_report& report, const std::string& title, std::ostream& out,
                    bool device_saved_line, const json& extra = json::object());

}  // namespace qrv410

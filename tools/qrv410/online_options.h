// The command line's side of the online operations: their options, the request built from them,
// and the run's progress and stop as a terminal shows and takes them.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/end_request.h"
#include "tools/qrv410/commands.h"
#include "host_operations/online_run.h"
#include "host_operations/transfer_report.h"

namespace qrv410 {

// --device, --device-set and the fault options of a transfer, and its help footer.
void declare_transfer_options(CLI::App& command, invocation& arguments, const std::string& transfer, const std::string& calls_counted,
                              const std::string& footer);

// Progress on standard error when it is a terminal and the output is text: one line per request
// ("qrv410: [2/5] command 15 ..."); and Ctrl-C (or another request to end the process) taken as
// the operation's stop request while this lives, so that the stop rule keeps the device's lock and
// the data set file. Where the process already watches for such requests, they end it as before.
class terminal_control {
public:
    explicit terminal_control(bool json_output);
    terminal_control(const terminal_control&) = delete;
    terminal_control& operator=(const terminal_control&) = delete;

    const operation_control& control() const noexcept { return control_; }

private:
    std::unique_ptr<platform::end_request_watch> watch_;
    operation_control control_;
};

// The request of an online command: its common options, the device options and the fault options.
online_request online_request_of(const invocation& arguments, const operation_control& control);

// The end of a transfer's output: a --fail-call that never fired said on standard error, the
// report under `title`, "Device saved to FILE." (text, when `device_saved_line`), and what stopped
// it thrown (exit status 1).
void print_transfer(online_run& run, const transfer_report& report, const std::string& title, std::ostream& out,
                    bool device_saved_line, const json& extra = json::object());

}  // namespace qrv410

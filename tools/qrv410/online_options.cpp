// The command line's side of the online operations.
#include "tools/qrv410/online_options.h"

#include <iostream>
#include <stdexcept>

#include "platform/file_io.h"
#include "host_operations/errors.h"

namespace qrv410 {

void declare_transfer_options(CLI::App& command, invocation& arguments, const std::string& transfer, const std::string& calls_counted,
                              const std::string& footer) {
    command.add_option("--device", arguments.device.file, "The simulated device kept in FILE (a new FILE starts as the factory device)");
    command.add_option("--device-set", arguments.run.device_sets, "NAME=VALUE: sets a field of the simulated device before the " + transfer + " (repeatable)")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    declare_network_options(command, arguments.network);
    add_fault_options(command, arguments.fail_call, arguments.fail_with, "the " + transfer,
                      "counted from its first (" + calls_counted + " alike); prints the report, then the failure (exit 1)");
    command.footer(footer + exit_status_footer);
}

terminal_control::terminal_control(bool json_output) {
    try {
        watch_ = std::make_unique<platform::end_request_watch>();
    } catch (const std::logic_error&) {
        // Another watch of this process takes the requests.
    }
    if (watch_) control_.stop_requested = [watch = watch_.get()] { return watch->wait(std::chrono::milliseconds(0)); };
    if (!json_output && platform::is_terminal(stderr))
        control_.progress = [](const progress_step& step) {
            std::cerr << "qrv410: [" << step.step << "/" << step.total << "] " << step.doing << std::endl;
        };
}

online_request online_request_of(const invocation& arguments, const operation_control& control) {
    return online_request{arguments.common,
                          device_choice{arguments.device.file, arguments.run.device_sets, arguments.network},
                          injected_failure_of(arguments.fail_call, arguments.fail_with),
                          control};
}

void print_transfer(online_run& run, const transfer_report& report, const std::string& title, std::ostream& out, bool device_saved_line,
                    const json& extra) {
    if (report.unfired_fault_calls && run.fault)
        std::cerr << "qrv410: --fail-call " << run.fault->call << ": the " << run.operation << " made " << *report.unfired_fault_calls
                  << " host calls; nothing failed\n";
    report.print(title, run.view, out, run.options.json, extra);
    if (device_saved_line && report.device_saved && !run.options.json) out << "Device saved to " << *report.device_saved << ".\n";
    report.finish();
}

}  // namespace qrv410

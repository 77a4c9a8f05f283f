// The command line's side of the online operations.
#include "tools/qrv410/online_options.h"

#include <iostream>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/file_io.h"
#include "host_operations/errors.h"

namespace qrv410 {

// Declares the options of the online commands and turns the parsed words into a run with progress,
// a stop request and a printed report. The parser fills an online_words, online_request_of packs
// it with the common options into a request, and print_transfer writes the outcome. A transfer's
// words are held by a shared pointer in the returned function, because the parser writes to them
// after this call has ended. That function holds `common` by reference, so `common` must outlive
// it.
command_run declare_transfer(CLI::App& command, const common_options& common, const transfer_command& transfer) {
    auto words = std::make_shared<online_words>();
    const std::string operation = transfer.operation;
    command.add_option("--device", words->device_file, "The simulated device kept in FILE (a new FILE starts as the factory device)")
        ->type_name("FILE");
    command.add_option("--device-set", words->device_sets, "Sets a field of the simulated device before the " + operation + " (repeatable; its fault_ fields are for testing)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    declare_network_options(command, words->network);
    declare_progress_option(command, words->progress);
    add_fault_options(command, words->fail_call, words->fail_with, "the " + operation,
                      "counted from its first (" + std::string(transfer.calls_counted) + " alike); prints the report, then the failure (exit 1)");
    command.footer(transfer.footer + std::string(exit_status_footer));
    return [&common, words, transfer](std::ostream& out) {
        if (transfer.needs_data_set && !common.dataset)
            throw usage_error(std::string(transfer.operation) + " writes a data set file into the device: give --dataset FILE (one that upload made, or set offline)");
        // Declared before the run so that it is destroyed after it: the stop callback copied into
        // the request points at the watch this object owns.
        const terminal_control terminal(common.json, words->progress);
        online_run run(online_request_of(common, *words, terminal.control()), transfer.operation, online_kind::transfer, transfer.before_sending);
        const transfer_report report = transfer.transfer(run);
        print_transfer(run, report, transfer.title, out, true);
    };
}

namespace {

void print_progress(const progress_step& step) {
    std::cerr << "qrv410: [" << step.step << "/" << step.total << "] " << step.doing;
    if (step.attempt > 1) std::cerr << " sent again (attempt " << step.attempt << ": " << step.resent_because << ")";
    std::cerr << std::endl;
}

// A log or a pipe gets a line now and then, not one per request: at most one a second, the last
// step of each phase (so that the end shows), and every send again.
std::function<void(const progress_step&)> occasional_progress() {
    using clock = std::chrono::steady_clock;
    // The time of the last printed line lives in the closure, empty at first, so the first step is
    // printed at once.
    return [last = std::optional<clock::time_point>()](const progress_step& step) mutable {
        const clock::time_point now = clock::now();
        // With steps at 0, 400 and 1100 ms, the second is dropped and the third printed, since
        // `last` moves only when a line is printed.
        if (step.attempt == 1 && step.step != step.total && last && now - *last < std::chrono::seconds(1)) return;
        last = now;
        print_progress(step);
    };
}

}  // namespace

void declare_progress_option(CLI::App& command, bool& progress) {
    command.add_flag("--progress", progress,
                     "Progress lines on standard error also when it is no terminal or the output is JSON (at most one a second there)");
}

void declare_device_options(CLI::App& command, online_words& words, const std::string& device_help) {
    command.add_option("--device", words.device_file, device_help + " the simulated device kept in FILE (a new FILE starts as the factory device)")
        ->type_name("FILE");
    declare_network_options(command, words.network);
    declare_progress_option(command, words.progress);
}

terminal_control::terminal_control(bool json_output, bool progress_asked) {
    try {
        // When another watch exists, watch_ stays null and no stop callback is installed, but the
        // operation still runs.
        watch_ = std::make_unique<platform::end_request_watch>();
    } catch (const std::logic_error&) {
        // Another watch of this process takes the requests.
    }
    // A wait of zero milliseconds only polls, so asking between steps costs no time. The raw
    // pointer is valid while this object lives, which is one reason it cannot be copied.
    if (watch_) control_.stop_requested = [watch = watch_.get()] { return watch->wait(std::chrono::milliseconds(0)); };
    // Text on a terminal gets every step, with or without --progress; the flag matters only in the
    // other cases, and there selects the thinned form.
    if (!json_output && platform::is_terminal(stderr)) control_.progress = print_progress;
    else if (progress_asked) control_.progress = occasional_progress();
}

online_request online_request_of(const common_options& common, const online_words& words, const operation_control& control) {
    return online_request{common,
                          device_choice{words.device_file, words.device_sets, words.network},
                          injected_failure_of(words.fail_call, words.fail_with),
                          control};
}

void print_transfer(online_run& run, const transfer_report& report, const std::string& title, std::ostream& out, bool device_saved_line,
                    const json& extra) {
    if (report.unfired_fault_calls && run.fault)
        std::cerr << "qrv410: --fail-call " << run.fault->call << ": the " << run.operation << " made " << *report.unfired_fault_calls
                  << " host calls; nothing failed\n";
    report.print(title, run.view, out, run.options.json, extra);
    if (device_saved_line && report.device_saved && !run.options.json) out << "Device saved to " << *report.device_saved << ".\n";
    // Comes last because it throws what stopped the transfer, and the report has to be out by
    // then.
    report.finish();
}

}  // namespace qrv410

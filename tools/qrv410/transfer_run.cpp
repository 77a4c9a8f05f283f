// The setup and the end that upload and download share.
#include "tools/qrv410/transfer_run.h"

#include <iostream>

#include "platform/file_io.h"
#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/value_changes.h"

namespace qrv410 {
namespace {

// Works on a copy, so the caller's parsed options keep their own online setting.
common_options online_for_the_run(common_options options) {
    options.online = 1;
    return options;
}

}  // namespace

// The options are bound to fields of `arguments`, which therefore has to outlive the parsing of
// the command line. `transfer` and `calls_counted` only go into the help texts.
void declare_transfer_options(CLI::App& command, invocation& arguments, const std::string& transfer, const std::string& calls_counted,
                              const std::string& footer) {
    command.add_option("--device", arguments.device.file, "The simulated device kept in FILE (a new FILE starts as the factory device)");
    // Each --device-set takes exactly one value and the repetitions add up: "--device-set A=1
    // --device-set B=2" gives two entries, and a word after A=1 is not taken as another one.
    command.add_option("--device-set", arguments.run.device_sets, "NAME=VALUE: sets a field of the simulated device before the " + transfer + " (repeatable)")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    declare_network_options(command, arguments.network);
    add_fault_options(command, arguments.fail_call, arguments.fail_with, "the " + transfer,
                      "counted from its first (" + calls_counted + " alike); prints the report, then the failure (exit 1)");
    command.footer(footer + exit_status_footer);
}

// The members are initialised in the order the struct declares them, and each step relies on the
// ones before it, so reordering the declarations changes the set-up. `prechecked` exists to run
// `before_sending` between the host and the connection: a check that throws there ends the run
// before the device is connected. `file_values` points into `files`, so a run has to stay where it
// was built.
transfer_run::transfer_run(const invocation& arguments, std::string transfer_name, const precheck& before_sending)
    : transfer(std::move(transfer_name)),
      options(online_for_the_run(arguments.common)),
      fault(injected_failure_of(arguments.fail_call, arguments.fail_with)),
      files(open_run_files(options.dataset, true, arguments.device.file, arguments.network.pcap)),
      file_values(files.dataset && files.dataset->values() ? &*files.dataset->values() : nullptr),
      host(open_host(options, file_values)),
      view(*host, options.lang),
      session(host->session()),
      prechecked((before_sending ? before_sending(view) : void(), true)),
      connected(session, arguments.device.file, arguments.run.device_sets, arguments.network, std::move(files.device_lock)),
      calls_before(session.trace().calls()),
      progress(!options.json && platform::is_terminal(stderr) ? &std::cerr : nullptr) {
    // Armed only after the host is open and the device connected, so the calls of the set-up
    // cannot trigger it.
    if (fault) session.trace().fail_call(fault->call, fault->code);
}

void transfer_run::finish(transfer_report& report, refhost::data_set after, const saved_names& saved, const std::string& title, std::ostream& out) {
    refhost::recorder& calls = session.trace();
    // The count is taken and the injected failure disarmed before the device is disconnected, so
    // the closing steps are neither counted nor made to fail.
    const std::uint64_t calls_made = calls.calls() - calls_before;
    calls.disarm();
    std::optional<std::string> device_saved;
    // A failure to keep the device is recorded instead of thrown, so the data set file can still
    // be saved and the summary printed. report.finish() raises it at the end.
    try {
        device_saved = connected.finish();
    } catch (const host_failure& failure) {
        report.save_failures.push_back(failure.what());
    }
    // The exchanges are moved out of the session, so anything after this line has to read them
    // from the report.
    report.exchanges = std::move(session.methods().exchanges);
    report.after = std::move(after);
    report.network = connected.network();
    // A command the device left unanswered at any step (a post-read action's too) means the values
    // are not the device's.
    if (report.completed())
        if (const std::optional<std::string> silent = unanswered_exchange(view, report.exchanges))
            report.failure = "the " + transfer + " stopped: " + *silent;

    std::optional<refhost::data_set_file_edit>& file = files.dataset;
    // completed() is asked again here because an unanswered command may just have set `failure`,
    // and then the file must not take the values.
    if (file && report.completed()) {
        try {
            file->save(saved_values(file_values, saved(report), report.after));
            report.saved = options.dataset;
        } catch (const refhost::data_set_error& failure) {
            report.save_failures.push_back("the " + transfer + "'s values were not saved: " + failure.what());
            report.left_as_it_was = options.dataset;
        }
    } else if (file) {
        report.left_as_it_was = options.dataset;
    }
    // The armed failure was never reached, for example call 40 in a transfer of 25 calls. The note
    // goes to standard error, which keeps JSON on `out` parseable.
    if (fault && !report.module_failure)
        std::cerr << "qrv410: --fail-call " << fault->call << ": the " << transfer << " made " << calls_made << " host calls; nothing failed\n";

    report.print(title, view, out, options.json);
    // Text only, since a line after the JSON object would spoil it. report.finish() has to stay
    // last because it may throw, and nothing after it would then run.
    if (device_saved && !options.json) out << "Device saved to " << *device_saved << ".\n";
    report.finish();
}

}  // namespace qrv410

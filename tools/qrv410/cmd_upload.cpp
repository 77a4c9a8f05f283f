// qrv410 upload: the device's configuration read into the data set as a host uploads it. Online
// for the run only, __XDL__init_upload, the variables of upload_variables read with the fewest read
// requests (each variable's post-read actions after it), __XDL__post_upload, and the data set file
// saved only when all of it completed.
#include <algorithm>
#include <iostream>

#include "platform/file_io.h"
#include "refhost/data_set.h"
#include "simulator/link.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/device_store.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/exchange_text.h"
#include "tools/qrv410/fault_options.h"
#include "tools/qrv410/json_model.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/transfer_framing.h"
#include "tools/qrv410/transfer_report.h"
#include "tools/qrv410/value_changes.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

// The polling address of the last command 0 the device answered: the address the link polled.
std::optional<int> polled_address(const std::vector<refhost::exchange_record>& exchanges) {
    for (auto exchange = exchanges.rbegin(); exchange != exchanges.rend(); ++exchange) {
        if (exchange->command != 0 || !exchange->reply) continue;
        const simulator::read_frame request = simulator::read(exchange->request);
        if (request.address_read && !request.content.to.is_long) return request.content.to.polling_address();
    }
    return std::nullopt;
}

}  // namespace

void declare_upload(CLI::App& command, invocation& arguments) {
    command.add_option("--device", arguments.device.file, "Upload from the simulated device kept in FILE (a new FILE starts as the factory device)");
    command.add_option("--device-set", arguments.run.device_sets, "NAME=VALUE: sets a field of the simulated device before the upload (repeatable)")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    add_fault_options(command, arguments.fail_call, arguments.fail_with, "the upload",
                      "counted from its first (the methods', the reads' and the post-read actions' calls alike); prints the report, "
                      "then the failure (exit 1)");
    command.footer(std::string("Runs online (__XDL__OnlineMode 1 for this run only, never saved) against the simulated device:\n"
                               "__XDL__abort_process := 0, __XDL__init_upload, the variables of upload_variables read with\n"
                               "the fewest read commands (each variable's post-read actions after it), __XDL__post_upload.\n"
                               "With --dataset FILE the values are saved into FILE only when the upload completed; a failure\n"
                               "half-way leaves FILE as it was and names the variable and command (exit 1).\n\n") +
                   exit_status_footer);
}

void run_upload(const invocation& arguments, std::ostream& out) {
    common_options options = arguments.common;
    options.online = 1;
    const std::optional<injected_failure> fault = injected_failure_of(arguments.fail_call, arguments.fail_with);
    require_distinct_files(options.dataset, arguments.device.file);

    std::optional<refhost::data_set_file_edit> file;
    const refhost::data_set* file_values = edit_dataset_file(options, file);
    std::unique_ptr<device_host> host = open_host(options, file_values);
    presenter view(*host, options.lang);
    refhost::session& session = host->session();
    connected_device connected(session, arguments.device.file, arguments.run.device_sets);
    refhost::recorder& calls = session.trace();
    const std::uint64_t calls_before = calls.calls();
    if (fault) calls.fail_call(fault->call, fault->code);
    std::ostream* progress = !options.json && platform::is_terminal(stderr) ? &std::cerr : nullptr;

    transfer_report report;
    report.before = session.values();
    try {
        const init_outcome init = run_init_method(view, "__XDL__init_upload", "upload");
        if (init.failure) {
            report.failure = init.failure;
        } else {
            const std::vector<std::string> wanted = menu_variables(*host, "upload_variables");
            report.reads = read_from_device(view, wanted, false, [&](const std::string& name) {
                platform::com_ptr<refhost::DDVariable> variable = host->compute_variable(name).attrs;
                host->run_actions(variable->post_read_actions->get(), name);
            }, progress);
            if (const std::optional<int> polled = polled_address(session.methods().exchanges);
                polled && std::find(wanted.begin(), wanted.end(), "polling_address") != wanted.end()) {
                session.set_value("polling_address", platform::variant::from_i2(static_cast<SHORT>(*polled)));
                std::erase(report.reads.not_carried, "polling_address");
                report.reads.read.push_back("polling_address");
            }
            if (report.reads.failure)
                report.failure = "the upload stopped: " + *report.reads.failure;
            else
                host->execute_method("__XDL__post_upload");
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    const std::uint64_t calls_made = calls.calls() - calls_before;
    calls.disarm();
    const std::optional<std::string> device_saved = connected.finish();
    report.exchanges = std::move(session.methods().exchanges);
    report.after = session.values();

    if (file && report.completed()) {
        try {
            // Every variable read goes into the file, also one that held the device's value before.
            std::vector<std::string> written = changed_names(report.before, report.after);
            for (const std::string& name : report.reads.read)
                if (std::find(written.begin(), written.end(), name) == written.end()) written.push_back(name);
            file->save(saved_values(file_values, written, report.after));
        } catch (const refhost::data_set_error& failure) {
            throw host_failure(E_FAIL, std::string("the uploaded values were not saved: ") + failure.what());
        }
        report.saved = options.dataset;
    } else if (file && !report.completed()) {
        report.left_as_it_was = options.dataset;
    }
    if (fault && !report.module_failure)
        std::cerr << "qrv410: --fail-call " << fault->call << ": the upload made " << calls_made << " host calls; nothing failed\n";

    report.print("Upload", view, out, options.json);
    if (device_saved && !options.json) out << "Device saved to " << *device_saved << ".\n";
    report.finish();
}

}  // namespace qrv410

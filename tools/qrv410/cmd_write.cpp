// qrv410 write NAME VALUE: an edit made in the device. The value is checked as set checks it
// before anything is sent; the device is identified and the other values that the write request
// carries (command 18 sends tag, descriptor and date together) are read from it first, so that the
// write changes nothing but NAME; then the value is written and the variables that refresh
// relations name for it are asked for again. No file is written.
#include <iostream>

#include "platform/file_io.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_store.h"
#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/edit_check.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/run_files.h"
#include "tools/qrv410/transfer_report.h"
#include "tools/qrv410/value_edit.h"

namespace qrv410 {

void declare_write(CLI::App& command, invocation& arguments) {
    command.add_option("NAME", arguments.name, "Variable to write")->required();
    command.add_option("VALUE", arguments.value, "New value, as set takes it")->required();
    command.add_option("--device", arguments.device.file, "Write into the simulated device kept in FILE (a new FILE starts as the factory device)");
    declare_network_options(command, arguments.network);
    command.footer(std::string("Needs --online 1. The value is checked against the variable's type, limits, enumeration and handling\n"
                               "for the values in force before anything is sent. Identifies the device with command 0, reads the\n"
                               "other values the write command carries from the device, writes, and follows the refresh relations\n"
                               "as set does. No file is written (the --device FILE keeps the device).\n\n") +
                   exit_status_footer);
}

void run_write(const invocation& arguments, std::ostream& out) {
    const common_options& options = arguments.common;
    if (options.online != 1) throw usage_error("write talks to the device: give --online 1");
    const std::string& name = arguments.name;
    if (name == online_mode_variable) throw usage_error(std::string("cannot write ") + online_mode_variable + ": it is the host's, not the device's");
    std::unique_ptr<device_host> host = open_host(options);
    if (!host->is_registered(name, host::code_of(host::item_kind::variable))) throw usage_error("there is no variable named " + quoted_input(name));

    presenter view(*host, options.lang);
    converted_value converted;
    {
        const computed_variable& variable = view.variable(name);
        edit_context context{name, options.lang, [&](const VARIANT& value) { return view.format_value(variable, value); }, view.unit_text(name), "write"};
        converted = checked_edit_value(variable, context, arguments.value);
    }
    const write_plan plan = plan_writes(view, {name});
    if (!plan.not_carried.empty()) throw usage_error("cannot write " + name + ": no write command of the device carries it");

    refhost::session& session = host->session();
    // The data set is only read: the device file alone is locked.
    run_files files = open_run_files(options.dataset, false, arguments.device.file, arguments.network.pcap);
    connected_device connected(session, arguments.device.file, {}, arguments.network, std::move(files.device_lock));
    std::ostream* progress = !options.json && platform::is_terminal(stderr) ? &std::cerr : nullptr;
    transfer_report report;
    report.before = session.values();
    std::optional<edit_outcome> outcome;
    try {
        report.reads = read_from_device(view, plan.companions(), true, {}, progress);
        report.read_first = true;
        if (report.reads.failure) {
            report.failure = "the write stopped: " + *report.reads.failure;
        } else {
            outcome = apply_edit(*host, view, name, std::move(converted), [&] {
                report.writes = write_to_device(view, plan, progress);
                if (report.writes->failure) report.failure = "the write stopped: " + *report.writes->failure;
            });
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    try {
        connected.finish();
    } catch (const host_failure& failure) {
        report.save_failures.push_back(failure.what());
    }
    report.exchanges = std::move(session.methods().exchanges);
    report.after = session.values();
    report.network = connected.network();

    if (!report.writes) report.writes.emplace();
    if (options.json) {
        report.print("Write", view, out, true, outcome && report.completed() ? json{{"edit", outcome_json(view, name, *outcome, std::nullopt)}} : json::object());
    } else {
        if (outcome && report.completed()) print_outcome(*host, view, name, *outcome, out, "written:");
        report.print("Write", view, out, false);
    }
    report.finish();
}

}  // namespace qrv410

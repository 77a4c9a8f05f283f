// qrv410 read NAME...: variables read from the simulated device with the fewest read requests and
// printed as show prints their values; nothing is saved.
#include <iostream>

#include "hart/link.h"
#include "platform/file_io.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_store.h"
#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/run_files.h"
#include "tools/qrv410/text_table.h"
#include "tools/qrv410/transfer_report.h"

namespace qrv410 {

void declare_read(CLI::App& command, invocation& arguments) {
    command.add_option("NAME", arguments.names, "Variables to read from the device")->required();
    command.add_option("--device", arguments.device.file, "Read from the simulated device kept in FILE (a new FILE starts as the factory device)");
    declare_network_options(command, arguments.network);
    command.footer(std::string("Needs --online 1. Identifies the device with command 0, then sends the fewest read commands whose\n"
                               "replies carry the variables (a reply carrying several is requested once) and prints their values\n"
                               "as show does. No file is written.\n\n") +
                   exit_status_footer);
}

void run_read(const invocation& arguments, std::ostream& out) {
    const common_options& options = arguments.common;
    if (options.online != 1) throw usage_error("read talks to the device: give --online 1");
    std::unique_ptr<device_host> host = open_host(options);
    for (const std::string& name : arguments.names)
        if (!host->is_registered(name, host::code_of(host::item_kind::variable))) throw usage_error("there is no variable named " + quoted_input(name));
    presenter view(*host, options.lang);
    refhost::session& session = host->session();
    // The data set is only read: the device file alone is locked.
    run_files files = open_run_files(options.dataset, false, arguments.device.file, arguments.network.pcap);
    connected_device connected(session, arguments.device.file, {}, arguments.network, std::move(files.device_lock));
    std::ostream* progress = !options.json && platform::is_terminal(stderr) ? &std::cerr : nullptr;

    transfer_report report;
    report.before = session.values();
    try {
        report.reads = read_from_device(view, arguments.names, true, {}, progress);
        report.failure = report.reads.failure;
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

    json values = json::object();
    text_table table("  ");
    for (const std::string& name : report.reads.read) {
        std::string text = view.value_text(name);
        const std::string unit = view.unit_text(name);
        if (!unit.empty()) append_separated(text, unit, " ");
        const platform::variant* value = session.value(name);
        values[name] = json{{"value", value ? variant_json(value->get()) : json(nullptr)}, {"text", text}};
        table.add({name, text});
    }
    if (!options.json) table.print(out);
    report.print("Read", view, out, options.json, json{{"values", values}});
    report.finish();
}

}  // namespace qrv410

// qrv410 read NAME...: variables read from the simulated device with the fewest read requests and
// printed as show prints their values; nothing is saved.
#include <algorithm>
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/literals.h"
#include "tools/qrv410/online_options.h"
#include "host_operations/text_table.h"
#include "host_operations/transfers.h"

namespace qrv410 {
namespace {

// Reads the named variables from the device and prints each with its unit, or as JSON with the raw
// value beside the text. declare_read ties the typed names to a closure over run_read. There the
// online_run checks the names, read_values does the transfer, and the presenter formats what
// arrived from the run's session. The transfer's summary comes last and carries the values in JSON
// mode.
struct read_words {
    std::vector<std::string> names;  // NAME...
    online_words online;             // --device and the network options
};

void run_read(const common_options& common, const read_words& arguments, std::ostream& out) {
    const terminal_control terminal(common.json, arguments.online.progress);
    online_run run(online_request_of(common, arguments.online, terminal.control()), "read", online_kind::single,
                   [&](presenter& view) { check_readable(view.host(), arguments.names); });
    const transfer_report report = read_values(run, arguments.names);

    presenter& view = run.view;
    // Made an object from the start, so a read that brought nothing gives {} and not null.
    json values = json::object();
    text_table table("  ");
    // Goes through what was read, not what was typed: rows follow the order of the read, and a
    // typed name whose value did not come gets no row.
    for (const std::string& name : report.reads.read) {
        // The values read for their display alone (a unit, a sensor type) are not shown.
        if (std::find(arguments.names.begin(), arguments.names.end(), name) == arguments.names.end()) continue;
        std::string text = view.value_text(name);
        const std::string unit = view.unit_text(name);
        // A variable without a unit keeps its bare text; with one, "12.5" and "mbar" become "12.5
        // mbar".
        if (!unit.empty()) append_separated(text, unit, " ");
        const platform::variant* value = run.session.value(name);
        // "value" is the session's own value, null when it holds none, while "text" is the
        // formatted one with the unit.
        values[name] = json{{"value", value ? variant_json(value->get()) : json(nullptr)}, {"text", text}};
        table.add({name, text});
    }
    if (!run.options.json) table.print(out);
    print_transfer(run, report, "Read", out, false, json{{"values", values}});
}

}  // namespace

command_run declare_read(CLI::App& command, const common_options& common, const typed_words&) {
    auto arguments = std::make_shared<read_words>();
    // Being required, the list holds at least one name by the time run_read sees it.
    command.add_option("NAME", arguments->names, "Variables to read from the device")->required();
    declare_device_options(command, arguments->online, "Read from");
    command.footer(std::string("Needs --online 1. Identifies the device with command 0, then sends the fewest read commands whose\n"
                               "replies carry the variables and the values their display depends on (their units, the sensor\n"
                               "type an enumeration follows; a reply carrying several is requested once) and prints their\n"
                               "values as show does, in the device's units. No file is written.\n\n") +
                   exit_status_footer);
    return [&common, arguments](std::ostream& out) { run_read(common, *arguments, out); };
}

}  // namespace qrv410

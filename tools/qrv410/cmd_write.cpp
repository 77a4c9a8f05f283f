// qrv410 write NAME VALUE: an edit made in the device. The device is identified, NAME and the
// values its validity, limits and unit depend on are read from it, with the other values that the
// write request carries (command 18 sends tag, descriptor and date together), so that the value is
// checked as set checks it against the device's values and the write changes nothing but NAME;
// then the value is written and the variables that refresh relations name for it are asked for
// again. No file is written.
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "tools/qrv410/online_options.h"
#include "host_operations/transfers.h"

namespace qrv410 {
namespace {

struct write_words {
    std::string name;     // NAME
    std::string value;    // VALUE, as typed
    online_words online;  // --device and the network options
};

void run_write(const common_options& options, const write_words& arguments, std::ostream& out) {
    const std::string& name = arguments.name;
    const terminal_control terminal(options.json, arguments.online.progress);
    online_run run(online_request_of(options, arguments.online, terminal.control()), "write", online_kind::single,
                   [&](presenter& view) { check_write_target(view, name); });
    write_result written = write_value(run, name, arguments.value);
    const transfer_report& report = written.report;
    const bool edited = written.edit && report.completed();
    const std::optional<std::string> consequence = edited ? consequence_of_write(name, *written.edit) : std::nullopt;
    if (options.json) {
        json extra = edited ? json{{"edit", outcome_json(run.view, name, *written.edit, std::nullopt)}} : json::object();
        if (consequence) extra["warning"] = *consequence;
        print_transfer(run, report, "Write", out, false, extra);
    } else {
        if (edited) print_outcome(*run.host, run.view, name, *written.edit, out, "written:");
        if (consequence) out << "Warning: " << *consequence << ".\n";
        print_transfer(run, report, "Write", out, false);
    }
}

}  // namespace

command_run declare_write(CLI::App& command, const common_options& common, const typed_words& typed) {
    auto arguments = std::make_shared<write_words>();
    command.add_option("NAME", arguments->name, "Variable to write")->required();
    command.add_option("VALUE", arguments->value, "New value, as set takes it")->required()->transform(typed.restore());
    declare_device_options(command, arguments->online, "Write into");
    command.footer(std::string("Needs --online 1. Identifies the device with command 0 and reads from it the variable, the values\n"
                               "its validity, limits and unit depend on, and the other values the write command carries. The\n"
                               "value is checked against the variable's type, limits, enumeration and handling for the device's\n"
                               "values before it is written; then the refresh relations are followed as set does. No file is\n"
                               "written (the --device FILE keeps the device).\n\n") +
                   exit_status_footer);
    return [&common, arguments](std::ostream& out) { run_write(common, *arguments, out); };
}

}  // namespace qrv410

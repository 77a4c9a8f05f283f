// qrv410 write NAME VALUE: an edit made in the device. The value is checked as set checks it
// before anything is sent; the device is identified and the other values that the write request
// carries (command 18 sends tag, descriptor and date together) are read from it first, so that the
// write changes nothing but NAME; then the value is written and the variables that refresh
// relations name for it are asked for again. No file is written.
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
    const terminal_control terminal(options.json);
    std::optional<checked_write> checked;
    online_run run(online_request_of(options, arguments.online, terminal.control()), "write", online_kind::single,
                   [&](presenter& view) { checked = check_write(view, name, arguments.value, options.lang); });
    write_result written = write_value(run, std::move(*checked));
    const transfer_report& report = written.report;
    const bool edited = written.edit && report.completed();
    if (options.json) {
        print_transfer(run, report, "Write", out, false, edited ? json{{"edit", outcome_json(run.view, name, *written.edit, std::nullopt)}} : json::object());
    } else {
        if (edited) print_outcome(*run.host, run.view, name, *written.edit, out, "written:");
        print_transfer(run, report, "Write", out, false);
    }
}

}  // namespace

command_run declare_write(CLI::App& command, const common_options& common, const typed_words& typed) {
    auto arguments = std::make_shared<write_words>();
    command.add_option("NAME", arguments->name, "Variable to write")->required();
    command.add_option("VALUE", arguments->value, "New value, as set takes it")->required()->transform(typed.restore());
    command.add_option("--device", arguments->online.device_file, "Write into the simulated device kept in FILE (a new FILE starts as the factory device)")
        ->type_name("FILE");
    declare_network_options(command, arguments->online.network);
    command.footer(std::string("Needs --online 1. The value is checked against the variable's type, limits, enumeration and handling\n"
                               "for the values in force before anything is sent. Identifies the device with command 0, reads the\n"
                               "other values the write command carries from the device, writes, and follows the refresh relations\n"
                               "as set does. No file is written (the --device FILE keeps the device).\n\n") +
                   exit_status_footer);
    return [&common, arguments](std::ostream& out) { run_write(common, *arguments, out); };
}

}  // namespace qrv410

// qrv410 menu [NAME]: a menu tree as a host renders it; with a device, its values read from the
// device first.
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "host_operations/item_search.h"
#include "host_operations/menu_tree.h"
#include "tools/qrv410/online_options.h"
#include "host_operations/transfers.h"

namespace qrv410 {
namespace {

// Renders a menu tree as text or JSON, on one of two paths. declare_menu binds the command line to
// one shared menu_words and returns the closure that hands it to run_menu. With no device file and
// no network option, run_menu opens a host and prints the tree on the values in force. Otherwise
// run_device_menu first reads the values from the device and builds the tree only then. Both paths
// settle the menu's name through checked_menu.
struct menu_words {
    std::string name;     // NAME
    bool names = false;   // --names
    online_words online;  // --device and the network options
};

// The top menu of the mode in force: the offline tree unless __XDL__OnlineMode says online.
std::string default_menu(const device_host& host) {
    const platform::variant* mode = host.session().value("__XDL__OnlineMode");
    std::optional<double> number = mode ? platform::numeric_value(mode->get()) : std::nullopt;
    // A variable without a value, or with one that is no number, counts as 0 and gives the offline
    // tree; any other number than 0 gives root_menu, 2 as well as 1.
    return number.value_or(0) == 0 ? "root_menu_OFFLINE" : "root_menu";
}

std::string checked_menu(const device_host& host, const std::string& given) {
    std::string name = given.empty() ? default_menu(host) : given;
    // The default name passes the same check as a typed one, so callers get a registered menu or a
    // usage_error.
    if (!host.is_registered(name, host::code_of(host::item_kind::menu)))
        throw usage_error(unknown_name_text(host, name, host::code_of(host::item_kind::menu), "menu"));
    return name;
}

void print_tree(const menu_node& root, bool as_json, bool names, std::ostream& out) {
    if (as_json)
        out << json_text(menu_tree_json(root)) << '\n';
    else
        print_menu_tree(root, out, names);
}

// The tree on the device's values, then the read's summary (JSON: the tree under "menu").
void run_device_menu(const common_options& common, const menu_words& arguments, std::ostream& out) {
    const terminal_control terminal(common.json, arguments.online.progress);
    std::string name;
    // The callback writes the checked name into the local above, which the read and the tree then
    // use; name must therefore be declared before run.
    online_run run(online_request_of(common, arguments.online, terminal.control()), "menu", online_kind::single,
                   [&](presenter& view) { name = checked_menu(view.host(), arguments.name); });
    const transfer_report report = read_menu_values(run, name);
    // Built after the read, since the tree is computed from the values the session holds by then.
    menu_node root = build_menu_tree(run.view, name);
    mark_not_read(root, report.reads.read);
    // In JSON mode the tree goes out once, inside the object given to print_transfer; --names
    // matters to the text form alone.
    if (!run.options.json) print_menu_tree(root, out, arguments.names);
    print_transfer(run, report, "Read", out, false, json{{"menu", menu_tree_json(root)}});
}

void run_menu(const common_options& common, const menu_words& arguments, std::ostream& out) {
    if (arguments.online.device_file || arguments.online.network.any_given()) return run_device_menu(common, arguments, out);
    std::unique_ptr<device_host> host = open_host(common);
    const std::string name = checked_menu(*host, arguments.name);
    presenter view(*host, common.lang);
    print_tree(build_menu_tree(view, name), common.json, arguments.names, out);
}

}  // namespace

command_run declare_menu(CLI::App& command, const common_options& common, const typed_words&) {
    // The options write into these fields when the command line is parsed, after this function has
    // returned, so the closure shares their ownership. common is held by reference and must
    // outlive the closure.
    auto arguments = std::make_shared<menu_words>();
    command.add_option("NAME", arguments->name, "Menu to render (default: root_menu_OFFLINE offline, root_menu online)");
    command.add_flag("--names", arguments->names, "Show each entry's name beside its label (the name that show, set, write, read and run take)");
    declare_device_options(command, arguments->online, "With --online 1: show the values of");
    command.footer(std::string("With a device (--device, --hart-ip or --serial; needs --online 1), the variables the tree shows and\n"
                               "the values their validity, limits and units depend on are read from the device with the fewest\n"
                               "read commands, command 0 first; a variable whose value did not come is marked [not read]. No file\n"
                               "is written.\n\n") +
                   exit_status_footer);
    return [&common, arguments](std::ostream& out) { run_menu(common, *arguments, out); };
}

}  // namespace qrv410

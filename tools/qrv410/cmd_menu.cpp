// qrv410 menu [NAME]: a menu tree as a host renders it.
#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "host_operations/menu_tree.h"

namespace qrv410 {
namespace {

// The top menu of the mode in force: the offline tree unless __XDL__OnlineMode says online.
std::string default_menu(const device_host& host) {
    const platform::variant* mode = host.session().value("__XDL__OnlineMode");
    std::optional<double> number = mode ? platform::numeric_value(mode->get()) : std::nullopt;
    return number.value_or(0) == 0 ? "root_menu_OFFLINE" : "root_menu";
}

}  // namespace

void declare_menu(CLI::App& command, invocation& arguments) {
    command.add_option("NAME", arguments.name, "Menu to render (default: root_menu_OFFLINE offline, root_menu online)");
}

void run_menu(const invocation& arguments, std::ostream& out) {
    std::unique_ptr<device_host> host = open_host(arguments.common);
    std::string name = arguments.name.empty() ? default_menu(*host) : arguments.name;
    if (!host->is_registered(name, host::code_of(host::item_kind::menu))) throw usage_error("there is no menu named \"" + name + "\"");
    presenter view(*host, arguments.common.lang);
    menu_node root = build_menu_tree(view, name);
    if (arguments.common.json)
        out << json_text(menu_tree_json(root)) << '\n';
    else
        print_menu_tree(root, out);
}

}  // namespace qrv410

// qrv410 menu [NAME]: a menu tree as a host renders it.
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "host_operations/item_search.h"
#include "host_operations/menu_tree.h"

namespace qrv410 {
namespace {

// The top menu of the mode in force: the offline tree unless __XDL__OnlineMode says online.
std::string default_menu(const device_host& host) {
    const platform::variant* mode = host.session().value("__XDL__OnlineMode");
    std::optional<double> number = mode ? platform::numeric_value(mode->get()) : std::nullopt;
    return number.value_or(0) == 0 ? "root_menu_OFFLINE" : "root_menu";
}

struct menu_words {
    std::string name;    // NAME
    bool names = false;  // --names
};

void run_menu(const common_options& common, const menu_words& arguments, std::ostream& out) {
    const std::string& given = arguments.name;
    std::unique_ptr<device_host> host = open_host(common);
    std::string name = given.empty() ? default_menu(*host) : given;
    if (!host->is_registered(name, host::code_of(host::item_kind::menu)))
        throw usage_error(unknown_name_text(*host, name, host::code_of(host::item_kind::menu), "menu"));
    presenter view(*host, common.lang);
    menu_node root = build_menu_tree(view, name);
    if (common.json)
        out << json_text(menu_tree_json(root)) << '\n';
    else
        print_menu_tree(root, out, arguments.names);
}

}  // namespace

command_run declare_menu(CLI::App& command, const common_options& common, const typed_words&) {
    auto arguments = std::make_shared<menu_words>();
    command.add_option("NAME", arguments->name, "Menu to render (default: root_menu_OFFLINE offline, root_menu online)");
    command.add_flag("--names", arguments->names, "Show each entry's name beside its label (the name that show, set, write, read and run take)");
    return [&common, arguments](std::ostream& out) { run_menu(common, *arguments, out); };
}

}  // namespace qrv410

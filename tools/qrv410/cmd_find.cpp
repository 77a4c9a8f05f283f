// qrv410 find TEXT: the items whose names or labels hold a text, with the menus that lead to them.
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "host_operations/item_search.h"

namespace qrv410 {
namespace {

void run_find(const common_options& common, const std::string& text, std::ostream& out) {
    if (text.empty()) throw usage_error("find: give a text to search for");
    std::unique_ptr<device_host> host = open_host(common);
    presenter view(*host, common.lang);
    const std::vector<found_item> found = find_items(view, text);
    if (common.json) {
        out << json_text(json{{"text", text}, {"items", found_items_json(found)}}) << '\n';
    } else if (found.empty()) {
        out << "No item's name or label holds \"" << text << "\".\n";
    } else {
        print_found_items(view, found, out);
    }
}

}  // namespace

command_run declare_find(CLI::App& command, const common_options& common, const typed_words&) {
    auto text = std::make_shared<std::string>();  // TEXT
    command.add_option("TEXT", *text, "Text to look for in every item's name and label (every language, without regard to case)")->required();
    command.footer(std::string("Walks root_menu online and root_menu_OFFLINE for the paths; --json prints {\"text\", \"items\": [{\"name\",\n"
                               "\"kind\", \"label\", \"paths\"}]}. Finding nothing is no failure.\n\n") + exit_status_footer);
    return [&common, text](std::ostream& out) { run_find(common, *text, out); };
}

}  // namespace qrv410

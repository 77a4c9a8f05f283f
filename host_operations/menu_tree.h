// Menu trees as a host renders them: labels in the chosen language, variables with their current
// values, units and marks, methods as actions, sub-menus expanded.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host_operations/json_model.h"
#include "host_operations/presenter.h"

namespace host_operations {

struct menu_node;

struct menu_entry {
    LONG kind = -1;  // item kind code of the entry's reference; -1 for an entry without one
    std::string name;
    std::string label;
    std::string value;  // variables
    std::string unit;   // variables
    bool read_only = false;
    bool valid = true;
    std::optional<std::string> invalid_value;  // why the device cannot hold the variable's value
    bool not_read = false;  // shown with a device: its value did not come from the device
    std::string note;   // "unknown item", "shown above" (a menu that contains itself)
    std::vector<menu_node> submenu;  // one node for a menu entry that is expanded
};

struct menu_node {
    std::string name;
    std::string label;
    bool has_entries_list = false;  // whether the module installed an entry list at all
    std::vector<menu_entry> entries;
};

// Computes the menu and, depth first, every sub-menu it names.
menu_node build_menu_tree(presenter& view, const std::string& name);
// With `names`, each entry's name stands beside its label (menus show theirs in their headings).
void print_menu_tree(const menu_node& root, std::ostream& out, bool names = false);
// The variables the tree shows, depth first, each once.
std::vector<std::string> variables_in_tree(const menu_node& root);
// Marks the tree's variables that are not among `read` as not read from the device.
void mark_not_read(menu_node& root, const std::vector<std::string>& read);
json menu_tree_json(const menu_node& root);

}  // namespace host_operations

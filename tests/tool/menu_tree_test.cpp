// Printing a menu tree: aligned values with units, marks, methods as actions, sub-menus, and a
// plain message for a menu without entries.
#include <sstream>

#include <gtest/gtest.h>

#include "refhost/objects.h"
#include "host_operations/menu_tree.h"

namespace {

using host_operations::menu_entry;
using host_operations::menu_node;

// Menu trees are put together by hand from entries and nodes, printed into a string stream and
// compared with the exact text, or turned into JSON and checked by key. A sub-menu is an entry of
// kind menu whose submenu holds a node with entries of its own. This helper makes the variable
// entries; it uses the label as the name too, copying it before the label is moved away.
menu_entry variable(std::string label, std::string value, std::string unit, bool read_only = false, bool valid = true) {
    menu_entry entry;
    entry.kind = host::code_of(host::item_kind::variable);
    entry.name = label;
    entry.label = std::move(label);
    entry.value = std::move(value);
    entry.unit = std::move(unit);
    entry.read_only = read_only;
    entry.valid = valid;
    return entry;
}

TEST(menu_tree, prints_entries_aligned_with_marks_actions_and_sub_menus) {
    menu_entry method;
    method.kind = host::code_of(host::item_kind::method);
    method.name = "Method_ResetIndicators";
    method.label = "Reset indicators";
    menu_entry empty_menu;
    empty_menu.kind = host::code_of(host::item_kind::menu);
    empty_menu.name = empty_menu.label = "user_linearisation_menu";
    // The title printed comes from this node, not from the entry's label. Its flag is true while
    // the list is empty, which selects the message "this menu has no entries".
    empty_menu.submenu.push_back(menu_node{"user_linearisation_menu", "User linearisation", true, {}});
    menu_entry working;
    working.kind = host::code_of(host::item_kind::menu);
    working.name = "working_parameters_menu";
    working.submenu.push_back(menu_node{"working_parameters_menu",
                                        "Working parameters",
                                        true,
                                        {variable("Temperature", "25.00", "degC", true), variable("Offset", "0", "degC", false, false)}});
    menu_node root{"root_menu", "QRV410", true, {working, variable("Tag", "QRV410", ""), method, empty_menu}};

    std::ostringstream out;
    host_operations::print_menu_tree(root, out);
    // Columns are aligned within one menu: "Offset" is padded to the 11 characters of
    // "Temperature" and "0" to the 5 of "25.00", so the units line up. The root menu has its own,
    // wider label column. An empty unit leaves no trailing blanks.
    EXPECT_EQ(out.str(),
              "QRV410  (root_menu)\n"
              "  Working parameters  (working_parameters_menu)\n"
              "    Temperature  25.00  degC  [read-only]\n"
              "    Offset       0      degC  [not valid]\n"
              "  Tag                 QRV410\n"
              "  > Reset indicators  [action: Method_ResetIndicators]\n"
              "  User linearisation  (user_linearisation_menu)\n"
              "    (this menu has no entries)\n");
}

TEST(menu_tree, says_so_when_the_module_gave_no_entries) {
    std::ostringstream out;
    // Without a label the name becomes the title and is not repeated in parentheses. The flag is
    // false here, which selects the other message.
    host_operations::print_menu_tree(menu_node{"root_menu_OFFLINE", "", false, {}}, out);
    EXPECT_EQ(out.str(), "root_menu_OFFLINE\n  (the module gave this menu no entries)\n");

    host_operations::json tree = host_operations::menu_tree_json(menu_node{"reset_menu", "Reset", true, {variable("default_values", "0", "")}});
    // The kind is a word in this JSON, unlike the numeric codes of the device model.
    EXPECT_EQ(tree["entries"][0]["kind"], "variable");
    EXPECT_EQ(tree["entries"][0]["value"], "0");
    EXPECT_EQ(tree["entries"][0]["read_only"], false);
}

}  // namespace

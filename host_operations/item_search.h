// Items as a person names them: the registered names nearest to a misspelt one, the items whose
// names or labels hold a text with the menu paths that lead to them, methods by their labels, and
// the variables whose values make a variable valid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host_operations/json_model.h"
#include "host_operations/presenter.h"

namespace host_operations {

// Up to three registered names of `kind` (-1: every kind) nearest to `name` by edit distance,
// nearest first; none further than a third of the name's length (at least 2 edits).
std::vector<std::string> nearest_names(const device_host& host, std::string_view name, LONG kind);
// "there is no variable named "x"; did you mean input_filter?" (`what`: "variable", "item").
std::string unknown_name_text(const device_host& host, std::string_view name, LONG kind, const std::string& what);

// The method that `given` names: its name first, else its label in the view's language (exact,
// then without regard to case); "" when none does.
std::string method_by_name_or_label(presenter& view, const std::string& given);
// "Method_Preset (Device reset), ..." for the messages that list the methods.
std::string method_names_with_labels(presenter& view);

// An item whose name or label (in any language) holds the text searched for.
struct found_item {
    std::string name;
    LONG kind = -1;
    std::string label;                           // in the view's language; "" for none
    std::vector<std::vector<std::string>> paths;  // the menus from a root menu down to the item
};

// The root menus that find walks: the online tree (walked online) and the offline tree.
const std::vector<std::string>& root_menus();

// Every item whose name or label holds `text` (without regard to case), in registration order
// by kind; each with every path of menus that leads to it from the root menus.
std::vector<found_item> find_items(presenter& view, const std::string& text);
void print_found_items(presenter& view, const std::vector<found_item>& found, std::ostream& out);
// [{"name", "kind", "label" (as the module gave it), "paths": [[menu names]]}]
json found_items_json(const std::vector<found_item>& found);

// The variables whose values the module read to set the variable's validity (the operands of its
// validity rule), with their values as text: "simulation_mode (now Off)". Empty when none was read or
// when the host's calls are being traced or counted for a failure (a further computation would
// change what they see).
std::vector<std::string> validity_operands(presenter& view, const std::string& name);

}  // namespace host_operations

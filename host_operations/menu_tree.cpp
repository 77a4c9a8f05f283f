// Building and printing menu trees.
#include "host_operations/menu_tree.h"

#include <set>

#include "host_operations/text_table.h"

namespace host_operations {
namespace {

// Builds a tree of menu nodes from the host's computed menus, then prints it as indented text or
// turns it into JSON. tree_builder's build and entry call each other for nested menus, sharing
// path_ to stop at a menu that contains itself. The output functions use only the finished tree
// and compute nothing. variables_in_tree and mark_not_read walk that same tree, so marks must be
// set before it is printed or converted.
class tree_builder {
public:
    explicit tree_builder(presenter& view) : view_(view) {}

    // Inserting the name first and erasing it last keeps path_ equal to the chain of menus now
    // open. A menu reached through two different parents is thus expanded both times; just a menu
    // inside itself is cut short.
    menu_node build(const std::string& name) {
        path_.insert(name);
        com_ptr<refhost::DDMenu> menu = view_.host().compute<host::item_kind::menu>(name);
        // touched() tells a list the module never set from one that is set but empty. print_node
        // words the two cases differently.
        menu_node node{name, menu->label.touched() ? view_.text(*menu->label) : std::string(), menu->items.touched(), {}};
        if (const refhost::DDMenuItemList* list = menu->items->get())
            for (const auto& item : list->entries) node.entries.push_back(entry(item->item_ref->get()));
        path_.erase(name);
        return node;
    }

private:
    menu_entry entry(const refhost::DDItemRef* ref) {
        menu_entry result;
        if (!ref) {
            result.note = "entry without an item";
            return result;
        }
        result.kind = *ref->kind;
        result.name = *ref->name;
        // The name serves as label until a better one is found below.
        result.label = result.name;
        // Checked before any computation by name. The note it leaves also keeps such an entry out
        // of the variable walks and out of the JSON value fields.
        if (!view_.host().is_registered(result.name, result.kind)) {
            result.note = "unknown item";
            return result;
        }
        switch (host::item_kind{result.kind}) {
            case host::item_kind::variable: {
                result.label = view_.variable_label(result.name);
                result.value = view_.value_text(result.name);
                result.unit = view_.unit_text(result.name);
                const computed_variable& variable = view_.variable(result.name);
                result.read_only = !view_.writable(variable);
                result.valid = view_.valid(variable);
                result.invalid_value = view_.value_problem(result.name);
                break;
            }
            case host::item_kind::menu:
                // If A lists B and B lists A, path_ holds both when the inner A is met, so that
                // entry gets a note instead of endless recursion.
                if (path_.count(result.name)) {
                    result.note = "contains itself";
                    break;
                }
                // submenu holds one node at most, which is why the readers below use front() once
                // they know it is not empty.
                result.submenu.push_back(build(result.name));
                if (!result.submenu.front().label.empty()) result.label = result.submenu.front().label;
                break;
            case host::item_kind::method: {
                computed_method method = view_.host().compute_method(result.name);
                std::string label = method.attrs->label.touched() ? view_.text(*method.attrs->label) : "";
                // A label made of blanks counts as none, and the name stays visible.
                if (label.find_first_not_of(' ') != std::string::npos) result.label = label;
                result.valid = method.validity_request;
                break;
            }
            default: break;
        }
        return result;
    }

    presenter& view_;
    std::set<std::string> path_;
};

// A blank label gives the name alone; otherwise the name follows in brackets unless it equals the
// label.
std::string heading(const menu_node& node) {
    std::string label = node.label.find_first_not_of(' ') == std::string::npos ? node.name : node.label;
    return label == node.name ? label : label + "  (" + node.name + ")";
}

void print_node(const menu_node& node, const std::string& indent, bool names, std::ostream& out) {
    if (node.entries.empty()) {
        out << indent << (node.has_entries_list ? "(this menu has no entries)" : "(the module gave this menu no entries)") << '\n';
        return;
    }
    text_table rows(indent);
    // Rows between two sub-menus form one table. Printing it and starting a new one before each
    // sub-menu heading keeps the entries in menu order.
    auto flush = [&] {
        rows.print(out);
        rows = text_table(indent);
    };
    for (const menu_entry& entry : node.entries) {
        std::string marks = entry.read_only ? "[read-only]" : "";
        if (!entry.valid) append_separated(marks, "[not valid]", " ");
        if (entry.invalid_value) append_separated(marks, "[invalid value]", " ");
        if (entry.not_read) append_separated(marks, "[not read]", " ");
        if (!entry.note.empty()) append_separated(marks, "[" + entry.note + "]", " ");
        // A menu that was cut short or is unknown has no sub-tree and falls through to an ordinary
        // row, where its note appears among the marks.
        if (entry.kind == host::code_of(host::item_kind::menu) && !entry.submenu.empty()) {
            flush();
            out << indent << heading(entry.submenu.front()) << '\n';
            print_node(entry.submenu.front(), indent + "  ", names, out);
            continue;
        }
        // Each form fills four columns with the marks last, so they line up. With `names` set, the
        // name becomes a second column and methods drop it from their action text.
        std::vector<std::string> row;
        if (entry.kind == host::code_of(host::item_kind::method))
            row = {"> " + entry.label, names ? "[action]" : "[action: " + entry.name + "]", "", marks};
        else if (entry.kind == host::code_of(host::item_kind::variable))
            row = {entry.label, entry.value, entry.unit, marks};
        else
            row = {entry.label, entry.kind >= 0 ? std::string(kind_name(entry.kind)) : "", "", marks};
        // The name beside the label, for the commands that take names.
        if (names) row.insert(row.begin() + 1, entry.name);
        rows.add(std::move(row));
    }
    // Prints the rows gathered after the last sub-menu.
    flush();
}

json node_json(const menu_node& node) {
    json object{{"name", node.name}, {"label", node.label}};
    json entries = json::array();
    for (const menu_entry& entry : node.entries) {
        // A negative kind has no name to look up and is written as "none".
        json item{{"kind", entry.kind >= 0 ? kind_name(entry.kind) : "none"}, {"name", entry.name}, {"label", entry.label}};
        // A variable with a note was never looked up, so its value fields are left out rather than
        // written with defaults.
        if (entry.kind == host::code_of(host::item_kind::variable) && entry.note.empty()) {
            item["value"] = entry.value;
            item["unit"] = entry.unit;
            item["read_only"] = entry.read_only;
            item["valid"] = entry.valid;
            if (entry.invalid_value) item["invalid_value"] = *entry.invalid_value;
            if (entry.not_read) item["not_read"] = true;
        }
        if (entry.kind == host::code_of(host::item_kind::method)) item["valid"] = entry.valid;
        if (!entry.note.empty()) item["note"] = entry.note;
        // Only the nested entries are taken over, since this item already carries the menu's name
        // and label.
        if (!entry.submenu.empty()) item["entries"] = node_json(entry.submenu.front())["entries"];
        entries.push_back(std::move(item));
    }
    object["entries"] = std::move(entries);
    return object;
}

}  // namespace

menu_node build_menu_tree(presenter& view, const std::string& name) { return tree_builder(view).build(name); }

void print_menu_tree(const menu_node& root, std::ostream& out, bool names) {
    out << heading(root) << '\n';
    print_node(root, "  ", names, out);
}

json menu_tree_json(const menu_node& root) { return node_json(root); }

namespace {

// Visits the variable entries of `entries` and of their sub-menus, depth first.
template <class Entries, class Visit>
void each_variable_entry(Entries& entries, const Visit& visit) {
    // Entries is a template parameter so that one walk serves both the const tree, for listing,
    // and the mutable one, for marking.
    for (auto& entry : entries) {
        if (entry.kind == host::code_of(host::item_kind::variable) && entry.note.empty()) visit(entry);
        for (auto& submenu : entry.submenu) each_variable_entry(submenu.entries, visit);
    }
}

}  // namespace

std::vector<std::string> variables_in_tree(const menu_node& root) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    each_variable_entry(root.entries, [&](const menu_entry& entry) {
        // The set answers whether a name was seen, the vector keeps the order of first appearance:
        // a, b, a gives a, b.
        if (seen.insert(entry.name).second) names.push_back(entry.name);
    });
    return names;
}

void mark_not_read(menu_node& root, const std::vector<std::string>& read) {
    const std::set<std::string> came(read.begin(), read.end());
    // The flag is assigned in both directions, so a later call with another list also clears old
    // marks. A variable shown in several menus is marked at each place.
    each_variable_entry(root.entries, [&](menu_entry& entry) { entry.not_read = !came.count(entry.name); });
}

}  // namespace host_operations

// Finding items by name and label, suggestions for misspelt names, and validity operands.
#include "host_operations/item_search.h"

#include <algorithm>
#include <map>
#include <set>

#include "host_operations/literals.h"
#include "host_operations/state_options.h"
#include "host_operations/text_table.h"
#include "host_operations/texts.h"

namespace host_operations {
namespace {

// Finds a device's items by what a person typed, and explains names and validity. Names and labels
// are compared in folded form; misspelt names are ranked by edit distance. find_items() first lets
// menu_paths walk the menus from the roots, then attaches to each match the paths recorded for it,
// and its result goes to print_found_items() or found_items_json(). validity_operands() works
// differently: it computes a variable while the session's recorder traces the calls, and reads the
// operands from the trace. Both the walk and the trace use the session's shared state.
constexpr std::size_t most_suggestions = 3;

// Lower case for comparing: ASCII, and the Latin-1 letters of UTF-8 (the umlauts of the German
// texts), which differ from their capitals by 0x20 in their second byte.
std::string folded(std::string_view text) {
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(result[i]);
        if (c >= 'A' && c <= 'Z') {
            result[i] = static_cast<char>(c + 0x20);
        } else if (c == 0xC3 && i + 1 < result.size()) {
            unsigned char next = static_cast<unsigned char>(result[i + 1]);
            // Takes C3 80 to C3 9E, so "Ä" (C3 84) becomes "ä" (C3 A4). C3 97 is the
            // multiplication sign, which adding 0x20 would turn into the division sign, and C3 9F
            // is "ß", already a small letter.
            if (next >= 0x80 && next <= 0x9E && next != 0x97) result[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return result;
}

// Counts the fewest insertions, deletions and replacements of bytes that turn a into b, keeping
// one row of the table instead of all. For "pv" and "pw" the row goes from 0 1 2 to 1 0 1 and then
// 2 1 1, so the distance is 1. A letter of two bytes can count twice.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Kept before the next line overwrites it: the old row[j] is the diagonal for column j
            // + 1.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The label a module gave an item of any kind, as it gave it; "" for none.
std::string raw_label(presenter& view, LONG kind, const std::string& name) {
    const json item = item_json(view, kind, name);
    const auto label = item.find("label");
    return label != item.end() && label->is_string() ? label->get<std::string>() : std::string();
}

// A label worth showing: not blank.
std::string shown_label(presenter& view, const std::string& raw) {
    std::string text = view.text(raw);
    // A label of spaces only counts as none, so callers can test for empty alone.
    return text.find_first_not_of(' ') == std::string::npos ? std::string() : text;
}

// Looks in the label's text for each of the five languages, whatever language the view shows.
// `wanted` must already be folded; an empty one is found in any label.
bool label_holds(const std::string& raw, const std::string& wanted) {
    for (const char* lang : {"en", "de", "fr", "it", "kt"})
        if (folded(display_text(raw, lang)).find(wanted) != std::string::npos) return true;
    return false;
}

// Every path of menus from the root menus to each item they lead to, by (kind, name).
class menu_paths {
public:
    // Each root menu walked in its own online mode, since the menus choose their entries by it
    // (the methods stand only in the online tree); the values in force stay as they were.
    explicit menu_paths(device_host& host) : host_(host) {
        refhost::session& session = host_.session();
        const refhost::data_set values = session.values();
        for (const std::string& root : root_menus()) {
            if (!host_.is_registered(root, host::code_of(host::item_kind::menu))) continue;
            session.set_value(online_mode_variable, platform::variant::from_i2(root == "root_menu" ? 1 : 0));
            walk(root);
        }
        session.set_values(values);
    }

    const std::vector<std::vector<std::string>>& of(LONG kind, const std::string& name) const {
        // Static, so that the reference returned for an item in no menu stays valid.
        static const std::vector<std::vector<std::string>> none;
        const auto found = paths_.find({kind, name});
        return found == paths_.end() ? none : found->second;
    }

private:
    void walk(const std::string& menu) {
        const LONG menu_kind = host::code_of(host::item_kind::menu);
        // Only the menus on the current path are looked at, not all those visited: a menu reached
        // by two ways is walked twice, and its items get both paths.
        if (std::find(path_.begin(), path_.end(), menu) != path_.end()) return;  // a menu that contains itself
        // Recorded before the menu joins path_, so a menu's path ends at its parent, as an item's
        // does. A root has an empty path and is not recorded.
        if (!path_.empty()) paths_[{menu_kind, menu}].push_back(path_);
        path_.push_back(menu);
        com_ptr<refhost::DDMenu> attributes = host_.compute<host::item_kind::menu>(menu);
        if (const refhost::DDMenuItemList* list = attributes->items.touched() ? attributes->items->get() : nullptr)
            for (const auto& entry : list->entries) {
                const refhost::DDItemRef* ref = entry->item_ref->get();
                // References to items that are not registered are passed over, since there is
                // nothing to compute or find for them.
                if (!ref || !host_.is_registered(*ref->name, *ref->kind)) continue;
                if (*ref->kind == menu_kind)
                    walk(*ref->name);
                else
                    paths_[{*ref->kind, *ref->name}].push_back(path_);
            }
        // Undoes the push above, so that the caller goes on with its own path for its next entry.
        path_.pop_back();
    }

    device_host& host_;
    std::vector<std::string> path_;
    std::map<std::pair<LONG, std::string>, std::vector<std::vector<std::string>>> paths_;
};

}  // namespace

std::vector<std::string> nearest_names(const device_host& host, std::string_view name, LONG kind) {
    const std::string wanted = folded(name);
    // At least 2 edits are allowed, and a third of the length for longer names: 6 characters allow
    // 2, 12 allow 4.
    const std::size_t furthest = std::max<std::size_t>(2, wanted.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> closest;
    std::set<std::string> seen;
    for (LONG each : registration_kinds()) {
        // A negative kind means items of any kind.
        if (kind >= 0 && each != kind) continue;
        for (const std::string& candidate : host.names(each)) {
            const std::size_t distance = edit_distance(wanted, folded(candidate));
            // A name registered under several kinds is suggested once.
            if (distance <= furthest && seen.insert(candidate).second) closest.emplace_back(distance, candidate);
        }
    }
    // Stable, so that names at the same distance keep the order in which the host lists them.
    std::stable_sort(closest.begin(), closest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < closest.size() && i < most_suggestions; ++i) names.push_back(closest[i].second);
    return names;
}

std::string unknown_name_text(const device_host& host, std::string_view name, LONG kind, const std::string& what) {
    std::string text = "there is no " + what + " named " + quoted_input(name);
    const std::vector<std::string> closest = nearest_names(host, name, kind);
    // Three names read "; did you mean A, B or C?". The first test comes first so that a single
    // name, which is also the last, gets the opening words and not " or ".
    for (std::size_t i = 0; i < closest.size(); ++i)
        text += (i == 0 ? "; did you mean " : i + 1 == closest.size() ? " or " : ", ") + closest[i];
    return closest.empty() ? text : text + "?";
}

// Tries the method's name first, then its label exactly, then its label without regard to case;
// the result is "" when none fits.
std::string method_by_name_or_label(presenter& view, const std::string& given) {
    device_host& host = view.host();
    const LONG method_kind = host::code_of(host::item_kind::method);
    if (host.is_registered(given, method_kind)) return given;
    std::string without_case;
    for (const std::string& name : host.names(method_kind)) {
        computed_method method = host.compute_method(name);
        if (!method.attrs->label.touched()) continue;
        const std::string label = shown_label(view, *method.attrs->label);
        if (label.empty()) continue;
        if (label == given) return name;
        // Only remembered, not returned, because a later method may carry the label exactly as
        // given. The first such match stays.
        if (without_case.empty() && folded(label) == folded(given)) without_case = name;
    }
    return without_case;
}

std::string method_names_with_labels(presenter& view) {
    device_host& host = view.host();
    std::string text;
    for (const std::string& name : host.names(host::code_of(host::item_kind::method))) {
        computed_method method = host.compute_method(name);
        const std::string label = method.attrs->label.touched() ? shown_label(view, *method.attrs->label) : std::string();
        append_separated(text, label.empty() || label == name ? name : name + " (" + label + ")");
    }
    return text;
}

const std::vector<std::string>& root_menus() {
    static const std::vector<std::string> roots{"root_menu", "root_menu_OFFLINE"};
    return roots;
}

std::vector<found_item> find_items(presenter& view, const std::string& text) {
    device_host& host = view.host();
    const std::string wanted = folded(text);
    // Built once before the search, since the walk computes each menu it reaches.
    const menu_paths paths(host);
    std::vector<found_item> found;
    for (LONG kind : registration_kinds())
        for (const std::string& name : host.names(kind)) {
            const std::string label = raw_label(view, kind, name);
            // An empty search text is found in any name, so it lists all items.
            if (folded(name).find(wanted) == std::string::npos && !label_holds(label, wanted)) continue;
            found.push_back({name, kind, label, paths.of(kind, name)});
        }
    return found;
}

void print_found_items(presenter& view, const std::vector<found_item>& found, std::ostream& out) {
    device_host& host = view.host();
    std::map<std::string, std::string> menu_labels;
    auto menu_label = [&](const std::string& menu) {
        // Computes each menu once however many paths pass through it: `added` is true only for the
        // first request, and the empty string just inserted is then filled in.
        auto [at, added] = menu_labels.try_emplace(menu);
        if (added) {
            com_ptr<refhost::DDMenu> attributes = host.compute<host::item_kind::menu>(menu);
            at->second = attributes->label.touched() ? shown_label(view, *attributes->label) : std::string();
            if (at->second.empty()) at->second = menu;
        }
        return at->second;
    };
    text_table table("");
    for (const found_item& item : found) {
        std::string where;
        // front() is valid because menu_paths records a path only after the root has been pushed,
        // so none is empty.
        for (const std::vector<std::string>& path : item.paths) {
            // The root by its name (both trees carry the device's name as their label).
            std::string shown = path.front() + ":";
            // Starts after the root and gives "root_menu: A > B": a space follows the colon, and "
            // > " stands between the later labels.
            for (std::size_t i = 1; i < path.size(); ++i) append_separated(shown, menu_label(path[i]), i == 1 ? " " : " > ");
            append_separated(where, shown, "; ");
        }
        table.add({item.name, kind_name(item.kind), shown_label(view, item.label), where.empty() ? "(in no menu)" : where});
    }
    table.print(out);
}

json found_items_json(const std::vector<found_item>& found) {
    json items = json::array();
    // Unlike the table, this keeps the label as the module gave it and the menus by name, not by
    // label.
    for (const found_item& item : found)
        items.push_back(json{{"name", item.name}, {"kind", kind_name(item.kind)}, {"label", item.label}, {"paths", item.paths}});
    return items;
}

std::vector<std::string> validity_operands(presenter& view, const std::string& name) {
    device_host& host = view.host();
    refhost::recorder& calls = host.session().trace();
    // A trace or an armed recorder already in use is left alone; clearing and taking entries here
    // would disturb it, so no operands are reported.
    if (calls.tracing() || calls.armed()) return {};
    calls.clear();
    calls.set_tracing(true);
    try {
        // A computation that fails is no error here: the calls traced up to the failure still show
        // what was read.
        host.compute_variable(name);
    } catch (const host_failure&) {
    }
    calls.set_tracing(false);
    const std::vector<refhost::trace_entry> entries = calls.take_entries();
    // The operands are the values read since the item's previous own call, where the next own
    // call sets its validity.
    const std::string own = "DDVariable(" + name + ")";
    std::vector<std::string> operands, pending;
    for (const refhost::trace_entry& entry : entries) {
        // Only calls at depth 0 are considered; deeper entries neither add a read nor clear the
        // pending ones.
        if (entry.depth != 0) continue;
        // Each call on the item itself ends a group of reads. Reading A, setting the label,
        // reading B and then SetValidity gives B alone, because the label call cleared A. An
        // operand read for several SetValidity calls is listed once.
        if (entry.receiver == own) {
            if (entry.op == "SetValidity")
                for (const std::string& read : pending)
                    if (std::find(operands.begin(), operands.end(), read) == operands.end()) operands.push_back(read);
            pending.clear();
        } else if (entry.class_name == "DDVariable" && entry.op == "Value" && entry.receiver.starts_with("DDVariable(")) {
            // The prefix has 11 characters and the closing bracket one more: "DDVariable(pv)" has
            // 14, so 14 - 12 = 2 characters from position 11 give "pv".
            pending.push_back(entry.receiver.substr(11, entry.receiver.size() - 12));  // "DDVariable(" NAME ")"
        }
    }
    // Added only after the search for duplicates, which compares plain names, and after tracing
    // has been switched off.
    for (std::string& read : operands) read += " (now " + view.value_text(read) + ")";
    return operands;
}

}  // namespace host_operations

// The steps of an edit shared by set and write, and its report.
#include "host_operations/value_edit.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "host_operations/text_table.h"
#include "host_operations/value_changes.h"
#include "host_operations/value_format.h"

namespace host_operations {

using platform::com_ptr;

// Gives the names in list order, repeats included. A null list yields an empty result and null
// references are skipped.
std::vector<std::string> method_names(const refhost::DDItemRefList* list) {
    std::vector<std::string> names;
    if (list)
        for (const auto& ref : list->entries)
            if (ref) names.push_back(*ref->name);
    return names;
}

namespace {

// The refresh relations that any of the changed variables triggers, and what they refresh.
refresh refreshed_by(device_host& host, const std::vector<std::string>& changed) {
    refresh result;
    // Keeps a variable that several triggered relations refresh from being listed twice: relations
    // refreshing {x, y} and {y, z} give x, y, z, in the order first met.
    std::set<std::string> seen;
    const std::set<std::string> triggers(changed.begin(), changed.end());
    for (const std::string& relation_name : host.names(host::code_of(host::item_kind::refresh_relation))) {
        com_ptr<refhost::DDRefreshRelation> relation = host.compute<host::item_kind::refresh_relation>(relation_name);
        const refhost::DDItemRefSet* trigger_set = relation->triggers->get();
        const refhost::DDItemRefSet* refreshed = relation->refreshed->get();
        // A relation without a trigger set or without a refreshed set is passed over entirely and
        // does not appear in `relations` either.
        if (!trigger_set || !refreshed) continue;
        // One changed variable among the triggers is enough. Refreshed variables are not fed back
        // as triggers, so the result goes one step from the edit and does not follow chains of
        // relations.
        bool triggered = std::any_of(trigger_set->entries.begin(), trigger_set->entries.end(),
                                     [&](const auto& ref) { return ref && triggers.count(*ref->name); });
        if (!triggered) continue;
        result.relations.push_back(relation_name);
        for (const auto& ref : refreshed->entries)
            if (ref && seen.insert(*ref->name).second) result.variables.push_back(*ref->name);
    }
    return result;
}

// The value in its display format, or the stored value where that format would hide it (2.5 in
// the format "2.0f" shows as 2): an edit reports what the device gets.
std::string edited_value_text(presenter& view, const std::string& name) {
    std::string shown = view.value_text(name);
    const platform::variant* value = view.host().session().value(name);
    // String values are kept out of the numeric comparison, so a text made of digits is reported
    // as its display shows it.
    const std::optional<double> stored = value && value->type() != VT_BSTR ? platform::numeric_value(value->get()) : std::nullopt;
    // The empty text has to leave here: strtod would consume nothing of it, `end` would equal both
    // its start and its end, and it would pass below as a plain number 0.
    if (!stored || shown.empty()) return shown;
    char* end = nullptr;
    const double displayed = std::strtod(shown.c_str(), &end);
    // The whole text must parse as a number. A display such as "12 h" leaves characters unread and
    // is returned as shown, since comparing only its leading digits could wrongly replace it.
    const bool plain_number = end == shown.c_str() + shown.size();
    // Compared as the 4-byte floats the device holds, so that 0.10 shows a stored 0.1 as it is.
    return plain_number && static_cast<float>(displayed) != static_cast<float>(*stored) ? variant_text(value->get()) : shown;
}

// Describes the variable under the values now in force in the session, so the same call gives the
// old or the new picture depending on which data set was put there before it.
variable_summary summary_of(presenter& view, const std::string& name) {
    const computed_variable& variable = view.variable(name);
    std::string unit = view.unit_text(name);
    variable_summary summary;
    summary.value = edited_value_text(view, name) + (unit.empty() ? "" : " " + unit);
    if (const refhost::DDTypeSpec* type = variable.attrs->type_spec->get()) {
        // Only the limits stored under index 0 are shown. A missing side becomes "-", so a lone
        // maximum displayed as 100 with unit "%" reads "- .. 100 %"; with neither side the text
        // stays empty.
        auto low = type->min_values.find(0), high = type->max_values.find(0);
        if (low != type->min_values.end() || high != type->max_values.end())
            summary.limits = (low != type->min_values.end() ? view.format_value(variable, low->second.get()) : "-") + " .. " +
                             (high != type->max_values.end() ? view.format_value(variable, high->second.get()) : "-") +
                             (unit.empty() ? "" : " " + unit);
    }
    if (const refhost::DDTypeSpec* type = variable.attrs->type_spec->get())
        for (const auto& entry : type->enum_values)
            summary.entries += (summary.entries.empty() ? "" : ", ") + view.text(*entry.entry->description);
    for (const std::string& mark : view.marks(name)) summary.state += (summary.state.empty() ? "" : " ") + mark;
    return summary;
}

}  // namespace

// Puts the value in force, lets `apply` do its work, and derives the changes by comparing the
// session's values before and after. On return the session holds the new values, which the report
// functions below rely on. `actions` is not filled in here.
edit_outcome apply_edit(device_host& host, presenter& view, const std::string& name, converted_value value, const std::function<void()>& apply) {
    refhost::session& session = host.session();
    edit_outcome outcome;
    outcome.value = std::move(value.value);
    outcome.note = std::move(value.note);
    // Taken before the new value is set; a later snapshot would already contain it, and the edited
    // variable would be missing from `changed`.
    outcome.before = session.values();
    session.set_value(name, outcome.value);
    // Runs with the new value already in force. Whatever else it changes in the session falls
    // between the two snapshots and is reported as changed too.
    apply();
    outcome.after = session.values();
    outcome.changed = changed_names(outcome.before, outcome.after);
    outcome.refreshed = refreshed_by(host, outcome.changed);

    // How the changed and refreshed variables looked before the edit: the module keeps no state,
    // so computing them with the old values gives the old attributes.
    session.set_values(outcome.before);
    // A changed name that is not a registered variable has no summary to compute, so it gets no
    // old value and the text report leaves its column blank.
    for (const std::string& changed_name : outcome.changed)
        if (host.is_registered(changed_name, host::code_of(host::item_kind::variable))) outcome.old_values[changed_name] = summary_of(view, changed_name).value;
    // Refreshed variables keep their whole summary, because a refresh can alter limits, entries or
    // state while the value stays the same.
    for (const std::string& refreshed_name : outcome.refreshed.variables)
        if (host.is_registered(refreshed_name, host::code_of(host::item_kind::variable))) outcome.old_summaries[refreshed_name] = summary_of(view, refreshed_name);
    // Must come before the recomputation below, which would otherwise work from the old values and
    // leave them in force after the edit.
    session.set_values(outcome.after);
    // The host asks the module again for what the refresh relations name.
    for (const std::string& refreshed_name : outcome.refreshed.variables) host.recompute_registered(refreshed_name, host::code_of(host::item_kind::variable));
    return outcome;
}

namespace {

struct attribute_change {
    std::string attribute, before, after;
};

// The shown attributes of refreshed variables that the edit changed, by variable (a value
// already listed among the changed values is not repeated).
std::vector<std::pair<std::string, attribute_change>> refreshed_changes_of(presenter& view, const edit_outcome& outcome) {
    // Compares the stored old summaries with fresh ones, so the edit's `after` values must still
    // be in force when this is called. A refreshed name without an old summary is not compared.
    std::vector<std::pair<std::string, attribute_change>> changes;
    for (const auto& [refreshed_name, before] : outcome.old_summaries) {
        variable_summary now = summary_of(view, refreshed_name);
        bool value_listed = std::count(outcome.changed.begin(), outcome.changed.end(), refreshed_name) > 0;
        // If an edit moves a refreshed variable from 5 to 7 and its upper limit from 10 to 20, the
        // value is left to the changed list and only the limits appear here.
        if (now.value != before.value && !value_listed) changes.push_back({refreshed_name, {"value", before.value, now.value}});
        if (now.limits != before.limits) changes.push_back({refreshed_name, {"limits", before.limits, now.limits}});
        if (now.entries != before.entries) changes.push_back({refreshed_name, {"entries", before.entries, now.entries}});
        // An empty state means no marks, written as "(ok)" so that neither side of the change is
        // blank.
        if (now.state != before.state)
            changes.push_back({refreshed_name, {"state", before.state.empty() ? "(ok)" : before.state, now.state.empty() ? "(ok)" : now.state}});
    }
    return changes;
}

}  // namespace

json outcome_json(presenter& view, const std::string& name, const edit_outcome& outcome, const std::optional<std::string>& saved) {
    json report = json::object();
    report["variable"] = name;
    report["value"] = variant_json(outcome.value.get());
    report["note"] = outcome.note ? json(*outcome.note) : json(nullptr);
    report["actions"] = outcome.actions;
    json& changes = report["changed"] = json::object();
    // These are the stored values in JSON form, unlike the display texts under
    // "refreshed_changes". A null marks a name absent from that data set, as when the edit added
    // or removed it.
    for (const std::string& changed_name : outcome.changed) {
        const platform::variant* old_value = outcome.before.find(changed_name);
        const platform::variant* new_value = outcome.after.find(changed_name);
        changes[changed_name] = json{{"before", old_value ? variant_json(old_value->get()) : json(nullptr)},
                                     {"after", new_value ? variant_json(new_value->get()) : json(nullptr)}};
    }
    report["refresh_relations"] = outcome.refreshed.relations;
    report["refreshed"] = outcome.refreshed.variables;
    // What the refresh showed changed, as the text report lists it.
    json& refreshed_changes = report["refreshed_changes"] = json::object();
    for (const auto& [refreshed_name, change] : refreshed_changes_of(view, outcome)) {
        // Indexing by variable first gathers several changed attributes of one variable, such as
        // limits and state, under a single key.
        refreshed_changes[refreshed_name][change.attribute] = json{{"before", change.before}, {"after", change.after}};
    }
    report["saved"] = saved ? json(*saved) : json(nullptr);
    return report;
}

// `done` is the wording placed between the name and its new value. The new values are computed on
// the spot, so this too needs the edit's values in force.
void print_outcome(device_host& host, presenter& view, const std::string& name, const edit_outcome& outcome, std::ostream& out, const char* done) {
    out << name << " " << done << " " << summary_of(view, name).value << '\n';
    if (outcome.note) out << "Note: " << *outcome.note << ".\n";
    if (!outcome.actions.empty()) out << "Post-edit actions run: " << joined(outcome.actions) << '\n';
    if (outcome.changed.empty()) {
        out << "No value changed.\n";
    } else {
        out << "Changed values:\n";
        text_table table("  ");
        for (const std::string& changed_name : outcome.changed) {
            bool known = host.is_registered(changed_name, host::code_of(host::item_kind::variable));
            auto old_value = outcome.old_values.find(changed_name);
            // Either side can be blank: the old one when no old value was recorded, the new one
            // when the name is not a registered variable.
            table.add({changed_name, old_value == outcome.old_values.end() ? "" : old_value->second, "->",
                       known ? summary_of(view, changed_name).value : ""});
        }
        table.print(out);
    }
    // Without refreshed variables the text report ends here, even if a triggered relation with an
    // empty refreshed set was recorded; the JSON report still names that relation.
    if (outcome.refreshed.variables.empty()) return;
    out << "Refreshed (" << joined(outcome.refreshed.relations) << "): " << joined(outcome.refreshed.variables) << '\n';
    text_table table("  ");
    for (const auto& [refreshed_name, change] : refreshed_changes_of(view, outcome))
        table.add({refreshed_name, change.attribute, change.before, "->", change.after});
    table.print(out);
}


}  // namespace host_operations

// qrv410 set NAME VALUE: an edit as a host makes it. The value is checked against what the module
// says of the variable, stored, the variable's post-edit actions run in the order of the host's
// list, the variables that refresh relations name for the changed ones are asked for again, and
// the edit is saved into the data set file.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "refhost/data_set.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/edit_check.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/json_model.h"
#include "tools/qrv410/presenter.h"
#include "tools/qrv410/text_table.h"
#include "tools/qrv410/value_changes.h"

namespace qrv410 {
namespace {

std::vector<std::string> method_names(const refhost::DDItemRefList* list) {
    std::vector<std::string> names;
    if (list)
        for (const auto& ref : list->entries)
            if (ref) names.push_back(*ref->name);
    return names;
}

struct refresh {
    std::vector<std::string> relations;
    std::vector<std::string> variables;
};

// The refresh relations that any of the changed variables triggers, and what they refresh.
refresh refreshed_by(device_host& host, const std::vector<std::string>& changed) {
    refresh result;
    std::set<std::string> seen;
    const std::set<std::string> triggers(changed.begin(), changed.end());
    for (const std::string& relation_name : host.names(host::code_of(host::item_kind::refresh_relation))) {
        com_ptr<refhost::DDRefreshRelation> relation = host.compute<host::item_kind::refresh_relation>(relation_name);
        const refhost::DDItemRefSet* trigger_set = relation->triggers->get();
        const refhost::DDItemRefSet* refreshed = relation->refreshed->get();
        if (!trigger_set || !refreshed) continue;
        bool triggered = std::any_of(trigger_set->entries.begin(), trigger_set->entries.end(),
                                     [&](const auto& ref) { return ref && triggers.count(*ref->name); });
        if (!triggered) continue;
        result.relations.push_back(relation_name);
        for (const auto& ref : refreshed->entries)
            if (ref && seen.insert(*ref->name).second) result.variables.push_back(*ref->name);
    }
    return result;
}

// What a person sees of a variable, to tell what a refresh changed.
struct variable_summary {
    std::string value, limits, entries, state;
};

variable_summary summary_of(presenter& view, const std::string& name) {
    const computed_variable& variable = view.variable(name);
    std::string unit = view.unit_text(name);
    variable_summary summary;
    summary.value = view.value_text(name) + (unit.empty() ? "" : " " + unit);
    if (const refhost::DDTypeSpec* type = variable.attrs->type_spec->get()) {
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

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Everything an edit did, for the report.
struct edit_outcome {
    platform::variant value;
    std::optional<std::string> note;  // what the stored value is, where it differs from the typed one
    std::vector<std::string> actions;
    refhost::data_set before, after;
    std::vector<std::string> changed;
    refresh refreshed;
    std::map<std::string, std::string> old_values;             // changed variables, as shown before
    std::map<std::string, variable_summary> old_summaries;     // refreshed variables, before
};

edit_outcome edit_variable(device_host& host, presenter& view, const std::string& name, const std::string& typed, const std::string& lang) {
    refhost::session& session = host.session();
    edit_outcome outcome;
    com_ptr<refhost::DDItemRefList> actions;
    {
        const computed_variable& variable = view.variable(name);
        edit_context context{name, lang, [&](const VARIANT& value) { return view.format_value(variable, value); }, view.unit_text(name)};
        converted_value converted = checked_edit_value(variable, context, typed);
        outcome.value = std::move(converted.value);
        outcome.note = std::move(converted.note);
        outcome.actions = method_names(variable.attrs->post_edit_actions->get());
        actions = variable.attrs->post_edit_actions.get();
    }
    outcome.before = session.values();
    session.set_value(name, outcome.value);
    host.run_actions(actions.get(), name);
    outcome.after = session.values();
    outcome.changed = changed_names(outcome.before, outcome.after);
    outcome.refreshed = refreshed_by(host, outcome.changed);

    // How the changed and refreshed variables looked before the edit: the module keeps no state,
    // so computing them with the old values gives the old attributes.
    session.set_values(outcome.before);
    view.forget();
    for (const std::string& changed_name : outcome.changed)
        if (host.is_registered(changed_name, host::code_of(host::item_kind::variable))) outcome.old_values[changed_name] = summary_of(view, changed_name).value;
    for (const std::string& refreshed_name : outcome.refreshed.variables)
        if (host.is_registered(refreshed_name, host::code_of(host::item_kind::variable))) outcome.old_summaries[refreshed_name] = summary_of(view, refreshed_name);
    session.set_values(outcome.after);
    view.forget();
    // The host asks the module again for what the refresh relations name.
    for (const std::string& refreshed_name : outcome.refreshed.variables) host.recompute_registered(refreshed_name, host::code_of(host::item_kind::variable));
    return outcome;
}

struct attribute_change {
    std::string attribute, before, after;
};

// The shown attributes of refreshed variables that the edit changed, by variable (a value
// already listed among the changed values is not repeated).
std::vector<std::pair<std::string, attribute_change>> refreshed_changes_of(presenter& view, const edit_outcome& outcome) {
    std::vector<std::pair<std::string, attribute_change>> changes;
    for (const auto& [refreshed_name, before] : outcome.old_summaries) {
        variable_summary now = summary_of(view, refreshed_name);
        bool value_listed = std::count(outcome.changed.begin(), outcome.changed.end(), refreshed_name) > 0;
        if (now.value != before.value && !value_listed) changes.push_back({refreshed_name, {"value", before.value, now.value}});
        if (now.limits != before.limits) changes.push_back({refreshed_name, {"limits", before.limits, now.limits}});
        if (now.entries != before.entries) changes.push_back({refreshed_name, {"entries", before.entries, now.entries}});
        if (now.state != before.state)
            changes.push_back({refreshed_name, {"state", before.state.empty() ? "(ok)" : before.state, now.state.empty() ? "(ok)" : now.state}});
    }
    return changes;
}

json outcome_json(presenter& view, const std::string& name, const edit_outcome& outcome, const std::optional<std::string>& saved) {
    json report = json::object();
    report["variable"] = name;
    report["value"] = variant_json(outcome.value.get());
    report["note"] = outcome.note ? json(*outcome.note) : json(nullptr);
    report["actions"] = outcome.actions;
    json& changes = report["changed"] = json::object();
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
        refreshed_changes[refreshed_name][change.attribute] = json{{"before", change.before}, {"after", change.after}};
    }
    report["saved"] = saved ? json(*saved) : json(nullptr);
    return report;
}

void print_outcome(device_host& host, presenter& view, const std::string& name, const edit_outcome& outcome, std::ostream& out) {
    out << name << " set to " << summary_of(view, name).value << '\n';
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
            table.add({changed_name, old_value == outcome.old_values.end() ? "" : old_value->second, "->",
                       known ? summary_of(view, changed_name).value : ""});
        }
        table.print(out);
    }
    if (outcome.refreshed.variables.empty()) return;
    out << "Refreshed (" << joined(outcome.refreshed.relations) << "): " << joined(outcome.refreshed.variables) << '\n';
    text_table table("  ");
    for (const auto& [refreshed_name, change] : refreshed_changes_of(view, outcome))
        table.add({refreshed_name, change.attribute, change.before, "->", change.after});
    table.print(out);
}

}  // namespace

void declare_set(CLI::App& command, invocation& arguments) {
    command.add_option("NAME", arguments.name, "Variable to edit")->required();
    command.add_option("VALUE", arguments.value, "New value (an ENUMERATED variable also takes an enumeration text; after -- when it starts with - and is no number)")->required();
    command.footer(std::string("A VALUE that starts with '-' and is no number goes after --: qrv410 set tag -- -X. Negative numbers\n"
                               "need none: qrv410 set bias -.5.\n\n"
                               "With --dataset FILE the edit is saved into FILE (a new FILE starts from the factory values). A save\n"
                               "writes the values FILE held, with the edited variable and every value its post-edit actions changed;\n"
                               "--online and --set apply to this run only and are not saved. Runs that edit one FILE at the same\n"
                               "time take turns.\n\n") +
                   exit_status_footer);
}

void run_set(const invocation& arguments, std::ostream& out) {
    const common_options& options = arguments.common;
    // A saved online mode would make later offline edits follow the device's write protection.
    if (arguments.name == online_mode_variable)
        throw usage_error(std::string("cannot set ") + online_mode_variable + ": the online mode belongs to one run, not to the data set; give it with --online");
    // The whole read-edit-write holds the file's edit lock, so that concurrent runs lose nothing.
    std::optional<refhost::data_set_file_edit> file;
    const refhost::data_set* file_values = edit_dataset_file(options, file);
    std::unique_ptr<device_host> host = open_host(options, file_values);
    const std::string& name = arguments.name;
    if (!host->is_registered(name, host::code_of(host::item_kind::variable))) throw usage_error("there is no variable named \"" + name + "\"");

    presenter view(*host, options.lang);
    edit_outcome outcome = edit_variable(*host, view, name, arguments.value, options.lang);
    if (file) {
        try {
            std::vector<std::string> written = outcome.changed;
            written.push_back(name);
            file->save(saved_values(file_values, written, outcome.after));
        } catch (const refhost::data_set_error& failure) {
            throw host_failure(E_FAIL, std::string("the edit was not saved: ") + failure.what());
        }
    }
    if (options.json)
        out << json_text(outcome_json(view, name, outcome, options.dataset)) << '\n';
    else {
        print_outcome(*host, view, name, outcome, out);
        if (options.dataset) out << "Saved to " << *options.dataset << ".\n";
    }
}

}  // namespace qrv410

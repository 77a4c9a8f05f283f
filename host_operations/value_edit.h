// An edit of one variable as a host makes it, offline (set) or to the device (write): the value
// stored, what the edit changed, the refresh relations it triggers and the variables they name
// asked for again, and the report of it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "refhost/data_set.h"
#include "host_operations/edit_check.h"
#include "host_operations/json_model.h"
#include "host_operations/presenter.h"

namespace host_operations {

// The refresh relations that changed variables trigger, and the variables they name.
struct refresh {
    std::vector<std::string> relations;
    std::vector<std::string> variables;
};

// What a person sees of a variable, to tell what a refresh changed.
struct variable_summary {
    std::string value, limits, entries, state;
};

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

// The names of the methods in an action list, in its order.
std::vector<std::string> method_names(const refhost::DDItemRefList* list);

// Stores `value` for `name` in the values in force and calls `apply` (set runs the post-edit
// actions there, write sends the value to the device); then finds what changed, the refresh
// relations the changes trigger, how the changed and refreshed variables looked before, and asks
// the module again for the refreshed variables.
edit_outcome apply_edit(device_host& host, presenter& view, const std::string& name, converted_value value, const std::function<void()>& apply);

// The report of an edit: as JSON (with the file saved, if any) and as text ("NAME set to VALUE"
// with `done` "set to").
json outcome_json(presenter& view, const std::string& name, const edit_outcome& outcome, const std::optional<std::string>& saved);
void print_outcome(device_host& host, presenter& view, const std::string& name, const edit_outcome& outcome, std::ostream& out, const char* done);

}  // namespace host_operations

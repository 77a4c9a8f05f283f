// An edit as a host makes it offline: the value checked against what the module says of the
// variable, stored, the variable's post-edit actions run in the order of the host's list, the
// variables that refresh relations name for the changed ones asked for again, and the edit saved
// into the data set file, which is held under its edit lock from reading to saving.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host_operations/device_host.h"
#include "host_operations/presenter.h"
#include "host_operations/state_options.h"
#include "host_operations/value_edit.h"

namespace host_operations {

struct offline_edit {
    std::unique_ptr<device_host> host;  // on the values after the edit
    std::optional<presenter> view;      // over `host`, in the options' language
    edit_outcome outcome;
    std::optional<std::string> saved;   // the data set file, when the edit was saved into one
};

// Edits `name` to the value typed for it on the values the options put in force (the data set
// file's, else `values` when given, else the factory's; then --online and --set). A name that is
// no variable, the host's online mode, or a value the variable cannot take is a usage_error; a
// save that fails is a host_failure.
offline_edit edit_offline(const common_options& options, const std::string& name, const std::string& typed,
                          const refhost::data_set* values = nullptr);

}  // namespace host_operations

// Options that every command takes: where the module is, the values in force (data set file,
// online mode, single values), the display language and the output form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "refhost/data_set.h"
#include "host_operations/device_host.h"

namespace host_operations {

// The host's online mode: set for one run by --online, never saved into a data set.
inline constexpr const char* online_mode_variable = "__XDL__OnlineMode";

// The environment variable that names the module file when --module is not given.
inline constexpr const char* module_environment_variable = "QRV410_MODULE";

struct common_options {
    std::optional<std::string> module_path;
    std::optional<int> online;
    std::vector<std::string> sets;
    std::optional<std::string> dataset;
    std::string lang = "en";
    bool json = false;
    // Told when the run waits for a file that another run holds (a front end says so).
    platform::lock_wait_notice waiting_for_file;
};


// The module file: --module, else $QRV410_MODULE, else the module file beside this program. A
// given name is always a path, never a name for the loader's search (a bare name is in the
// current folder; an empty --module is a usage_error), and it is resolved once to the real file,
// so that the file loaded is the file whose resources are read. A file that does not exist is a
// host_failure.
std::string module_file(const common_options& options);

// The module loaded on the factory data set with the state options applied, in this order: the
// data set file over the factory values, --online, then each --set. Unknown names, values of the
// wrong kind and data set files that cannot be read are usage_errors naming the place.
std::unique_ptr<device_host> open_host(const common_options& options);
// The same with the data set file's values already read (`file_values`; null: no file values).
std::unique_ptr<device_host> open_host(const common_options& options, const refhost::data_set* file_values);

// Opens the --dataset file for an edit into `file` (held from reading to saving, so that runs on
// one file take turns and lose nothing; left empty without --dataset) and answers its values, or
// null (none given, or a new file). A file that cannot be read is a usage_error.
const refhost::data_set* edit_dataset_file(const common_options& options, std::optional<refhost::data_set_file_edit>& file);

// Applies a data set onto the host's values after checking every name against the registered
// variables and every value against the kind of value the variable holds; `source` names the
// origin in messages. The record of the device's identity (identity_key) is no value and stays out.
void apply_data_set(device_host& host, const refhost::data_set& values, const std::string& source);

}  // namespace host_operations

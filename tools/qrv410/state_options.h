// Options that every command takes: where the module is, the values in force (data set file,
// online mode, single values), the display language and the output form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "refhost/data_set.h"
#include "tools/qrv410/device_host.h"

namespace qrv410 {

// The environment variable that names the module file when --module is not given.
inline constexpr const char* module_environment_variable = "QRV410_MODULE";

struct common_options {
    std::optional<std::string> module_path;
    std::optional<int> online;
    std::vector<std::string> sets;
    std::optional<std::string> dataset;
    std::string lang = "en";
    bool json = false;
    // set: a --dataset file that does not exist yet starts from the factory values.
    bool dataset_may_be_new = false;
};

void add_common_options(CLI::App& command, common_options& options);

// --module, else $QRV410_MODULE, else the module file beside this program.
std::string module_file(const common_options& options);

// The module loaded on the factory data set with the state options applied, in this order: the
// data set file over the factory values, --online, then each --set. Unknown names and values of
// the wrong kind are usage_errors naming the place.
std::unique_ptr<device_host> open_host(const common_options& options);

// Applies a data set onto the host's values after checking every name against the registered
// variables and every value against the kind of value the variable holds; `source` names the
// origin in messages.
void apply_data_set(device_host& host, const refhost::data_set& values, const std::string& source);

// The kind of value a variable holds, from its type when the module gave one, else from the
// factory data set: integer, number (integer or not), text, or unknown (anything goes).
enum class value_kind { integer, number, text, unknown };
value_kind factory_value_kind(std::string_view name);
const char* value_kind_text(value_kind kind) noexcept;
bool fits_kind(value_kind kind, const VARIANT& value) noexcept;

}  // namespace qrv410

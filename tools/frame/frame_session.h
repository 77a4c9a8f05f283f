// What the browser frame asks of the host, as JSON: the session's settings, a menu tree with an
// editor for each variable, one item's description, and an offline edit with what it changed.
// Runs on the frame's host thread (job_thread): one request after the other.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "refhost/data_set.h"
#include "host_operations/device_host.h"
#include "host_operations/json_values.h"
#include "host_operations/state_options.h"

namespace frame {

using json = host_operations::json;

// A request the frame cannot take as it stands (a missing name, a language it does not know): 400.
class bad_request : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The languages of the device's texts, in the order the page offers them.
inline constexpr const char* languages[] = {"en", "de", "fr", "it", "kt"};

class frame_session {
public:
    // `options`: the module, the data set file (edits are saved into it, under its lock for each
    // edit only) and the online mode. Without a data set file the edits are kept for the session.
    explicit frame_session(host_operations::common_options options);

    // {"online", "dataset", "languages", "root_menu"}.
    json settings() const;
    // The menu's tree as `qrv410 menu --json` gives it, each variable with an "editor": its type
    // code and size, limits, enumeration entries in `lang`, and its value as stored; read-only and
    // invalid entries with the reason.
    json menu(const std::string& name, const std::string& lang);
    // The item's attributes as `qrv410 show --json` gives them.
    json item(const std::string& name, const std::string& lang);
    // The edit with its checks, post-edit actions and refresh relations, as `qrv410 set --json`
    // answers it. A value the variable cannot take is a host_operations::usage_error.
    json edit(const std::string& name, const std::string& typed, const std::string& lang);

private:
    host_operations::common_options options_in(const std::string& lang) const;
    std::unique_ptr<host_operations::device_host> values_host(const host_operations::common_options& options) const;

    host_operations::common_options options_;
    refhost::data_set memory_values_;  // the edits of a session without a data set file
};

}  // namespace frame

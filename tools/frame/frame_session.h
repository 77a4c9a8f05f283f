// What the browser frame asks of the host, as JSON: the session's settings, a menu tree with an
// editor for each variable, one item's description, and an offline edit with what it changed.
// Runs on the frame's host thread (job_thread): one request after the other.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "refhost/data_set.h"
#include "host_operations/device_host.h"
#include "host_operations/json_values.h"
#include "host_operations/online_run.h"
#include "host_operations/operation_control.h"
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
    // `device`: the device the online operations reach (the simulated one in-process, kept in its
    // file when one is named, or one over HART-IP).
    frame_session(host_operations::common_options options, host_operations::device_choice device);

    // {"online", "dataset", "device", "languages", "root_menu"}.
    json settings() const;
    // The menu's tree as `qrv410 menu --json` gives it, each variable with an "editor": its type
    // code and size, limits, enumeration entries in `lang`, and its value as stored; read-only and
    // invalid entries with the reason.
    json menu(const std::string& name, const std::string& lang, std::optional<int> online = std::nullopt);
    // The item's attributes as `qrv410 show --json` gives them; `kind` by its name ("variable",
    // "menu", "method", ...; empty: a variable).
    json item(const std::string& name, const std::string& kind, const std::string& lang);
    // The edit with its checks, post-edit actions and refresh relations, as `qrv410 set --json`
    // answers it. A value the variable cannot take is a host_operations::usage_error.
    json edit(const std::string& name, const std::string& typed, const std::string& lang);

    // ---- online, each over one online_run of host_operations (its stop rule included)
    // The method run with its exchange log, as `qrv410 run --json` answers it.
    json run_method(const std::string& name, const std::string& lang, const host_operations::operation_control& control);
    // "upload" or "download", as `qrv410 upload --json` answers it; the values it leaves are the
    // session's (the data set file's when there is one, saved only when it completed).
    json transfer(const std::string& kind, const std::string& lang, const host_operations::operation_control& control);
    // Variables read from the device: {"values": {name: {"value", "text"}}, and the report}.
    json read(const std::vector<std::string>& names, const std::string& lang);
    // A value written into the device with the checks of an edit, as `qrv410 write --json`.
    json write(const std::string& name, const std::string& typed, const std::string& lang);

    // The measurement and the device's health, read from the device: {"values": {name: {"value",
    // "text", "unit"}}, "device_status" (of the last reply: {"value", "bits"}), "failure",
    // "wire_time_ms", "round_trip_ms", "next_after_ms"}: the next poll waits at
    // least the wire time of this one (in-process) or its round trip (over HART-IP).
    json live(const std::string& lang);

private:
    host_operations::common_options options_in(const std::string& lang) const;
    host_operations::online_request online_request(const std::string& lang, const host_operations::operation_control& control) const;
    std::unique_ptr<host_operations::device_host> values_host(const host_operations::common_options& options) const;

    host_operations::common_options options_;
    host_operations::device_choice device_;
    refhost::data_set memory_values_;  // the edits of a session without a data set file
};

}  // namespace frame

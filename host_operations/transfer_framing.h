// What upload and download share around the device's own framing methods: the variable lists the
// module gives for a transfer, and the init method run with the abort reason it leaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/contract_codes.h"
#include "refhost/data_set.h"
#include "refhost/method_services.h"
#include "host_operations/json_model.h"
#include "host_operations/presenter.h"

namespace host_operations {

inline constexpr const char* abort_variable = "__XDL__abort_process";
// The abort reason of the init methods for a device of another type.
inline constexpr int abort_wrong_device = static_cast<int>(host::abort_reason::wrong_device);

// The variables that the module lists in a menu (upload_variables, download_variables), in its order.
std::vector<std::string> menu_variables(device_host& host, const std::string& menu);

struct init_outcome {
    std::optional<int> reason;           // the abort reason the method left, when not 0
    std::optional<std::string> failure;  // why the transfer stops: the reason's text, or the command left unanswered
};

// Puts __XDL__abort_process := 0 (no method writes 0) and runs the init method. The transfer stops
// when the method leaves a reason ("the download stopped: Download aborted, device is locked.
// (__XDL__abort_process = 2)") or when its last command brought no usable reply.
init_outcome run_init_method(presenter& view, const std::string& method, const std::string& transfer);

inline constexpr const char* init_download_method = "__XDL__init_download";
inline constexpr const char* post_download_method = "__XDL__post_download";
// The data set's copy of the device's lock code, which the download's framing methods write.
inline constexpr const char* data_set_lock_code_variable = "XDLsingleStorage__security_locking_OFFLINE";

// A device lock that a run left otherwise than it found it: the code the device had (which is the
// code to write back to restore it) and the code it has; nothing where the device's answers do not
// tell (it no longer answered).
struct lock_change {
    std::optional<long long> had, has;
};

// The device's lock when __XDL__init_download unlocked it (wrote the data set's release code with
// command 145) and __XDL__post_download did not lock it again; nothing when the lock is as the
// run found it or as the data set asked. `data_set` holds the lock code the run began with.
std::optional<lock_change> lock_left_changed(const refhost::session& session, const refhost::data_set& data_set,
                                             const std::vector<refhost::exchange_record>& exchanges);

// {"had", "has", "restore"}, "unknown" for a code the answers do not tell; and the report's line.
json lock_change_json(const lock_change& change);
std::string lock_change_text(const lock_change& change);

}  // namespace host_operations

// What upload and download share around the device's own framing methods: the variable lists the
// module gives for a transfer, and the init method run with the abort reason it leaves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/qrv410/presenter.h"

namespace qrv410 {

inline constexpr const char* abort_variable = "__XDL__abort_process";
// The abort reason of the init methods for a device of another type.
inline constexpr int abort_wrong_device = 5;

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

}  // namespace qrv410

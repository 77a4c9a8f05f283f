// Reading variables from the connected device outside a method, as upload and read do: the fewest
// read requests whose replies carry them, sent one after the other, each reply's values stored in
// the values in force.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/qrv410/presenter.h"

namespace qrv410 {

// The sender under which the exchange log keeps the host's own reads (methods log their names).
inline constexpr const char* host_read_sender = "";

struct device_read {
    std::vector<std::string> read;         // wanted variables whose values a reply brought, in the order wanted
    std::vector<std::string> not_carried;  // wanted variables that no read request carries
    std::size_t requests = 0;              // requests the host sent (sends again not counted)
    // What stopped the reads: the variable, the command and why ("no reply", a refusal's text).
    std::optional<std::string> failure;
};

// Called for each wanted variable once its value has come, in the order wanted within one reply.
using after_read = std::function<void(const std::string& variable)>;

// Reads `wanted` from the device the session is connected to, through the module's read requests
// (refhost::read_requests, refhost::plan_reads); with `identify_first`, command 0 goes first (a host
// that has not met the device learns its long address so). Stops at the first request that brings
// no usable reply or an error reply. With `progress`, one line per request goes there. Failures of
// the module are host_failures.
device_read read_from_device(presenter& view, const std::vector<std::string>& wanted, bool identify_first, const after_read& each,
                             std::ostream* progress);

}  // namespace qrv410

// Reading and writing variables of the connected device outside a method, as upload, download, read
// and write do: the fewest requests that carry them, sent one after the other, what each reply
// brought, and what stopped them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "refhost/command_exchange.h"
#include "hart/request_plan.h"
#include "host_operations/operation_control.h"
#include "host_operations/presenter.h"

namespace host_operations {

// The sender under which the exchange log keeps the host's own requests (methods log their names).
inline constexpr const char* host_request_sender = "";

struct device_read {
    std::vector<std::string> read;         // wanted variables whose values a reply brought, in the order wanted
    std::vector<std::string> not_carried;  // wanted variables that no read request carries
    std::size_t requests = 0;              // requests the host sent (sends again not counted)
    // What stopped the reads: the variable, the command and why ("no reply", a refusal's text),
    // or, when `stopped`, how far they came ("stopped after 2 of 5 read requests").
    std::optional<std::string> failure;
    bool stopped = false;  // a stop request ended them
};

// Called for each wanted variable once its value has come, in the order wanted within one reply.
using after_read = std::function<void(const std::string& variable)>;

// Reads `wanted` from the device the session is connected to, through the module's read requests
// (refhost::session::read_requests, hart::plan_requests); with `identify_first`, command 0 goes first (a
// host that has not met the device learns its long address so). The replies' values go to `store`,
// or into the values in force when it is empty. Stops at the first request that brings no usable
// reply or an error reply, or when `control` asks to stop before the next request. `control` is
// told of each request before it goes out. Failures of the module are host_failures.
device_read read_from_device(presenter& view, const std::vector<std::string>& wanted, bool identify_first, const after_read& each,
                             const operation_control& control, const refhost::value_store& store = {});

struct device_write {
    std::vector<std::string> written;      // wanted variables the device took, in the order wanted
    std::vector<std::string> not_carried;  // wanted variables that no write request carries
    std::size_t requests = 0;              // requests the host sent (sends again not counted)
    std::vector<std::string> warnings;     // writes the device took with a warning: variable, command, text
    // What stopped the writes: the variable, the command and why (a refusal's text, no reply), or,
    // when `stopped`, how far they came ("stopped after 1 of 3 write requests").
    std::optional<std::string> failure;
    bool refused = false;  // the failure is the device's refusal (an error reply)
    bool stopped = false;  // a stop request ended them
};

// The write requests chosen for `wanted` (refhost::session::write_requests, hart::plan_requests), a
// request that carries several variables once with all of them, in the order of the first wanted
// variable each carries; and the wanted variables that no write request carries.
struct write_plan {
    std::vector<std::string> wanted;
    std::vector<hart::device_request> requests;
    std::vector<std::string> not_carried;
    // The variables the requests carry beside the wanted ones: they go out with the values in force.
    std::vector<std::string> companions() const;
};
write_plan plan_writes(presenter& view, const std::vector<std::string>& wanted);

// Sends the planned writes with the values in force. The replies' values are not stored: the
// values in force keep what was sent. Stops at the first error reply or request without a usable
// reply, or when `control` asks to stop before the next request; warnings are noted and the writes
// go on. The index variable gets back the value it held.
device_write write_to_device(presenter& view, const write_plan& plan, const operation_control& control);

// Why the last command that `method` sent brought no usable reply ("command 15 read_pv_output_info:
// no reply"); nothing when it brought one or the method sent nothing.
std::optional<std::string> unanswered_command(presenter& view, const std::vector<refhost::exchange_record>& exchanges, const std::string& method);

// The first command in `exchanges` whose every send went without a usable reply ("command 48
// read_additional_device_status (sent by reset_measured_unit) got no usable reply: no reply");
// nothing when the device answered each.
std::optional<std::string> unanswered_exchange(presenter& view, const std::vector<refhost::exchange_record>& exchanges);

}  // namespace host_operations

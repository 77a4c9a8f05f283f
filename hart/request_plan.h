// Reading and writing a device's values outside a method, as a host uploads and downloads them:
// what the request of a command needs, which values a request moves, and the choice of the fewest
// requests that carry the values wanted. Pure functions over command-data layouts and names; the
// host's adapter (refhost/request_plan.h) reads the commands the module computes into them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hart/command_data.h"
#include "host/contract_codes.h"
#include "platform/com.h"

namespace hart {

// One request the host can send to read or write values.
struct device_request {
    SHORT command = 0;
    // For a command whose request carries an index item: the variable that holds the index and
    // the value to put into it before sending (commands 144: variable_array_index and the device
    // parameter number).
    std::string index_variable;
    std::optional<LONG> index;
    // Variables whose values travel, in wire order: for a read those of the reply (the status
    // bytes and the index variable left out), for a write those of the request (index and
    // information items, such as the unit that command 145 sends along, left out).
    std::vector<std::string> carries;
};

// What a command's request asks for besides its number: the variable of its index item (empty
// when it has none; the last one when it has several) and whether other values go with it.
struct request_inputs {
    std::string index_variable;
    bool needs_data = false;
};
request_inputs inputs_of(const command_data::layout& request);

// Whether a command of `operation` whose request asks for `inputs` serves a transfer of that
// operation: every write does; a read only when its request needs nothing but an index (a read
// that needs data, such as command 11 with its tag, is a search, not a read). Other operations
// (command) never do.
bool serves_transfer(host::command_operation operation, const request_inputs& inputs) noexcept;

// The variables whose values a request or reply moves, in wire order, each once: its value items
// that are neither information nor index nor unusable, without the status bytes (response_code,
// device_status) and `index_variable`.
std::vector<std::string> carried_values(const command_data::layout& message, std::string_view index_variable);

// The requests chosen for `wanted` (indices into `candidates`, in candidate order) and the wanted
// variables that no candidate carries (in the order of `wanted`, each once).
struct request_plan {
    std::vector<std::size_t> chosen;
    std::vector<std::string> not_carried;
};

// Chooses few requests that carry every wanted variable some candidate carries: first every
// request that alone carries a still-missing variable, then, while variables are missing, the
// request that carries the most of them (the first in candidate order on a tie). A request that
// carries several wanted variables is chosen once.
request_plan plan_requests(std::span<const device_request> candidates, std::span<const std::string> wanted);

}  // namespace hart

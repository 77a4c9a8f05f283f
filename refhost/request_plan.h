// Reading and writing variables outside a method, as a host uploads and downloads them: the
// requests the module's commands offer (each read or write command, and a command with an index
// item once per element of the indexed array), and the choice of the fewest of them that carry the
// variables wanted.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com.h"
#include "refhost/host_context.h"

namespace refhost {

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

// The read requests of the registered commands, computed now: every command whose transaction's
// operation is read and whose request carries nothing but index items (a read that needs data,
// such as command 11 with its tag, is a search, not a read). A command with an index item gives one
// request per element of the array that its index variable indexes, each computed with that index
// in force; the index variable's value is put back as it was. In command registration order, then
// index order.
std::vector<device_request> read_requests(host_context& context);

// The write requests of the registered commands, computed now: every command whose transaction's
// operation is write, carrying the values of its request; indexed as read_requests.
std::vector<device_request> write_requests(host_context& context);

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

}  // namespace refhost

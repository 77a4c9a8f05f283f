// Reading and writing variables outside a method, as a host uploads and downloads them: the
// requests the module's commands offer, computed now (each read or write command, and a command
// with an index item once per element of the indexed array), as hart/request_plan.h describes
// them and chooses among them.
#pragma once

#include <vector>

#include "hart/request_plan.h"

namespace refhost {

class host_context;

// The read requests of the registered commands, computed now: every command whose transaction's
// operation is read and whose request carries nothing but index items (hart::serves_transfer). A
// command with an index item gives one request per element of the array that its index variable
// indexes, each computed with that index in force; the index variable's value is put back as it
// was. In command registration order, then index order.
std::vector<hart::device_request> read_requests(host_context& context);

// The write requests of the registered commands, computed now: every command whose transaction's
// operation is write, carrying the values of its request; indexed as read_requests.
std::vector<hart::device_request> write_requests(host_context& context);

}  // namespace refhost

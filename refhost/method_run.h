// The plain data of a session's method runs: the settings they meet, the log of their exchanges,
// and the state of one ExecuteMethodBody (its working values, see method_services.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hart/frame.h"
#include "hart/link.h"
#include "refhost/data_set.h"

namespace refhost {

// One frame exchange of a SendCommand: what went out, what came back, and its time on the loop.
struct exchange_record {
    std::string method;  // the method whose SendCommand sent it (an abort method by its own name)
    std::uint8_t command = 0;
    int attempt = 1;  // 1 for the first send of a SendCommand, then 2, 3 for the sends again
    hart::bytes request;
    std::optional<hart::bytes> reply;  // nothing: no reply came
    hart::wire_duration wire_time{};
};

// What a session's method runs meet: the device link and the test controls of abort handling,
// and the log of every exchange over the link.
struct method_settings {
    hart::link* device = nullptr;  // null: no device connected
    // The device's unique address when the host found the device before the run (by command 0 at a
    // polling address or command 11 with its tag): every command, command 0 too, goes there.
    std::optional<hart::address> device_address;
    // AbortRequested turns true once the run has sent this many commands (counted from 1).
    std::optional<std::uint64_t> abort_after_command;
    // What AbortMethods hands out, in this order (method names).
    std::vector<std::string> abort_methods;
    // The host's user asks for an abort (a stop button, Ctrl-C): AbortRequested turns true once
    // this answers true. Asked only when a method asks.
    std::function<bool()> abort_request;
    std::vector<exchange_record> exchanges;
};

// One ExecuteMethodBody of the session.
struct method_run {
    std::string method;
    data_set working;  // put or replied, not yet committed
    bool abort_requested = false;
    std::uint64_t commands_sent = 0;
};

}  // namespace refhost

// One HART command with the device as the host sends it, inside a method run or outside one: the
// command computed through the module for the values in force, its request laid out from them,
// framed, exchanged over the session's link (sent again after busy, silence or a garbled reply) and
// a usable reply decoded into values that the caller stores.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/variant.h"
#include "hart/resend.h"
#include "refhost/commands.h"
#include "refhost/hart_layout.h"

namespace refhost {

class host_context;

// A single-precision value as the data set holds values of FLOAT variables: the shortest decimal
// that reads back as it, in a double (as qrv410 set stores them).
platform::variant stored_float(FLOAT value);

// The registered command of that number, computed now for the values the host sees (a method's
// working values included), so that the array elements of commands 144 and 145 follow the
// variable_array_index in force. The computation is nested below the caller's call (traced at
// depth 1, neither counted nor failed). `where` names the caller in the failure when no command
// has that number (E_INVALIDARG).
DDHartCommand& command_numbered(host_context& context, SHORT number, const std::string& where);

// Why the request of command `number`, computed now, cannot be laid out from `values` (the item,
// its bytes and the reason, as the layout's codec tells it); nothing when it can. Nothing is sent.
std::optional<std::string> request_problem(host_context& context, SHORT number, const hart::command_data::value_lookup& values);

// What one command brought back.
struct command_outcome {
    // The response code of the reply; nothing when no usable reply came (no reply after every
    // send, a garbled one, a request that could not be built, no device connected).
    std::optional<SHORT> response_code;
    // The variables whose values the reply carried, in wire order (status bytes included); empty
    // for an error reply, which stores response_code and device_status only.
    std::vector<std::string> stored;
};

// Where the values of a reply go.
using value_store = std::function<void(const std::string& name, platform::variant value)>;

// Sends command `number` to the device of context.methods (to the address the host found the
// device at, else command 0 to the polling address and any other to the long address the values
// hold); a read command is sent again after silence or a garbled reply, a writing one never, logging every exchange in context.methods.exchanges
// under `sender`. A success or warning reply is decoded and each value handed to `store` (FLOAT as
// stored_float); an error reply hands over response_code and device_status only. `resending` is
// told before each send again (hart::send_request).
command_outcome exchange_command(host_context& context, SHORT number, const std::string& sender, const value_store& store,
                                 const hart::resend_notice& resending = {});

}  // namespace refhost

// The device's health as an online operation met it: the device status bits its replies carried
// and, when they said more status is available, the diagnostics the device gives with command 48.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "refhost/method_run.h"
#include "host_operations/json_model.h"
#include "host_operations/operation_control.h"
#include "host_operations/presenter.h"

namespace host_operations {

// What command 48 brought: the transmitter's status byte (xmtr_specific_status_0) with the
// module's texts of its bits, or why it brought nothing.
struct device_diagnostics {
    std::optional<long long> value;
    std::string text;                    // the value as show formats it
    std::optional<std::string> failure;  // "no reply", a refusal
};

struct device_health {
    bool replied = false;     // some reply carried a device status
    std::uint8_t status = 0;  // the device status bits of the replies, together (a bit the device reports once, as cold start, counts)
    std::optional<device_diagnostics> diagnostics;

    bool malfunction() const noexcept;
};

// The device status of the usable replies among `exchanges`.
device_health health_of(std::span<const refhost::exchange_record> exchanges);

// The health of the exchanges so far; when a reply said more status is available and no stop was
// asked for, command 48 is sent as a host request (logged with the others) and its diagnostics
// kept. The values in force are left as they were.
device_health check_device_health(presenter& view, const operation_control& control);

// {"status": [names], "status_byte": N, "diagnostics": null | {"command": 48, "xmtr_specific_status_0", "text"} | {"failure"}};
// null when no reply came.
json device_health_json(const device_health& health);
// "Device status: device malfunction, more status available" and the diagnostics line; nothing
// for a device that reported no status bit.
void print_device_health(const device_health& health, std::ostream& out);

}  // namespace host_operations

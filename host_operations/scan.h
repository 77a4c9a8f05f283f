// What is there on a connection: over a HART modem, the devices at a range of polling addresses;
// over HART-IP, the peer, and when it is an I/O system (a gateway or multiplexer) its identity,
// its capabilities and the identity summary of each sub-device. For each QRV 410 found, its tag
// and its device status as it reports them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hart/io_system.h"
#include "refhost/method_services.h"
#include "host_operations/json_model.h"
#include "host_operations/network_device.h"
#include "host_operations/operation_control.h"

namespace host_operations {

struct scan_options {
    network_options network;  // --hart-ip or --serial and their options
    // Over a modem: the polling addresses asked, each by command 0 sent once (a scan asks many
    // addresses where nobody answers; a device that missed its poll is found by scanning again).
    int first_polling_address = 0;
    int last_polling_address = 15;
};

struct scanned_device {
    std::optional<int> index;            // in the I/O system's list (command 84)
    std::optional<int> card;
    std::optional<int> channel;
    std::optional<int> polling_address;  // over a modem, or a peer found by command 0
    unsigned manufacturer = 0;
    unsigned device_type = 0;            // the device type (the expanded one's low byte)
    unsigned expanded_device_type = 0;   // manufacturer << 8 | device type for a HART 5 device
    std::uint32_t device_id = 0;
    int universal_revision = 0;
    std::optional<std::string> long_tag;  // as command 84 gives it, without its padding
    bool qrv410 = false;
    // A QRV 410's tag (command 13) and the device status of that reply.
    std::optional<std::string> tag;
    std::optional<std::uint8_t> device_status;
    // What could not be asked of it ("no reply to command 13").
    std::optional<std::string> problem;
};

struct io_system_description {
    scanned_device identity;                    // its own, from command 0 and 20 (long_tag)
    hart::io_system::capabilities capabilities;  // command 74 (devices_detected counts itself)
};

struct scan_report {
    std::optional<io_system_description> io_system;
    std::vector<scanned_device> devices;
    std::vector<refhost::exchange_record> exchanges;
    bool stopped = false;
    json connection;              // the connection's report ("hart_ip" or "serial" in the JSON)
    std::string connection_key;
    std::string connection_text;  // the same as text lines
    std::optional<std::string> failure;

    json to_json() const;
    void print(std::ostream& out) const;
};

// Scans; a wrong option is a usage_error, a connection that cannot be made a host_failure; a
// connection that fails during the scan ends it with `failure` set and what was found kept.
scan_report scan(const scan_options& options, const operation_control& control = {});

}  // namespace host_operations

// What upload, download, read and write report: the variables read, written and skipped, the
// commands sent, bytes and time on the wire, where the values went, and what stopped the transfer.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "refhost/data_set.h"
#include "refhost/method_services.h"
#include "host_operations/device_health.h"
#include "host_operations/device_identity.h"
#include "host_operations/device_transfers.h"
#include "host_operations/errors.h"
#include "host_operations/json_model.h"
#include "host_operations/network_device.h"
#include "host_operations/presenter.h"
#include "host_operations/transfer_framing.h"

namespace host_operations {

// A variable a download left out, and why.
struct skipped_variable {
    std::string name, reason;
};

// A written value that the device, read back, holds otherwise (as shown to people).
struct held_differently {
    std::string name, sent, held;
};

// A download's data set compared with the device it goes into: the identity upload recorded in
// the file (none for a data set made offline) and the one the device reported with command 0.
struct identity_check {
    std::string data_set_file;
    std::optional<device_identity> recorded, device;
    bool other_device_meant = false;  // --to-other-device, with a device of another identity
};

struct transfer_report {
    refhost::data_set before, after;
    device_read reads;
    // Writing: what was written, left out, and the read-back's findings.
    std::optional<device_write> writes;
    std::vector<skipped_variable> skipped;
    std::vector<held_differently> differences;
    std::optional<std::string> lock;  // the device's lock after a download ("device locked with code 0 after the download")
    std::optional<lock_change> lock_changed;
    std::optional<identity_check> identity;  // a download's
    device_health health;                    // the device status of the replies, and the diagnostics
    // The reads came before the writes: the values a write's check and report depend on, and
    // `sent_unchanged`, those its request carries beside the written one.
    bool read_first = false;
    std::vector<std::string> sent_unchanged;
    std::vector<refhost::exchange_record> exchanges;  // the methods' and the host's, in the order sent
    std::optional<std::string> failure;                // the device stopped the transfer (variable and command named)
    std::optional<host_failure> module_failure;        // the module or host failed (--fail-call)
    std::optional<std::string> saved;                  // the file saved
    std::vector<std::string> save_failures;            // files that could not be saved at the end, and why
    std::optional<std::string> left_as_it_was;         // the file not saved after a failure
    std::optional<std::string> device_saved;           // the simulated device's file, saved at the end
    const network_device* network = nullptr;           // the HART-IP session, with --hart-ip
    bool stopped = false;                              // a stop request ended it (`failure` says how far it came)
    // With a --fail-call that never fired: the host calls the operation made.
    std::optional<std::uint64_t> unfired_fault_calls;

    bool completed() const noexcept { return !failure && !module_failure; }
    // Writes the device refused (a refusal stops the writes: 0 or 1).
    std::size_t refused_writes() const noexcept;
    // The JSON form: {"variables_read", ..., "saved", "failure"}; `extra` joins it (read's values).
    json to_json(presenter& view, const json& extra = json::object()) const;
    // The summary (text or JSON; `extra` joins the JSON object, as read's values).
    void print(const std::string& title, presenter& view, std::ostream& out, bool as_json, const json& extra = json::object()) const;
    // Throws what stopped the transfer or a save (exit status 1); nothing when all of it completed.
    void finish() const;
};

}  // namespace host_operations

// The simulated transmitter as the tool keeps it between runs: the device of a run and the file it
// lives in, its fields as a person types them, and its JSON form.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hart/link.h"
#include "refhost/data_set.h"
#include "refhost/session.h"
#include "simulator/device.h"
#include "host_operations/json_model.h"
#include "host_operations/network_device.h"

namespace host_operations {

// The device of a run and, with --device FILE, the file it lives in: a JSON object of its fields
// kept as data set files are kept (a regular file of bounded size, held under the file's lock from
// reading to saving, saved atomically). A new FILE starts as the factory device, and fields it
// lacks take factory values; without a file the factory device serves the one run.
class device_store {
public:
    // A file that cannot be read or holds no device is a usage_error. `lock` is the file's lock
    // when the run took it already (with its other files); else it is taken here, telling
    // `waiting` when another run holds it.
    explicit device_store(const std::optional<std::string>& file, std::optional<platform::file_edit_lock> lock = std::nullopt,
                          const platform::lock_wait_notice& waiting = {});
    simulator::device_state& state() noexcept { return state_; }
    // Refuses (usage_error) a file that a save could not replace, before the run sends anything.
    void check_savable() const;
    // Writes the device back into its file (nothing without one): the file name when saved; a
    // failed save is a host_failure.
    std::optional<std::string> save();

private:
    simulator::device_state state_ = simulator::factory_state();
    std::optional<refhost::data_set_file_edit> edit_;
    std::string name_;
};

// Sets the field NAME to the value typed for it (a whole number, a number or a text, by the
// field's kind; a number field also takes nan, NaN, inf, Infinity, -inf and -Infinity); an unknown
// field, a value of the wrong form or one the device refuses is a usage_error.
void set_device_field(simulator::device_state& state, const std::string& name, const std::string& typed);

// A field value as text ("25", "1.01", "\"QRV410\"", "NaN") and as JSON (NaN and the infinities as
// the strings "NaN", "Infinity" and "-Infinity", which a device file reads back as those numbers).
std::string device_value_text(const simulator::field_value& value);
json device_value_json(const simulator::field_value& value);


// What the device measures and reports now, by the name of the module's variable.
struct derived_value {
    const char* name;
    simulator::field_value value;
};
std::vector<derived_value> derived_values(const simulator::device& device);

// {"state": {field: value, ...}, "derived": {name: value, ...}}: the device as `device --json` prints it.
json device_json(const simulator::device& device);

// The device of the run with the --device-set NAME=VALUE changes applied, in the order given (a
// change the device refuses is a usage_error naming the option).
void apply_device_sets(device_store& store, const std::vector<std::string>& sets);

// The device of one run connected to a session: the simulated device kept in --device FILE (or
// the factory device) with the --device-set changes applied, over an in-process link; or, with
// --hart-ip or --serial, the device found over HART-IP or through the modem (then --device and
// --device-set are usage_errors), addressed by its unique address from then on. The session's exchange log starts empty (the
// finding of the device is its first entries). Disconnects when it ends.
class connected_device {
public:
    // `file_lock`: the lock of `file`, taken with the run's other files (else taken here). The
    // device's file must be savable (device_store::check_savable). A device that HART-IP finds
    // nothing at ends the session (network_device::find_device): every command then goes
    // unanswered and the run reports why.
    // `turnaround`: how long the simulated device takes to answer each request.
    connected_device(refhost::session& session, const std::optional<std::string>& file, const std::vector<std::string>& device_sets = {},
                     const network_options& network = {}, std::optional<platform::file_edit_lock> file_lock = std::nullopt,
                     std::chrono::milliseconds turnaround = {});
    ~connected_device();
    connected_device(const connected_device&) = delete;
    connected_device& operator=(const connected_device&) = delete;

    // The simulated device; null over HART-IP or a modem.
    simulator::device* device() noexcept { return device_ ? &*device_ : nullptr; }
    // The HART-IP session or the serial port; null for the simulated device.
    const network_device* network() const noexcept { return network_.get(); }
    // Disconnects (over HART-IP: ends the session, and the capture takes its file's place) and
    // keeps the simulated device's state in its file: the file name when saved
    // (nothing without a file or over HART-IP); a failed save is a host_failure. The device
    // received every command sent, so a run keeps it whether it succeeded or not.
    std::optional<std::string> finish();

private:
    refhost::session& session_;
    std::optional<device_store> store_;
    std::optional<simulator::device> device_;
    std::optional<hart::in_process_link> link_;
    std::unique_ptr<network_device> network_;
};


}  // namespace host_operations

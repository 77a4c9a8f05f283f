// One method body run as a host runs it, over one online_run: through the reference host's method
// services, on the values in force, connected to the device; what it did as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refhost/data_set.h"
#include "refhost/trace.h"
#include "host_operations/device_health.h"
#include "host_operations/json_values.h"
#include "host_operations/online_run.h"
#include "host_operations/transfer_framing.h"

namespace host_operations {

// Refuses (usage_error) a name that is no method, naming the nearest methods and every method
// with its label in `lang`; `where` leads the message.
void require_method(device_host& host, const std::string& name, const std::string& where, const std::string& lang = "en");

// What a method does to the device when it runs: the methods that change it (resets), which the
// module runs only online. A host asks its user before it runs one.
struct device_action {
    const char* method;
    const char* what;  // "resets the device to its factory settings"
};
// The method's action, or null for a method that changes nothing in the device by itself.
const device_action* device_action_of(const std::string& method);

// What a method run did.
struct run_record {
    std::vector<refhost::trace_entry> trace;  // the run's own host calls
    std::vector<refhost::exchange_record> exchanges;
    refhost::data_set before, after;
    std::vector<std::string> changed;
    std::optional<host_failure> failure;
    std::vector<std::string> not_saved;  // files that could not be saved at the end, and why
    std::optional<lock_change> lock_changed;  // the device's lock left otherwise than the run found it
    device_health health;                     // the device status of the replies, and the diagnostics
    std::optional<std::string> lock_refusal;  // a command the device's lock refused, and how to release it
    std::optional<std::string> saved;         // the data set file, saved with the values the run committed
    std::optional<std::string> device_saved;  // the simulated device's file
    // With a --fail-call that never fired: the host calls the run made.
    std::optional<std::uint64_t> unfired_fault_calls;
};


// The abort controls a host's user sets for a run (the test controls of abort handling).
struct abort_settings {
    std::optional<std::uint64_t> after_command;  // the host requests an abort once the run sent this many commands
    std::vector<std::string> methods;            // what AbortMethods hands out, in this order
};

// The precheck of a method run's online_run, before the device is connected: `method` and the
// abort methods checked (require_method), the abort controls set with the run's stop request as
// the host's abort request, the trace of the run's own host calls begun. Answers the method's
// attributes.
computed_method prepare_method_run(device_host& host, const std::string& method, const abort_settings& aborts, const operation_control& control);

// Runs `method` once (ExecuteMethodBody) and ends the run: the device's health taken (command 48
// sent by the host after the method when a reply said more status is available), the device
// kept, the values the run committed saved into the data set file only when it succeeded and
// changed a value.
run_record run_method(online_run& run, const std::string& method);

// The run as `run --json` prints it: {"method", "label", "calls" (the method-service calls),
// "commands", "saves", "changed", "abort_methods", "device" (the simulated device after the run),
// "hart_ip" (over HART-IP), "wire_time_ms", "measured_time_ms" (over HART-IP or a modem), "saved", "lock_changed" (when it changed),
// "lock_refusal" (when the lock refused a command), "device_health", "failure"}.
json run_json(const std::string& method, const refhost::DDMethod& attributes, const run_record& run, const simulator::device* device,
              const network_device* network, const std::optional<std::string>& saved);

// A method-service or byte-string call of the run (not one of the module's own further calls).
bool is_service_call(const refhost::trace_entry& entry);
// SaveValues calls that succeeded.
std::size_t saves_of(const run_record& run);
// Whether the run took the abort path.
bool took_abort_path(const run_record& run);
// The abort methods that ran, in order.
std::vector<std::string> abort_methods_run(const run_record& run);

}  // namespace host_operations

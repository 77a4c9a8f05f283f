// The skeleton every online operation shares (upload, download, read, write, a method run): the
// run's files checked and locked together, the host opened on the values in force, the operation's
// own checks before anything is sent, the device connected, a --fail-call armed; and its end: the
// device disconnected and kept, the exchanges taken, the data set saved only when the operation
// says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refhost/data_set.h"
#include "host_operations/device_host.h"
#include "host_operations/device_store.h"
#include "host_operations/fault_options.h"
#include "host_operations/network_device.h"
#include "host_operations/operation_control.h"
#include "host_operations/presenter.h"
#include "host_operations/run_files.h"
#include "host_operations/state_options.h"

namespace host_operations {

// The device an online operation reaches: the simulated device kept in `file` (or the factory
// device) with `sets` applied, in-process; or, with network.hart_ip, the device found over HART-IP.
struct device_choice {
    std::optional<std::string> file;
    std::vector<std::string> sets;
    network_options network;
    std::chrono::milliseconds turnaround{};  // the simulated device's time to answer each request
};

// Everything an online operation is given.
struct online_request {
    common_options options;
    device_choice device;
    std::optional<injected_failure> fault;
    operation_control control;
    // The values in force without a data set file (a front end's own, kept between operations);
    // null: the factory values.
    const refhost::data_set* values = nullptr;
};

// How an operation treats the online mode and the data set file.
enum class online_kind {
    transfer,    // online for this run only (never saved); the data set file edited
    method_run,  // the online mode as given; the data set file edited
    single,      // needs --online 1; the data set file only read
};

// One online operation from its setup to its end. A session is used from one thread at a time;
// runs on several threads, each with its own online_run, are independent.
class online_run {
public:
    // Checks on the host before anything goes to the device; a refusal is thrown (usage_error).
    using precheck = std::function<void(presenter& view)>;

    // `operation` names it in messages ("upload", "read"). The run's files are checked (no two
    // options name one file; the files saved at the end can be saved) and locked together, the
    // host is opened, `before_sending` runs, the device is connected and the fault armed.
    online_run(const online_request& request, std::string operation, online_kind kind, const precheck& before_sending = {});

    // Ends the connection: the fault disarmed, the device disconnected and kept in its file (the
    // file name; a failed save goes to `not_saved`). Returns the host calls the operation made.
    std::uint64_t disconnect(std::vector<std::string>& not_saved);
    // Saves `names` of `after` into the data set file over what it held; a failed save goes to
    // `not_saved` under `what` ("the upload's values were not saved: ..."). True when saved.
    bool save(const std::vector<std::string>& names, const refhost::data_set& after, const std::string& what, std::vector<std::string>& not_saved);

    std::string operation;
    common_options options;
    std::optional<injected_failure> fault;
    operation_control control;
    run_files files;
    const refhost::data_set* file_values;  // the data set file's values; null: none
    std::unique_ptr<device_host> host;
    presenter view;
    refhost::session& session;  // after `before_sending` ran on the view
    connected_device connected;
    std::optional<std::string> device_saved;  // the device's file, once disconnect() saved it

private:
    std::uint64_t calls_before_;
};

}  // namespace host_operations

// What upload and download share around their own steps: their options, the run's setup (online
// for this run only, the data set file held for its edit, the host, the simulated device
// connected, a --fail-call armed) and its end (the device kept in its file, the data set file
// saved only when the transfer completed, the summary printed, also when a save failed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "refhost/data_set.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_host.h"
#include "tools/qrv410/device_store.h"
#include "tools/qrv410/fault_options.h"
#include "tools/qrv410/presenter.h"
#include "tools/qrv410/run_files.h"
#include "tools/qrv410/transfer_report.h"

namespace qrv410 {

// --device, --device-set and the fault options of a transfer, and its help footer.
void declare_transfer_options(CLI::App& command, invocation& arguments, const std::string& transfer, const std::string& calls_counted,
                              const std::string& footer);

struct transfer_run {
    // Checks on the host before anything goes to the device; a refusal is thrown (usage_error).
    using precheck = std::function<void(presenter& view)>;

    // `transfer` names it in messages ("upload", "download"). The run's files are checked (no two
    // options name one file; the files saved at the end can be saved) and locked together, then
    // the host is opened, `before_sending` runs, and the device is connected.
    transfer_run(const invocation& arguments, std::string transfer, const precheck& before_sending = {});

    // The names the data set file takes from the values in force once the transfer completed.
    using saved_names = std::function<std::vector<std::string>(const transfer_report& report)>;
    // Ends the run: the device disconnected and kept, the exchanges and `after` (the values the
    // file takes) into the report, the file saved with `saved` when the transfer completed (else
    // left as it was), the summary printed under `title`; throws what stopped the transfer.
    void finish(transfer_report& report, refhost::data_set after, const saved_names& saved, const std::string& title, std::ostream& out);

    std::string transfer;
    common_options options;
    std::optional<injected_failure> fault;
    run_files files;
    const refhost::data_set* file_values;
    std::unique_ptr<device_host> host;
    presenter view;
    refhost::session& session;
    bool prechecked;
    connected_device connected;
    std::uint64_t calls_before;
    std::ostream* progress;  // standard error on a terminal without --json: one line per request
};

}  // namespace qrv410

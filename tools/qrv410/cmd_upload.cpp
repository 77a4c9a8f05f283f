// qrv410 upload: the device's configuration read into the data set as a host uploads it. Online
// for the run only, __XDL__init_upload, the variables of upload_variables read with the fewest read
// requests (each variable's post-read actions after it), __XDL__post_upload, and the data set file
// saved only when all of it completed.
#include <algorithm>

#include "hart/link.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/transfer_framing.h"
#include "tools/qrv410/transfer_report.h"
#include "tools/qrv410/transfer_run.h"
#include "tools/qrv410/value_changes.h"

namespace qrv410 {
namespace {

// The polling address of the last command 0 the device answered: the address the link polled.
std::optional<int> polled_address(const std::vector<refhost::exchange_record>& exchanges) {
    for (auto exchange = exchanges.rbegin(); exchange != exchanges.rend(); ++exchange) {
        if (exchange->command != 0 || !exchange->reply) continue;
        const hart::read_frame request = hart::read(exchange->request);
        if (request.address_read && !request.content.to.is_long) return request.content.to.polling_address();
    }
    return std::nullopt;
}

}  // namespace

void declare_upload(CLI::App& command, invocation& arguments) {
    declare_transfer_options(command, arguments, "upload", "the methods', the reads' and the post-read actions' calls",
                             "Runs online (__XDL__OnlineMode 1 for this run only, never saved) against the simulated device:\n"
                             "__XDL__abort_process := 0, __XDL__init_upload, the variables of upload_variables read with\n"
                             "the fewest read commands (each variable's post-read actions after it), __XDL__post_upload.\n"
                             "With --dataset FILE the values are saved into FILE only when the upload completed; a failure\n"
                             "half-way leaves FILE as it was and names the variable and command (exit 1).\n\n");
}

void run_upload(const invocation& arguments, std::ostream& out) {
    transfer_run run(arguments, "upload");
    device_host& host = *run.host;
    refhost::session& session = run.session;
    transfer_report report;
    report.before = session.values();
    try {
        const init_outcome init = run_init_method(run.view, "__XDL__init_upload", "upload");
        if (init.failure) {
            report.failure = init.failure;
        } else {
            const std::vector<std::string> wanted = menu_variables(host, "upload_variables");
            report.reads = read_from_device(run.view, wanted, false, [&](const std::string& name) {
                platform::com_ptr<refhost::DDVariable> variable = host.compute_variable(name).attrs;
                host.run_actions(variable->post_read_actions->get(), name);
            }, run.progress);
            if (const std::optional<int> polled = polled_address(session.methods().exchanges);
                polled && std::find(wanted.begin(), wanted.end(), "polling_address") != wanted.end()) {
                session.set_value("polling_address", platform::variant::from_i2(static_cast<SHORT>(*polled)));
                std::erase(report.reads.not_carried, "polling_address");
                report.reads.read.push_back("polling_address");
            }
            if (report.reads.failure)
                report.failure = "the upload stopped: " + *report.reads.failure;
            else
                host.execute_method("__XDL__post_upload");
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    // Every variable read goes into the file, also one that held the device's value before.
    run.finish(report, session.values(), [](const transfer_report& done) {
        std::vector<std::string> written = changed_names(done.before, done.after);
        for (const std::string& name : done.reads.read)
            if (std::find(written.begin(), written.end(), name) == written.end()) written.push_back(name);
        return written;
    }, "Upload", out);
}

}  // namespace qrv410

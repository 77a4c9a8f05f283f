// The setup and the end that every online operation shares.
#include "host_operations/online_run.h"

#include "host_operations/errors.h"
#include "host_operations/value_changes.h"

namespace host_operations {
namespace {

// Works on a copy, so the online 1 forced on a transfer never reaches the options in the caller's
// request. A method run passes through unchanged.
common_options options_for(common_options options, const std::string& operation, online_kind kind) {
    if (kind == online_kind::transfer) options.online = 1;
    if (kind == online_kind::single && options.online != 1) throw usage_error(operation + " talks to the device: give --online 1");
    return options;
}

// The session, once the operation's checks passed on the view: nothing is connected before.
refhost::session& checked_session(presenter& view, const online_run::precheck& before_sending) {
    // An empty function means no checks; calling one would throw std::bad_function_call, hence the
    // test.
    if (before_sending) before_sending(view);
    return view.host().session();
}

}  // namespace

// Members are initialised in the order the class declares them, and each step leans on earlier
// ones: the options need `operation`, the host needs `file_values`, and the connection takes the
// lock out of `files`. Keep the declaration order when adding members. A refusal from
// `before_sending` unwinds before `connected` exists.
online_run::online_run(const online_request& request, std::string operation_name, online_kind kind, const precheck& before_sending)
    : operation(std::move(operation_name)),
      options(options_for(request.options, operation, kind)),
      fault(request.fault),
      control(request.control),
      files(open_run_files(options.dataset, kind != online_kind::single, request.device.file, request.device.network.pcap, options.waiting_for_file)),
      file_values(files.dataset && files.dataset->values() ? &*files.dataset->values() : nullptr),
      host(!options.dataset && request.values ? open_host(options, request.values)
           : kind == online_kind::single  ? open_host(options)
                                          : open_host(options, file_values)),
      view(*host, options.lang),
      session(checked_session(view, before_sending)),
      connected(session, request.device.file, request.device.sets, request.device.network, std::move(files.device_lock), request.device.turnaround),
      calls_before_(session.trace().calls()) {
    // Armed last, so the setup calls above cannot meet the injected failure.
    if (fault) session.trace().fail_call(fault->call, fault->code);
}

std::uint64_t online_run::disconnect(std::vector<std::string>& not_saved) {
    refhost::recorder& calls = session.trace();
    // Counted before finish(), so nothing it does is included: 3 calls at setup and 10 now give 7.
    const std::uint64_t made = calls.calls() - calls_before_;
    calls.disarm();
    try {
        device_saved = connected.finish();
    } catch (const host_failure& failure) {
        // The failure becomes a message instead of leaving the function, so the caller still gets
        // the count.
        not_saved.push_back(failure.what());
    }
    return made;
}

bool online_run::save(const std::vector<std::string>& names, const refhost::data_set& after, const std::string& what, std::vector<std::string>& not_saved) {
    // False without a message means there was no file to save into; a failed save also adds to
    // `not_saved`.
    if (!files.dataset) return false;
    try {
        files.dataset->save(saved_values(file_values, names, after));
        return true;
    } catch (const refhost::data_set_error& failure) {
        not_saved.push_back(what + failure.what());
        return false;
    }
}

}  // namespace host_operations

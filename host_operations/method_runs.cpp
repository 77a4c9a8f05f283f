// A method run between the run's setup and its end.
#include "host_operations/method_runs.h"

#include <algorithm>
#include <utility>

#include "host_operations/device_store.h"
#include "host_operations/errors.h"
#include "host_operations/exchange_text.h"
#include "host_operations/item_search.h"
#include "host_operations/lock_guidance.h"
#include "host_operations/literals.h"
#include "host_operations/text_table.h"
#include "host_operations/value_changes.h"

namespace host_operations {
namespace {

// The service methods: each writes the device (command 145 or 38) and acts only online.
constexpr device_action device_actions[] = {
    {.method = "Method_Preset", .what = "resets the device to its factory settings"},
    {.method = "ST_Method_ResetLastDiagnostic", .what = "clears the device's last diagnostic code"},
    {.method = "HO_Method_ResetConfigChanged_1", .what = "resets the device's configuration-changed flag"},
    {.method = "Method_ResetIndicators", .what = "resets the device's minimum and maximum indicators"},
};

}  // namespace

// Finds the action by exact name in the fixed table above. The pointer refers to that static
// table, so it stays valid for the whole program and the caller does not free it.
const device_action* device_action_of(const std::string& method) {
    for (const device_action& action : device_actions)
        if (method == action.method) return &action;
    return nullptr;
}

// A known method returns at once; the presenter and the list of method labels are built only for
// the refusal.
void require_method(device_host& host, const std::string& name, const std::string& where, const std::string& lang) {
    const LONG method_kind = host::code_of(host::item_kind::method);
    if (host.is_registered(name, method_kind)) return;
    presenter view(host, lang);
    const std::string unknown = unknown_name_text(host, name, method_kind, "method");
    // The unknown-name text may end in a question. Then the list of methods starts a new sentence,
    // otherwise it goes on after a semicolon.
    throw usage_error(where + unknown + (unknown.ends_with('?') ? " The methods are " : "; the methods are ") + method_names_with_labels(view));
}

// Both name checks come before any session setting is touched, so a mistyped method or abort
// method throws and leaves the session as it was.
computed_method prepare_method_run(device_host& host, const std::string& method, const abort_settings& aborts, const operation_control& control) {
    require_method(host, method, "");
    for (const std::string& name : aborts.methods) require_method(host, name, "--abort-methods: ");
    // Computed before the trace is cleared and switched on below, so whatever this call records is
    // not counted among the run's own calls.
    computed_method attributes = host.compute_method(method);
    refhost::session& session = host.session();
    refhost::method_settings& settings = session.methods();
    settings.abort_after_command = aborts.after_command;
    settings.abort_methods = aborts.methods;
    settings.abort_request = control.stop_requested;
    refhost::recorder& calls = session.trace();
    calls.clear();
    calls.set_tracing(true);
    return attributes;
}

// Failures of the method body and of the health check are kept in the record instead of thrown, so
// the steps that end the run (disconnect, trace, comparison of values) still happen. Expects
// prepare_method_run to have switched tracing on.
run_record run_method(online_run& run, const std::string& method) {
    refhost::session& session = run.session;
    refhost::recorder& calls = session.trace();
    run_record record;
    // Taken before the body runs; changed_names and lock_left_changed compare against it.
    record.before = session.values();
    try {
        run.host->execute_method(method);
    } catch (const host_failure& failure) {
        record.failure = failure;
    }
    // Tracing stops before the health check and the disconnect, which are the host's work and not
    // the method's.
    calls.set_tracing(false);
    if (record.failure) {
        // After a failed run the health is read from the replies already held, without asking the
        // device again.
        record.health = health_of(session.methods().exchanges);
    } else {
        try {
            record.health = check_device_health(run.view, run.control);
        } catch (const host_failure& failure) {
            // A failed health check counts as a failure of the run, so the committed values are
            // not saved below.
            record.failure = failure;
        }
    }
    // Reads the session's exchanges, so it must come before they are moved into the record.
    record.lock_refusal = lock_refusal_text(run.view, session.methods().exchanges);
    // Disconnecting fills not_saved and answers the number of host calls, which is reported at the
    // end for a fault that did not fire.
    const std::uint64_t calls_made = run.disconnect(record.not_saved);
    record.device_saved = run.device_saved;
    record.trace = calls.take_entries();
    record.exchanges = std::move(session.methods().exchanges);
    record.after = session.values();
    record.changed = changed_names(record.before, record.after);
    record.lock_changed = lock_left_changed(session, record.before, record.exchanges);
    // The tests short-circuit: save is called only for a run that succeeded and changed something,
    // and `saved` is set only when save answers true. Otherwise the reason is left to not_saved.
    if (!record.failure && !record.changed.empty() &&
        run.save(record.changed, record.after, "the values the run committed were not saved: ", record.not_saved))
        record.saved = run.options.dataset;
    // A planned fault together with a run that did not fail means the fault never struck; the
    // count shows how many calls there were to choose from.
    if (run.fault && !record.failure) record.unfired_fault_calls = calls_made;
    return record;
}

// Depth 0 keeps the outermost calls; calls nested inside another one have a greater depth and are
// left out.
bool is_service_call(const refhost::trace_entry& entry) {
    return entry.depth == 0 && (entry.class_name == "DDMethodServices" || entry.class_name == "DDByteString");
}

std::size_t saves_of(const run_record& run) {
    return static_cast<std::size_t>(std::count_if(run.trace.begin(), run.trace.end(), [](const refhost::trace_entry& entry) {
        return entry.class_name == "DDMethodServices" && entry.op == "SaveValues" && SUCCEEDED(entry.hr);
    }));
}

// Whether the run took the abort path: the path reads the abort method list, and nothing else does.
bool took_abort_path(const run_record& run) {
    return std::any_of(run.trace.begin(), run.trace.end(),
                       [](const refhost::trace_entry& entry) { return entry.class_name == "DDMethodServices" && entry.op == "AbortMethods"; });
}

// The abort methods that ran: every body asks for its method services with its name, so the
// bodies after the first are the abort methods that the abort path ran.
std::vector<std::string> abort_methods_run(const run_record& run) {
    std::vector<std::string> names;
    bool first = true;
    for (const refhost::trace_entry& entry : run.trace) {
        // Requests that failed are passed over, so they neither count as the first body nor appear
        // in the list.
        if (entry.class_name != "ComponentModel" || entry.op != "MethodServices" || !SUCCEEDED(entry.hr)) continue;
        // The exchange yields true just once, which drops the method itself. With successful
        // requests from A, B and C in that order, the result is B, C.
        if (std::exchange(first, false)) continue;
        // The name is the second argument. An entry without it, or with one that is not a string,
        // still takes its place in the list as "?".
        const std::string* name = entry.args.size() > 1 ? entry.args[1].get_if<std::string>() : nullptr;
        names.push_back(name ? *name : std::string("?"));
    }
    return names;
}

// Without a simulated device "device" is null, while the network keys are left out altogether when
// `network` is null.
json run_json(const std::string& method, const refhost::DDMethod& attributes, const run_record& run, const simulator::device* device,
              const network_device* network, const std::optional<std::string>& saved) {
    json document = json::object();
    document["method"] = method;
    document["label"] = attributes.label.touched() ? json(*attributes.label) : json(nullptr);
    // This reference, like `commands` and `changed` below, points into the document and is used up
    // before the next key is added.
    json& calls = document["calls"] = json::array();
    std::vector<refhost::trace_entry> service_calls;
    std::copy_if(run.trace.begin(), run.trace.end(), std::back_inserter(service_calls), is_service_call);
    calls = trace_json(service_calls);
    json& commands = document["commands"] = json::array();
    for (const refhost::exchange_record& exchange : run.exchanges) {
        const reply_outcome outcome = outcome_of(exchange);
        commands.push_back(json{{"method", exchange.method},
                                {"number", exchange.command},
                                {"attempt", exchange.attempt},
                                {"request", hart::hex_text(exchange.request)},
                                {"reply", exchange.reply ? json(hart::hex_text(*exchange.reply)) : json(nullptr)},
                                {"response_code", outcome.response_code ? json(*outcome.response_code) : json(nullptr)},
                                {"wire_time_ms", exchange.wire_time.count()}});
    }
    document["saves"] = saves_of(run);
    json& changed = document["changed"] = json::object();
    for (const std::string& name : run.changed) {
        // Either side may lack the name, for instance a variable that first got a value during the
        // run; that side is written as null.
        const platform::variant* before = run.before.find(name);
        const platform::variant* after = run.after.find(name);
        changed[name] = json{{"before", before ? variant_json(before->get()) : json(nullptr)}, {"after", after ? variant_json(after->get()) : json(nullptr)}};
    }
    // Null means the abort path was not taken; an empty array means it was taken but no abort
    // method ran.
    document["abort_methods"] = took_abort_path(run) ? json(abort_methods_run(run)) : json(nullptr);
    document["device"] = device ? device_json(*device) : json(nullptr);
    if (network) document[network->report_key()] = network->report();
    document["wire_time_ms"] = wire_time_ms(run.exchanges);
    if (network) document["measured_time_ms"] = network->measured_time_ms();
    document["saved"] = saved ? json(*saved) : json(nullptr);
    if (run.lock_changed) document["lock_changed"] = lock_change_json(*run.lock_changed);
    if (run.lock_refusal) document["lock_refusal"] = *run.lock_refusal;
    document["device_health"] = device_health_json(run.health);
    // The run's own failure takes precedence; without one, the first file that could not be saved
    // is named.
    document["failure"] = run.failure ? json(run.failure->what()) : !run.not_saved.empty() ? json(run.not_saved.front()) : json(nullptr);
    return document;
}

}  // namespace host_operations

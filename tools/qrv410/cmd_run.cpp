// qrv410 run METHOD: one method body run as a host runs it, through the reference host's method
// services, on the values in force and connected to the simulated transmitter (the factory device
// or the one kept in --device FILE). Reports the commands sent with their response codes, the
// values committed, the abort methods that ran and the time on the loop; with --json also every
// method-service call and the device after the run.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "hart/link.h"
#include "refhost/data_set.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_store.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/exchange_text.h"
#include "tools/qrv410/fault_options.h"
#include "tools/qrv410/json_model.h"
#include "tools/qrv410/literals.h"
#include "tools/qrv410/presenter.h"
#include "tools/qrv410/run_files.h"
#include "tools/qrv410/text_table.h"
#include "tools/qrv410/transfer_framing.h"
#include "tools/qrv410/value_changes.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

// ---- the command line

// --abort-after-command: a number of commands from 1 on.
std::uint64_t command_count(const std::string& text) {
    std::uint64_t number = 0;
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits || std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc() || number == 0)
        throw usage_error("--abort-after-command: \"" + text + "\" is no number of commands (1 for an abort request after the first command, ...)");
    return number;
}

// --abort-methods: method names separated by commas; "" is the empty list.
std::vector<std::string> method_list(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty()) return names;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        names.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return names;
        from = comma + 1;
    }
}

std::string method_names_text(device_host& host) {
    std::string names;
    for (const std::string& name : host.names(host::code_of(host::item_kind::method))) append_separated(names, name);
    return names;
}

void require_method(device_host& host, const std::string& name, const std::string& where) {
    if (!host.is_registered(name, host::code_of(host::item_kind::method)))
        throw usage_error(where + "there is no method named " + quoted_input(name) + "; the methods are " + method_names_text(host));
}

// ---- what the run did

struct run_record {
    std::vector<refhost::trace_entry> trace;  // the run's own host calls
    std::vector<refhost::exchange_record> exchanges;
    refhost::data_set before, after;
    std::vector<std::string> changed;
    std::optional<host_failure> failure;
    std::vector<std::string> not_saved;  // files that could not be saved at the end, and why
    std::optional<lock_change> lock_changed;  // the device's lock left otherwise than the run found it
};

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
        if (entry.class_name != "ComponentModel" || entry.op != "MethodServices" || !SUCCEEDED(entry.hr)) continue;
        if (std::exchange(first, false)) continue;
        const std::string* name = entry.args.size() > 1 ? entry.args[1].get_if<std::string>() : nullptr;
        names.push_back(name ? *name : std::string("?"));
    }
    return names;
}

// A value as show prints it: formatted, with its unit.
std::string shown_value(presenter& view, const std::string& name, const refhost::data_set& values) {
    device_host& host = view.host();
    if (!host.is_registered(name, host::code_of(host::item_kind::variable))) {
        const platform::variant* value = values.find(name);
        return value ? variant_text(value->get()) : "(no value)";
    }
    std::string unit = view.unit_text(name);
    std::string text = view.value_text(name);
    if (!unit.empty()) append_separated(text, unit, " ");
    return text;
}

// Old and new values of the changed names as show prints them: the module keeps no state, so
// computing with the values from before the run gives the old display.
std::vector<std::pair<std::string, std::string>> shown_changes(presenter& view, const run_record& run) {
    refhost::session& session = view.host().session();
    std::vector<std::pair<std::string, std::string>> shown(run.changed.size());
    session.set_values(run.before);
    for (std::size_t i = 0; i < run.changed.size(); ++i) shown[i].first = shown_value(view, run.changed[i], run.before);
    session.set_values(run.after);
    for (std::size_t i = 0; i < run.changed.size(); ++i) shown[i].second = shown_value(view, run.changed[i], run.after);
    return shown;
}

// ---- output

json run_json(const std::string& method, const refhost::DDMethod& attributes, const run_record& run, const simulator::device* device,
              const network_device* network, const std::optional<std::string>& saved) {
    json document = json::object();
    document["method"] = method;
    document["label"] = attributes.label.touched() ? json(*attributes.label) : json(nullptr);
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
        const platform::variant* before = run.before.find(name);
        const platform::variant* after = run.after.find(name);
        changed[name] = json{{"before", before ? variant_json(before->get()) : json(nullptr)}, {"after", after ? variant_json(after->get()) : json(nullptr)}};
    }
    document["abort_methods"] = took_abort_path(run) ? json(abort_methods_run(run)) : json(nullptr);
    document["device"] = device ? device_json(*device) : json(nullptr);
    if (network) document["hart_ip"] = network->report();
    document["wire_time_ms"] = wire_time_ms(run.exchanges);
    document["saved"] = saved ? json(*saved) : json(nullptr);
    if (run.lock_changed) document["lock_changed"] = lock_change_json(*run.lock_changed);
    document["failure"] = run.failure ? json(run.failure->what()) : !run.not_saved.empty() ? json(run.not_saved.front()) : json(nullptr);
    return document;
}

void print_run(presenter& view, const std::string& method, const refhost::DDMethod& attributes, const run_record& run, std::ostream& out) {
    const std::string label = attributes.label.touched() ? view.text(*attributes.label) : std::string();
    out << "Method " << (label.empty() || label == method ? method : label + " (" + method + ")") << '\n';

    const command_names commands(view);
    if (run.exchanges.empty()) {
        out << "No command sent.\n";
    } else {
        out << "Commands sent:\n";
        text_table table("  ");
        for (const refhost::exchange_record& exchange : run.exchanges) {
            const reply_outcome outcome = outcome_of(exchange);
            std::string answer = outcome.problem;
            if (outcome.response_code) {
                answer = "response " + std::to_string(*outcome.response_code);
                const std::string text = commands.response_text(exchange.command, *outcome.response_code);
                if (!text.empty()) answer += ": " + text;
            }
            std::vector<std::string> row{std::to_string(exchange.command), commands.name(exchange.command), "attempt " + std::to_string(exchange.attempt), answer};
            if (exchange.method != method) row.push_back("(" + exchange.method + ")");
            table.add(std::move(row));
        }
        table.print(out);
    }
    if (took_abort_path(run)) {
        const std::vector<std::string> ran = abort_methods_run(run);
        std::string names;
        for (const std::string& name : ran) append_separated(names, name);
        out << "Abort requested: the abort path ran " << (ran.empty() ? std::string("no abort method (the list is empty)") : names) << '\n';
    }
    const std::size_t saves = saves_of(run);
    out << "Saves: " << saves << '\n';
    if (run.changed.empty()) {
        out << "No value changed.\n";
    } else {
        out << "Values committed:\n";
        text_table table("  ");
        const std::vector<std::pair<std::string, std::string>> shown = shown_changes(view, run);
        for (std::size_t i = 0; i < run.changed.size(); ++i) table.add({run.changed[i], shown[i].first, "->", shown[i].second});
        table.print(out);
    }
    out << "Wire time: " << wire_time_text(wire_time_ms(run.exchanges)) << " (" << run.exchanges.size() << (run.exchanges.size() == 1 ? " exchange" : " exchanges")
        << ")\n";
}

}  // namespace

void declare_run(CLI::App& command, invocation& arguments) {
    command.add_option("METHOD", arguments.name, "Method to run, by its exact name (dump --json lists the methods)")->required();
    command.add_option("--device", arguments.device.file, "Run against the simulated device kept in FILE (a new FILE starts as the factory device)");
    declare_network_options(command, arguments.network);
    command.add_option("--device-set", arguments.run.device_sets, "NAME=VALUE: sets a field of the simulated device before the run (repeatable)")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_option("--abort-after-command", arguments.run.abort_after_command,
                       "N - the host requests an abort once the run has sent N commands");
    command.add_option("--abort-methods", arguments.run.abort_methods, "a,b - the abort methods the host hands out, in this order (default: none)");
    add_fault_options(command, arguments.fail_call, arguments.fail_with, "the method run",
                      "counted from its first (the body's and its abort methods' own calls alike); prints the report of the run, "
                      "then the failure (exit 1)");
    command.footer(std::string("The method runs once, through the method services, on the factory data set with --dataset FILE and\n"
                               "--set over it, connected to the simulated device (the factory device, or the one kept in --device\n"
                               "FILE with --device-set applied first). With --dataset FILE the values the run committed that differ\n"
                               "from those in force before it are saved into FILE, only when the run succeeded and changed a value;\n"
                               "--online and --set are never saved. The --device FILE is saved after every run, also a failed\n"
                               "one: the device did receive the commands.\n\n") +
                   exit_status_footer);
}

void run_run(const invocation& arguments, std::ostream& out) {
    const common_options& options = arguments.common;
    const std::optional<injected_failure> fault = injected_failure_of(arguments.fail_call, arguments.fail_with);
    const std::optional<std::uint64_t> abort_after = arguments.run.abort_after_command
                                                         ? std::optional(command_count(*arguments.run.abort_after_command))
                                                         : std::nullopt;
    const std::vector<std::string> abort_methods = method_list(arguments.run.abort_methods.value_or(""));

    // The data set file stays locked from reading to saving, as set holds it, and must be savable
    // before the method talks to the device.
    run_files files = open_run_files(options.dataset, true, arguments.device.file, arguments.network.pcap);
    std::optional<refhost::data_set_file_edit>& file = files.dataset;
    const refhost::data_set* file_values = file && file->values() ? &*file->values() : nullptr;
    std::unique_ptr<device_host> host = open_host(options, file_values);
    const std::string& method = arguments.name;
    require_method(*host, method, "");
    for (const std::string& name : abort_methods) require_method(*host, name, "--abort-methods: ");

    presenter view(*host, options.lang);
    const computed_method attributes = host->compute_method(method);

    refhost::session& session = host->session();
    refhost::method_settings& settings = session.methods();
    settings.abort_after_command = abort_after;
    settings.abort_methods = abort_methods;
    connected_device connected(session, arguments.device.file, arguments.run.device_sets, arguments.network, std::move(files.device_lock));
    refhost::recorder& calls = session.trace();
    calls.clear();
    calls.set_tracing(true);
    const std::uint64_t calls_before = calls.calls();
    if (fault) calls.fail_call(fault->call, fault->code);

    run_record run;
    run.before = session.values();
    try {
        host->execute_method(method);
    } catch (const host_failure& failure) {
        run.failure = failure;
    }
    const std::uint64_t calls_made = calls.calls() - calls_before;
    calls.disarm();
    calls.set_tracing(false);
    std::optional<std::string> device_saved;
    try {
        device_saved = connected.finish();
    } catch (const host_failure& failure) {
        run.not_saved.push_back(failure.what());
    }
    run.trace = calls.take_entries();
    run.exchanges = std::move(settings.exchanges);
    run.after = session.values();
    run.changed = changed_names(run.before, run.after);
    run.lock_changed = lock_left_changed(session, run.before, run.exchanges);

    std::optional<std::string> saved;
    if (file && !run.failure && !run.changed.empty()) {
        try {
            file->save(saved_values(file_values, run.changed, run.after));
            saved = options.dataset;
        } catch (const refhost::data_set_error& failure) {
            run.not_saved.push_back(std::string("the values the run committed were not saved: ") + failure.what());
        }
    }
    if (fault && !run.failure)
        std::cerr << "qrv410: --fail-call " << fault->call << ": the run of " << method << " made " << calls_made << " host calls; nothing failed\n";

    if (options.json) {
        out << json_text(run_json(method, *attributes.attrs.get(), run, connected.device(), connected.network(), saved)) << '\n';
    } else {
        print_run(view, method, *attributes.attrs.get(), run, out);
        if (connected.network()) connected.network()->print(out);
        if (saved) out << "Saved to " << *saved << ".\n";
        if (device_saved) out << "Device saved to " << *device_saved << ".\n";
        if (run.lock_changed) out << lock_change_text(*run.lock_changed) << '\n';
        for (const std::string& not_saved : run.not_saved) out << "Not saved: " << not_saved << '\n';
    }
    if (run.failure) throw *run.failure;
    if (!run.not_saved.empty()) {
        std::string text = run.not_saved.front();
        for (std::size_t i = 1; i < run.not_saved.size(); ++i) text += "; " + run.not_saved[i];
        throw host_failure(E_FAIL, text);
    }
    // The method ran to its end on silence; the broken session is still a failure of the run.
    if (const network_device* network = connected.network())
        if (const std::optional<std::string> failure = network->failure_text()) throw host_failure(E_FAIL, *failure);
}

}  // namespace qrv410

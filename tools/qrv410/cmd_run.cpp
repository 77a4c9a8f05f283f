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
#include <string>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "hart/link.h"
#include "platform/file_io.h"
#include "refhost/data_set.h"
#include "tools/qrv410/commands.h"
#include "host_operations/device_store.h"
#include "host_operations/errors.h"
#include "host_operations/exchange_text.h"
#include "host_operations/fault_options.h"
#include "host_operations/item_search.h"
#include "host_operations/json_model.h"
#include "host_operations/literals.h"
#include "host_operations/method_runs.h"
#include "tools/qrv410/online_options.h"
#include "host_operations/presenter.h"
#include "host_operations/run_files.h"
#include "host_operations/text_table.h"
#include "host_operations/transfer_framing.h"
#include "host_operations/value_changes.h"
#include "host_operations/value_format.h"

namespace qrv410 {
namespace {

// ---- the command line

struct run_words {
    std::string method;                              // METHOD
    online_words online;                             // --device, --device-set, the network and fault options
    std::optional<std::string> abort_after_command;  // --abort-after-command N
    std::optional<std::string> abort_methods;        // --abort-methods a,b
    bool yes = false;                                // --yes
};

// --abort-after-command: a number of commands from 1 on.
std::uint64_t command_count(const std::string& text) {
    std::uint64_t number = 0;
    // The digit test comes first because from_chars stops at the first character that does not
    // fit: "12x" would pass as 12. What is left for from_chars to refuse is a number too large for
    // 64 bits. Zero passes both tests and is turned down by the last one; "007" counts as 7.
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
    // For "a,b" the first round finds the comma at 1, stores "a" and moves from to 2; the second
    // finds none, stores "b" and returns. Empty pieces are kept, so "a," gives "a" and "", and
    // run_run passes both to require_method.
    while (true) {
        const std::size_t comma = text.find(',', from);
        names.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return names;
        from = comma + 1;
    }
}

// ---- before the run

// The method that METHOD names, by its name or its label in the chosen language.
std::string chosen_method(presenter& view, const std::string& given) {
    const std::string method = method_by_name_or_label(view, given);
    if (method.empty()) require_method(view.host(), given, "", view.lang());
    return method;
}

std::string method_title(presenter& view, const std::string& method) {
    computed_method attributes = view.host().compute_method(method);
    const std::string label = attributes.attrs->label.touched() ? view.text(*attributes.attrs->label) : std::string();
    return label.find_first_not_of(' ') == std::string::npos || label == method ? method : method + " (" + label + ")";
}

// A method that changes the device, as the run found it before connecting.
struct pending_action {
    const device_action* action = nullptr;
    std::string title;  // "Method_Preset (Device reset)"
};

pending_action pending_action_of(presenter& view, const std::string& method) {
    const device_action* action = device_action_of(method);
    return action ? pending_action{action, method_title(view, method)} : pending_action{};
}

// A method that changes the device runs only online, and only once its user said so: asked on a
// terminal, by --yes otherwise (a script says it). Checked once the device options were taken,
// with no host call (a --fail-call counts from the run's first).
void check_device_action(const refhost::session& session, const pending_action& pending, bool yes) {
    if (!pending.action) return;
    const platform::variant* mode = session.value(online_mode_variable);
    const std::optional<double> online = mode ? platform::numeric_value(mode->get()) : std::nullopt;
    if (online.value_or(0) != 1)
        throw usage_error(pending.title + " " + pending.action->what + " and acts only online; not run: run it with --online 1");
    if (yes) return;
    if (!platform::is_terminal(stdin) || !platform::is_terminal(stderr))
        throw usage_error(pending.title + " " + pending.action->what + "; not run: add --yes to run it without a question");
    std::cerr << "Run " << pending.title << " on the device? [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    if (answer != "y" && answer != "Y" && answer != "yes") throw usage_error(pending.title + " not run: not confirmed");
}

// ---- what the run did

// A value as show prints it: formatted, with its unit.
std::string shown_value(presenter& view, const std::string& name, const refhost::data_set& values) {
    device_host& host = view.host();
    // A changed name need not be a registered variable. Such a name has no format or unit to ask
    // the presenter for, so its raw value is taken from the values passed in.
    if (!host.is_registered(name, host::code_of(host::item_kind::variable))) {
        const platform::variant* value = values.find(name);
        return value ? variant_text(value->get()) : "(no value)";
    }
    // These texts come from the presenter, which works on the session's values and not on the
    // values parameter. The caller must therefore have put the same values into the session and
    // called forget() first, as shown_changes does.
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

void print_run(presenter& view, const std::string& method, const refhost::DDMethod& attributes, const run_record& run, const network_device* network,
               std::ostream& out) {
    const std::string label = attributes.label.touched() ? view.text(*attributes.label) : std::string();
    out << "Method " << (label.empty() || label == method ? method : label + " (" + method + ")") << '\n';
    print_device_health(run.health, out);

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
            if (exchange.method != method) row.push_back(exchange.method.empty() ? std::string("(the host's)") : "(" + exchange.method + ")");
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
        << (network ? "; " + network->measured_text() : std::string()) << ")\n";
}

void run_run(const common_options& options, const run_words& arguments, std::ostream& out) {
    const terminal_control terminal(options.json, arguments.online.progress);
    const online_request request = online_request_of(options, arguments.online, terminal.control());
    const abort_settings aborts{arguments.abort_after_command ? std::optional(command_count(*arguments.abort_after_command)) : std::nullopt,
                                method_list(arguments.abort_methods.value_or(""))};
    std::string method;
    pending_action pending;
    std::optional<computed_method> attributes;
    // The data set file stays locked from reading to saving, as set holds it, and must be savable
    // before the method talks to the device.
    online_run run(request, "run", online_kind::method_run, [&](presenter& view) {
        method = chosen_method(view, arguments.method);
        pending = pending_action_of(view, method);
        attributes = prepare_method_run(view.host(), method, aborts, request.control);
    });
    check_device_action(run.session, pending, arguments.yes);
    const run_record record = run_method(run, method);
    if (record.unfired_fault_calls)
        std::cerr << "qrv410: --fail-call " << run.fault->call << ": the run of " << method << " made " << *record.unfired_fault_calls
                  << " host calls; nothing failed\n";

    const refhost::DDMethod& method_attributes = *attributes->attrs.get();
    if (options.json) {
        out << json_text(run_json(method, method_attributes, record, run.connected.device(), run.connected.network(), record.saved)) << '\n';
    } else {
        print_run(run.view, method, method_attributes, record, run.connected.network(), out);
        if (run.connected.network()) run.connected.network()->print(out);
        if (record.saved) out << "Saved to " << *record.saved << ".\n";
        if (record.device_saved) out << "Device saved to " << *record.device_saved << ".\n";
        if (record.lock_changed) out << lock_change_text(*record.lock_changed) << '\n';
        if (record.lock_refusal) out << "Locked: " << *record.lock_refusal << '\n';
        for (const std::string& not_saved : record.not_saved) out << "Not saved: " << not_saved << '\n';
    }
    if (record.failure) {
        const network_device* network = run.connected.network();
        const std::optional<std::string> place = network ? network->place_text() : std::nullopt;
        if (!place) throw *record.failure;
        throw host_failure(record.failure->code(), std::string(record.failure->what()) + "; " + *place);
    }
    if (!record.not_saved.empty()) {
        std::string text = record.not_saved.front();
        for (std::size_t i = 1; i < record.not_saved.size(); ++i) text += "; " + record.not_saved[i];
        throw host_failure(E_FAIL, text);
    }
    // The method ran to its end on silence; the broken session is still a failure of the run.
    if (const network_device* network = run.connected.network())
        if (const std::optional<std::string> failure = network->failure_text()) throw host_failure(E_FAIL, *failure);
}

}  // namespace

command_run declare_run(CLI::App& command, const common_options& common, const typed_words&) {
    auto arguments = std::make_shared<run_words>();
    command.add_option("METHOD", arguments->method,
                       "Method to run, by its name or its label in the --lang language (\"Reset indicators\"; dump --json lists the methods)")
        ->required();
    command.add_flag("--yes", arguments->yes, "Run a method that changes the device (a reset) without asking first; needed off a terminal");
    command.add_option("--device", arguments->online.device_file, "Run against the simulated device kept in FILE (a new FILE starts as the factory device)")
        ->type_name("FILE");
    declare_network_options(command, arguments->online.network);
    declare_progress_option(command, arguments->online.progress);
    command.add_option("--device-set", arguments->online.device_sets, "Sets a field of the simulated device before the run (repeatable; its fault_ fields are for testing)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_option("--abort-after-command", arguments->abort_after_command,
                       "The host requests an abort once the run has sent N commands")
        ->type_name("N")
        ->group(testing_group);
    command.add_option("--abort-methods", arguments->abort_methods, "The abort methods the host hands out, in this order (default: none)")
        ->type_name("A,B")
        ->group(testing_group);
    add_fault_options(command, arguments->online.fail_call, arguments->online.fail_with, "the method run",
                      "counted from its first (the body's and its abort methods' own calls alike); prints the report of the run, "
                      "then the failure (exit 1)");
    command.footer(std::string("The method runs once, through the method services, on the factory data set with --dataset FILE and\n"
                               "--set over it, connected to the device: the one --hart-ip or --serial reaches, else the simulated\n"
                               "device (the factory device, or the one kept in --device FILE with --device-set applied first).\n"
                               "With --dataset FILE the values the run committed that differ from those in force before it are\n"
                               "saved into FILE, only when the run succeeded and changed a value; --online and --set are never\n"
                               "saved. The --device FILE is saved after every run, also a failed one: the device did receive the\n"
                               "commands. A method that changes the device (Method_Preset, ST_Method_ResetLastDiagnostic,\n"
                               "HO_Method_ResetConfigChanged_1, Method_ResetIndicators) runs only with --online 1, and asks first\n"
                               "on a terminal unless --yes (refused with exit 2 elsewhere).\n\n") +
                   exit_status_footer);
    return [&common, arguments](std::ostream& out) { run_run(common, *arguments, out); };
}

}  // namespace qrv410

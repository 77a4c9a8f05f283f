// qrv410 show NAME: one item with all its attributes, optionally with one host call of its
// computation made to fail.
#include <iostream>
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"
#include "host_operations/item_search.h"
#include "host_operations/fault_options.h"
#include "host_operations/item_text.h"
#include "host_operations/json_model.h"

namespace qrv410 {
namespace {

// Prints one item of the device model as text or as JSON. The declaration binds the options into
// shared words and returns a run, which reads the fault options, opens the host, settles the
// item's kind and then prints the item. With a fault requested, the run instead arms it, computes
// the item once and reports the failure if one came. Words that fit no item end in a usage_error,
// and a failed computation in a host_failure.
struct show_words {
    std::string name;                      // NAME
    std::optional<std::string> kind;       // --kind
    std::optional<std::string> fail_call;  // --fail-call N
    std::optional<std::string> fail_with;  // --fail-with HRESULT
};

// Joins the kind names with a comma and a blank, so variable and menu give "variable, menu"; an
// empty list gives an empty text.
std::string kind_list(const std::vector<LONG>& kinds) {
    std::string text;
    for (LONG kind : kinds) text += (text.empty() ? "" : ", ") + std::string(kind_name(kind));
    return text;
}

// Collects the kinds under which the name is registered, then either confirms the kind asked for
// or requires that exactly one was found.
LONG chosen_kind(const show_words& arguments, const device_host& host) {
    std::vector<LONG> kinds;
    for (LONG kind : registration_kinds())
        if (host.is_registered(arguments.name, kind)) kinds.push_back(kind);
    if (arguments.kind) {
        LONG kind = kind_from_name(*arguments.kind);
        if (kind < 0)
            throw usage_error("--kind: unknown item kind \"" + *arguments.kind +
                              "\"; use variable, command, menu, method, unit_relation, refresh_relation, array or collection");
        // Two messages are possible: a name registered under no kind gets the unknown-name text,
        // while a name that exists under other kinds gets those listed. Asking for --kind menu on
        // a name that is just a variable ends with "(there is a variable)".
        if (!host.is_registered(arguments.name, kind))
            throw usage_error((kinds.empty() ? unknown_name_text(host, arguments.name, kind, kind_name(kind))
                                             : "there is no " + std::string(kind_name(kind)) + " named \"" + arguments.name + "\"") +
                              (kinds.empty() ? "" : " (there is a " + kind_list(kinds) + ")"));
        return kind;
    }
    // The -1 stands for no particular kind, the same value kind_from_name gives for an unknown
    // word.
    if (kinds.empty()) throw usage_error(unknown_name_text(host, arguments.name, -1, "item"));
    if (kinds.size() > 1)
        throw usage_error("\"" + arguments.name + "\" names items of several kinds (" + kind_list(kinds) + "); choose one with --kind");
    return kinds.front();
}

// show --fail-call: the item computed with its n-th host call failing.
void show_with_failure(const common_options& common, const show_words& arguments, device_host& host, LONG kind, injected_failure fault,
                       std::ostream& out) {
    presenter view(host, common.lang);
    // Arm the fault directly before item_json: the next computation on the host uses it up, so
    // another computation in between would take it instead.
    host.fail_call_of_next_compute(fault.call, fault.code);
    std::optional<host_failure> failure;
    json item = item_json(view, kind, arguments.name, &failure);
    if (!failure) {
        // The computation ended before its n-th call: nothing failed, the item is complete.
        std::cerr << "qrv410: --fail-call " << fault.call << ": the computation of " << kind_name(kind) << ' ' << arguments.name
                  << " made " << host.calls_of_injected_compute() << " host calls; nothing failed\n";
        if (common.json)
            out << json_text(item) << '\n';
        else
            describe_item(view, kind, arguments.name, out);
        return;
    }
    // The JSON goes out before the throw, so the caller gets the partly computed item as well as
    // the failure. Without --json just the failure is reported.
    if (common.json) out << json_text(item) << '\n';
    throw *failure;
}

void run_show(const common_options& common, const show_words& arguments, std::ostream& out) {
    // The fault options are read before the host is opened, so words refused here end the run
    // before the module is loaded.
    std::optional<injected_failure> fault = injected_failure_of(arguments.fail_call, arguments.fail_with);
    std::unique_ptr<device_host> host = open_host(common);
    LONG kind = chosen_kind(arguments, *host);
    if (fault) return show_with_failure(common, arguments, *host, kind, *fault, out);
    presenter view(*host, common.lang);
    if (common.json)
        out << json_text(item_json(view, kind, arguments.name)) << '\n';
    else
        describe_item(view, kind, arguments.name, out);
}

}  // namespace

command_run declare_show(CLI::App& command, const common_options& common, const typed_words&) {
    // The parser fills these words after this function has returned, so they live on the heap and
    // the returned run shares their ownership. The common options are captured by reference and
    // must outlive the run.
    auto arguments = std::make_shared<show_words>();
    command.add_option("NAME", arguments->name, "Item name")->required();
    command.add_option("--kind", arguments->kind,
                       "Item kind, where the name exists in several: variable, command, menu, method, unit_relation, refresh_relation, "
                       "array, collection")
        ->type_name("KIND");
    add_fault_options(command, arguments->fail_call, arguments->fail_with, "the item's computation",
                      "counted as dump --trace counts them (the computation's own calls); prints the failure (exit 1) and, with "
                      "--json, the item as it stood");
    return [&common, arguments](std::ostream& out) { run_show(common, *arguments, out); };
}

}  // namespace qrv410

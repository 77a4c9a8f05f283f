// The host's side of the browser frame.
#include "tools/frame/frame_session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "hart/frame.h"
#include "host_operations/device_host.h"
#include "host_operations/errors.h"
#include "host_operations/json_model.h"
#include "host_operations/menu_tree.h"
#include "host_operations/method_runs.h"
#include "host_operations/offline_edit.h"
#include "host_operations/presenter.h"
#include "host_operations/transfers.h"
#include "host_operations/value_changes.h"
#include "host_operations/value_edit.h"

namespace frame {
namespace {

using host_operations::presenter;

// An online mode left unset counts as 0, so both give root_menu_OFFLINE; modes 1 and 2 give
// root_menu.
std::string root_menu(const host_operations::common_options& options) { return options.online.value_or(0) == 0 ? "root_menu_OFFLINE" : "root_menu"; }

// What an editor of the variable needs: its type with the enumeration texts in the view's language,
// its value as stored, and why it cannot be edited where that is so.
json editor_of(presenter& view, const std::string& name) {
    // The value, the write and validity checks and the texts all come from this one view, so they
    // agree on one set of values and one language.
    const host_operations::computed_variable& variable = view.variable(name);
    json type = host_operations::variable_json(variable).value("type", json::object());
    // The descriptions are replaced in place in the local copy of the type. An entry without a
    // string description stays as it is, and a type with neither list passes through unchanged.
    for (const char* list : {"enums", "bits"})
        if (type.contains(list))
            for (json& entry : type[list])
                if (entry.contains("description") && entry["description"].is_string())
                    entry["description"] = view.text(entry["description"].get<std::string>());
    json editor{{"type", type}};
    const platform::variant* value = view.host().session().value(name);
    // A variable the session holds no value for is answered as null, so the key "stored" is
    // present either way.
    editor["stored"] = value ? host_operations::variant_json(value->get()) : json(nullptr);
    // The three reasons are independent: an editor can carry several at once, and a key that is
    // absent means that check found nothing. The stored value is sent in either case.
    if (!view.writable(variable)) editor["read_only_reason"] = "the device does not let this value be written in the current state";
    if (!view.valid(variable)) editor["invalid_reason"] = "not valid with the values in force";
    if (const std::optional<std::string> problem = view.value_problem(name)) editor["value_problem"] = *problem;
    return editor;
}

// Works on the finished tree in place and calls itself for nested entries, so variables in
// submenus get their editors too.
void add_editors(presenter& view, json& node) {
    for (json& entry : node["entries"]) {
        // A variable entry that carries a note gets no editor; the page has to cope with variable
        // entries without one.
        if (entry.value("kind", "") == "variable" && !entry.contains("note")) entry["editor"] = editor_of(view, entry["name"].get<std::string>());
        // A method that changes the device: the page asks its user first, as the command line does.
        if (entry.value("kind", "") == "method")
            if (const host_operations::device_action* action = host_operations::device_action_of(entry["name"].get<std::string>()))
                entry["changes_device"] = action->what;
        if (entry.contains("entries")) add_editors(view, entry);
    }
}

// Compares the whole code exactly, case included: "de" passes, "DE" and an empty string are
// refused. The message spells the codes out, so a change to the languages array needs the same
// change here.
void require_language(const std::string& lang) {
    if (std::find(std::begin(languages), std::end(languages), lang) == std::end(languages))
        throw bad_request("no language \"" + lang + "\"; the languages are en, de, fr, it, kt");
}

}  // namespace

frame_session::frame_session(host_operations::common_options options, host_operations::device_choice device)
    : options_(std::move(options)), device_(std::move(device)) {}

// Opens the host a request works on. Without a data set file it starts from the session's
// memory_values_, so earlier edits of the session show.
std::unique_ptr<host_operations::device_host> frame_session::values_host(const host_operations::common_options& options) const {
    if (!options.dataset) return host_operations::open_host(options, &memory_values_);
    // The data set file is read anew for every request, under its lock for the read only: a
    // command-line run may have edited it. A file not made yet holds the factory values.
    std::optional<refhost::data_set_file_edit> file;
    // The optional is declared in this function so that what edit_dataset_file puts into it lasts
    // through open_host and ends at the return.
    const refhost::data_set* file_values = host_operations::edit_dataset_file(options, file);
    return host_operations::open_host(options, file_values);
}

// Every request gets its own copy: the language, and the online mode some callers set on it, never
// reach options_. The language is checked before the copy is made, so a bad one ends the request
// before a host is opened.
host_operations::common_options frame_session::options_in(const std::string& lang) const {
    require_language(lang);
    host_operations::common_options options = options_;
    options.lang = lang;
    return options;
}

json frame_session::settings() const {
    // The device is described by the first choice that is set: HART-IP, then the serial port, then
    // the simulation's file. With none set it is a plain simulation.
    return json{{"online", options_.online.value_or(0)},
                {"dataset", options_.dataset ? json(*options_.dataset) : json(nullptr)},
                {"device", device_.network.hart_ip ? json("HART-IP " + *device_.network.hart_ip)
                           : device_.network.serial ? json("serial port " + *device_.network.serial)
                           : device_.file          ? json("simulated, kept in " + *device_.file)
                                                   : json("simulated")},
                {"languages", languages},
                {"root_menu", root_menu(options_)}};
}

// Without `online` the session's own mode holds; a mode given here counts for this one tree only.
json frame_session::menu(const std::string& name, const std::string& lang, std::optional<int> online) {
    host_operations::common_options options = options_in(lang);
    if (online) {
        if (*online < 0 || *online > 2) throw bad_request("the online mode is 0, 1 or 2");
        options.online = *online;
    }
    // The mode must be settled by now, since both the host and the default menu name depend on it.
    // In a session of mode 0, an empty name with online 1 opens root_menu, not root_menu_OFFLINE.
    std::unique_ptr<host_operations::device_host> host = values_host(options);
    const std::string menu_name = name.empty() ? root_menu(options) : name;
    // The name comes from the request, so it is checked against the registered menus before a tree
    // is built from it; an unknown one becomes a bad_request.
    if (!host->is_registered(menu_name, host::code_of(host::item_kind::menu))) throw bad_request("there is no menu named \"" + menu_name + "\"");
    presenter view(*host, lang);
    json tree = host_operations::menu_tree_json(host_operations::build_menu_tree(view, menu_name));
    add_editors(view, tree);
    return tree;
}

json frame_session::item(const std::string& name, const std::string& kind_name, const std::string& lang) {
    const host_operations::common_options options = options_in(lang);
    const LONG kind = host_operations::kind_from_name(kind_name.empty() ? "variable" : kind_name);
    // A negative kind marks a name that kind_from_name does not know. It must be refused before it
    // is used to look the item up.
    if (kind < 0) throw bad_request("no item kind \"" + kind_name + "\"");
    std::unique_ptr<host_operations::device_host> host = values_host(options);
    if (!host->is_registered(name, kind)) throw bad_request("there is no " + std::string(host_operations::kind_name(kind)) + " named \"" + name + "\"");
    presenter view(*host, lang);
    return host_operations::item_json(view, kind, name);
}

json frame_session::edit(const std::string& name, const std::string& typed, const std::string& lang) {
    const host_operations::common_options options = options_in(lang);
    // With a data set file no memory values are passed, and edit.saved reports on the file. An
    // edit that throws leaves memory_values_ as it was, because the assignment comes after it.
    host_operations::offline_edit edit = host_operations::edit_offline(options, name, typed, options.dataset ? nullptr : &memory_values_);
    if (!options.dataset) {
        std::vector<std::string> written = edit.outcome.changed;
        // The edited variable is added by hand to those the edit reports as changed, so its value
        // is kept even when that list does not name it.
        written.push_back(name);
        memory_values_ = host_operations::saved_values(&memory_values_, written, edit.outcome.after);
    }
    return host_operations::outcome_json(*edit.view, name, edit.outcome, edit.saved);
}

host_operations::online_request frame_session::online_request(const std::string& lang, const host_operations::operation_control& control) const {
    host_operations::online_request request;
    request.options = options_in(lang);
    request.device = device_;
    request.control = control;
    // The request points at the session's own values, it does not copy them, so it must not
    // outlive this object. With a data set file the pointer is null.
    request.values = options_.dataset ? nullptr : &memory_values_;
    return request;
}

json frame_session::run_method(const std::string& name, const std::string& lang, const host_operations::operation_control& control) {
    host_operations::online_request request = online_request(lang, control);
    // A method runs in online mode 1 whatever mode the session was started with.
    request.options.online = 1;
    // Filled by the check given to the run below and read again for the answer, so it has to be
    // declared before the run and outlive it.
    std::optional<host_operations::computed_method> attributes;
    host_operations::online_run run(request, "run", host_operations::online_kind::method_run, [&](presenter& view) {
        attributes = host_operations::prepare_method_run(view.host(), name, {}, control);
    });
    const host_operations::run_record record = host_operations::run_method(run, name);
    // Only a run without a failure replaces the session's values; after a failed one they stay as
    // they were before it.
    if (!options_.dataset && !record.failure) memory_values_ = record.after;
    return host_operations::run_json(name, *attributes->attrs.get(), record, run.connected.device(), run.connected.network(), record.saved);
}

json frame_session::transfer(const std::string& kind, const std::string& lang, const host_operations::operation_control& control) {
    if (kind != "upload" && kind != "download") throw bad_request("no transfer \"" + kind + "\"; upload or download");
    // The kind also names the run, and only a download gets a check beforehand, that of the values
    // about to be sent. An upload is given an empty one.
    const bool download = kind == "download";
    host_operations::online_run run(online_request(lang, control), kind, host_operations::online_kind::transfer,
                                    download ? host_operations::online_run::precheck(host_operations::check_values_to_send) : host_operations::online_run::precheck());
    const host_operations::transfer_report report = download ? host_operations::download(run) : host_operations::upload(run);
    // An upload or download that stopped half way leaves the session's values untouched, so they
    // never mix old and new ones.
    if (!options_.dataset && report.completed()) {
        memory_values_ = report.after;
        // The online mode belongs to each request's options, so the one this run worked with is
        // not kept among the session's values.
        memory_values_.erase(host_operations::online_mode_variable);
    }
    json answer = report.to_json(run.view);
    answer["completed"] = report.completed();
    return answer;
}

// A read or a write only reads the data set file: one not made yet holds the factory values.
static void read_only_values(host_operations::online_request& request) {
    request.options.online = 1;
    // Only the request's copy loses the path. Its values pointer was already set to null because
    // the session names a file, so the run does not pick up memory_values_ instead.
    if (request.options.dataset && !std::filesystem::exists(*request.options.dataset)) request.options.dataset.reset();
}

json frame_session::read(const std::vector<std::string>& names, const std::string& lang) {
    host_operations::online_request request = online_request(lang, {});
    read_only_values(request);
    host_operations::online_run run(request, "read", host_operations::online_kind::single,
                                    [&](presenter& view) { host_operations::check_readable(view.host(), names); });
    const host_operations::transfer_report report = host_operations::read_values(run, names);
    json values = json::object();
    // Goes through what was actually read, not what was asked for: a requested name that could not
    // be read is missing from "values", and the report tells the rest.
    for (const std::string& name : report.reads.read) {
        // The values read for their display alone (a unit, a sensor type) are not shown.
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        const platform::variant* value = run.session.value(name);
        values[name] = json{{"value", value ? host_operations::variant_json(value->get()) : json(nullptr)},
                            {"text", run.view.value_text(name)},
                            {"unit", run.view.unit_text(name)}};
    }
    return report.to_json(run.view, json{{"values", values}});
}

json frame_session::write(const std::string& name, const std::string& typed, const std::string& lang) {
    host_operations::online_request request = online_request(lang, {});
    read_only_values(request);
    host_operations::online_run run(request, "write", host_operations::online_kind::single,
                                    [&](presenter& view) { host_operations::check_write_target(view, name); });
    host_operations::write_result written = host_operations::write_value(run, name, typed);
    // The "edit" part is added only when there is an edit and the exchange completed; otherwise
    // the answer is the plain report. Neither case changes memory_values_.
    const bool edited = written.edit && written.report.completed();
    return written.report.to_json(run.view, edited ? json{{"edit", host_operations::outcome_json(run.view, name, *written.edit, std::nullopt)}} : json::object());
}

// The device status of the last reply in a report's commands: {"value", "bits": [names]}; null
// when no reply came.
static json last_device_status(const json& commands) {
    // Walks back from the newest command and skips those without a reply, with unreadable hex or
    // with a communication error. If the last of three commands got no reply, the status comes
    // from the second.
    for (auto command = commands.rbegin(); command != commands.rend(); ++command) {
        if (!(*command)["reply"].is_string()) continue;
        const std::optional<hart::bytes> wire = hart::parse_hex((*command)["reply"].get<std::string>());
        if (!wire) continue;
        const auto read = hart::read_reply(*wire);
        const hart::reply* reply = std::get_if<hart::reply>(&read);
        if (!reply || reply->comm_error) continue;
        return json{{"value", reply->device_status}, {"bits", hart::device_status_names(reply->device_status)}};
    }
    return nullptr;
}

json frame_session::live(const std::string& lang) {
    static const std::vector<std::string> measured{"measured_temp", "output_current", "percent_range", "configuration_changed", "diagnostic_code"};
    // Taken before read() so that the round trip covers the whole operation, opening the run
    // included, and not the wire time alone. The steady clock keeps a change of the system time
    // out of it.
    const auto started = std::chrono::steady_clock::now();
    json answer = read(measured, lang);
    const double round_trip_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const double wire_ms = answer.value("wire_time_ms", 0.0);
    // The failure is passed on as a value, so a poll that failed still answers with its timings.
    // For a device that is not remote the wire time sets the pace: with 300 ms on the wire but 5
    // ms elapsed, next_after_ms is 300; for a remote one it would be 5.
    return json{{"values", answer["values"]},
                {"device_status", last_device_status(answer["commands"])},
                {"failure", answer["failure"]},
                {"wire_time_ms", wire_ms},
                {"round_trip_ms", round_trip_ms},
                {"next_after_ms", device_.network.remote() ? round_trip_ms : wire_ms}};
}

}  // namespace frame

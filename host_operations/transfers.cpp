// The host's transfers with the connected device: what upload, download, read and write do
// between the run's setup and its end.
#include "host_operations/transfers.h"

#include <algorithm>
#include <cmath>

#include "hart/link.h"
#include "platform/bstr.h"
#include "refhost/command_exchange.h"
#include "refhost/data_set.h"
#include "host_operations/device_health.h"
#include "host_operations/device_identity.h"
#include "host_operations/device_transfers.h"
#include "host_operations/errors.h"
#include "host_operations/exchange_text.h"
#include "host_operations/literals.h"
#include "host_operations/lock_guidance.h"
#include "host_operations/menu_tree.h"
#include "host_operations/transfer_framing.h"
#include "host_operations/value_changes.h"
#include "host_operations/value_dependencies.h"
#include "host_operations/value_format.h"
#include "host_operations/item_search.h"

namespace host_operations {
namespace {

using saved_names = std::function<std::vector<std::string>(const transfer_report& report)>;

// The device's health from the replies so far, with command 48's diagnostics when they say there
// are more; a failure of the host while it asks for them stays the diagnostics'.
device_health health_with_diagnostics(online_run& run) {
    try {
        return check_device_health(run.view, run.control);
    } catch (const platform::hresult_error& failure) {
        device_health health = health_of(run.session.methods().exchanges);
        health.diagnostics.emplace().failure = "reading them failed: " + error_text(failure);
        return health;
    }
}

// The connection ended and what it leaves in the report: the device kept, the exchanges, the
// values now in force and the HART-IP session. Returns the host calls the operation made.
std::uint64_t end_connection(online_run& run, transfer_report& report, refhost::data_set after) {
    report.health = report.stopped || report.module_failure ? health_of(run.session.methods().exchanges) : health_with_diagnostics(run);
    const std::uint64_t calls_made = run.disconnect(report.save_failures);
    report.device_saved = run.device_saved;
    report.exchanges = std::move(run.session.methods().exchanges);
    report.after = std::move(after);
    report.network = run.connected.network();
    if (run.fault && !report.module_failure) report.unfired_fault_calls = calls_made;
    return calls_made;
}

// The end of an upload or a download: the connection ended, a command the device left unanswered
// at any step (a post-read action's too) made a failure, since the values are then not the
// device's, and the data set file saved with `saved` only when the transfer completed.
void end_transfer(online_run& run, transfer_report& report, refhost::data_set after, const saved_names& saved) {
    end_connection(run, report, std::move(after));
    if (report.completed())
        if (const std::optional<std::string> silent = unanswered_exchange(run.view, report.exchanges))
            report.failure = "the " + run.operation + " stopped: " + *silent;
    if (!run.files.dataset) return;
    if (report.completed() && run.save(saved(report), report.after, "the " + run.operation + "'s values were not saved: ", report.save_failures))
        report.saved = run.options.dataset;
    else
        report.left_as_it_was = run.options.dataset;
}

// What stopped reads or writes means for the report: "the upload was stopped after 2 of 5 read
// requests", else "the upload stopped: " and why.
void note_stop(transfer_report& report, const std::string& what, const std::string& failure, bool stopped) {
    report.stopped = stopped;
    report.failure = stopped ? what + " was " + failure : what + " stopped: " + failure;
}

// A stop asked for before the transfer sent anything.
bool stopped_before_start(online_run& run, transfer_report& report) {
    if (!run.control.stopping()) return false;
    report.stopped = true;
    report.failure = "the " + run.operation + " was stopped before anything was sent";
    return true;
}

// The polling address of the last command 0 the device answered: the address the link polled.
std::optional<int> polled_address(const std::vector<refhost::exchange_record>& exchanges) {
    for (auto exchange = exchanges.rbegin(); exchange != exchanges.rend(); ++exchange) {
        if (exchange->command != 0 || !exchange->reply) continue;
        const hart::read_frame request = hart::read(exchange->request);
        if (request.address_read && !request.content.to.is_long) return request.content.to.polling_address();
    }
    return std::nullopt;
}

// The download's data set compared with the device: nothing to compare for a data set without a
// recorded identity; else the device identified with command 0 (a host request, before any
// command of the framing methods) and the download refused, naming both, when it is another
// device and `to_other_device` does not say that is meant. The refusal's text, else nothing.
std::optional<std::string> refused_identity(online_run& run, transfer_report& report, bool to_other_device) {
    identity_check& check = report.identity.emplace();
    check.data_set_file = run.options.dataset.value_or("the data set");
    try {
        check.recorded = run.file_values ? recorded_identity(*run.file_values, check.data_set_file) : std::nullopt;
    } catch (const usage_error& malformed) {
        return "the download stopped: " + std::string(malformed.what());
    }
    if (!check.recorded) return std::nullopt;
    refhost::data_set replied;
    const refhost::command_outcome outcome =
        run.session.exchange_command(0, host_request_sender, [&](const std::string& name, platform::variant value) { replied.set(name, std::move(value)); });
    check.device = identity_in_values(replied);
    if (!check.device) {
        const auto& exchanges = run.session.methods().exchanges;
        const std::string why = outcome.response_code ? "response " + std::to_string(*outcome.response_code)
                                : exchanges.empty()   ? std::string("no device connected")
                                                      : outcome_of(exchanges.back()).problem;
        return "the download stopped: identifying the device with command 0 failed: " + why + "; nothing was written to the device";
    }
    if (*check.device == *check.recorded) return std::nullopt;
    if (to_other_device) {
        check.other_device_meant = true;
        return std::nullopt;
    }
    return "the download was refused: " + check.data_set_file + " was uploaded from the device of " + identity_text(*check.recorded) +
           ", but the device connected is of " + identity_text(*check.device) +
           "; nothing was written to the device (give --to-other-device to download it into this device)";
}

constexpr const char* init_method = init_download_method;
constexpr const char* post_method = post_download_method;

// The listed variables a download writes, and those it leaves out with the reason (in list order,
// once the write plan has named those no request carries).
struct download_choice {
    std::vector<std::string> wanted;
    std::vector<std::pair<std::string, std::string>> left_out;
};

download_choice choose_written(presenter& view, const std::vector<std::string>& listed) {
    download_choice choice;
    for (const std::string& name : listed) {
        if (std::find(choice.wanted.begin(), choice.wanted.end(), name) != choice.wanted.end()) continue;
        const computed_variable& variable = view.variable(name);
        if (!view.valid(variable))
            choice.left_out.push_back({name, "not valid in the data set"});
        else if (!view.writable(variable))
            choice.left_out.push_back({name, "read-only"});
        else
            choice.wanted.push_back(name);
    }
    return choice;
}

std::vector<skipped_variable> skipped_in_list_order(const std::vector<std::string>& listed, const download_choice& choice,
                                                    const std::vector<std::string>& not_carried) {
    std::vector<skipped_variable> skipped;
    for (const std::string& name : listed) {
        auto left = std::find_if(choice.left_out.begin(), choice.left_out.end(), [&](const auto& entry) { return entry.first == name; });
        if (left != choice.left_out.end())
            skipped.push_back({name, left->second});
        else if (std::find(not_carried.begin(), not_carried.end(), name) != not_carried.end())
            skipped.push_back({name, "no write command carries it"});
    }
    return skipped;
}

// Whether the device holds what was sent. The wire pads texts with blanks to their length, so
// trailing blanks tell nothing.
// Puts the data set's values of `names` back in force. The framing methods' commands decode their
// replies into the values (command 15 carries damping, range values and units), which would
// otherwise replace the very values the download is to write.
void keep_data_set_values(refhost::session& session, const std::vector<std::string>& names, const refhost::data_set& data_set) {
    for (const std::string& name : names) session.put_back_value(name, data_set.find(name));
}

// Whether the device holds what was sent: texts compared without the blanks that pad them to
// their field.
bool holds_sent_value(const platform::variant* sent, const platform::variant* held) {
    if (!sent || !held) return sent == held;
    if (sent->type() == VT_BSTR && held->type() == VT_BSTR) {
        auto trimmed = [](olestring_view text) {
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            return text;
        };
        return trimmed(platform::bstr_view(sent->get().bstrVal)) == trimmed(platform::bstr_view(held->get().bstrVal));
    }
    return variant_json(sent->get()) == variant_json(held->get());
}

// The device's lock after __XDL__post_download, from the write protection its command 15 read and
// the lock code its command 145 wrote.
std::optional<std::string> lock_after(const refhost::session& session, const std::vector<refhost::exchange_record>& exchanges) {
    const platform::variant* protect = session.value("write_protect");
    const std::optional<double> locked = protect ? platform::numeric_value(protect->get()) : std::nullopt;
    if (!locked) return std::nullopt;
    if (*locked == 0) return "device unlocked after the download";
    const bool code_written = std::any_of(exchanges.begin(), exchanges.end(), [](const refhost::exchange_record& exchange) {
        if (exchange.method != post_method || exchange.command != 145) return false;
        const reply_outcome outcome = outcome_of(exchange);
        return outcome.response_code && *outcome.response_code == 0;
    });
    const platform::variant* code = session.value("security_locking");
    if (!code_written || !code) return "device locked after the download";
    return "device locked with code " + variant_text(code->get()) + " after the download";
}

constexpr const char* lock_code_variable = "security_locking";
constexpr const char* data_set_lock_code = data_set_lock_code_variable;
constexpr const char* index_variable = "variable_array_index";
// The lock code's device parameter number, by which command 145 writes it.
constexpr LONG lock_code_parameter = 153;

// Why the request of `command` (its index put in force while it is computed) cannot carry the
// values `values` give; nothing when it can. The index variable keeps its value.
std::optional<std::string> request_problem(refhost::session& session, SHORT command, const std::string& index_name, std::optional<LONG> index,
                                           const hart::command_data::value_lookup& values) {
    if (!index) return session.request_problem(command, values);
    const platform::variant* held = session.value(index_name);
    const std::optional<platform::variant> kept = held ? std::optional(*held) : std::nullopt;
    session.set_value(index_name, platform::variant::from_i4(*index));
    std::optional<std::string> problem = session.request_problem(command, values);
    session.put_back_value(index_name, kept ? &*kept : nullptr);
    return problem;
}

}  // namespace

// The values the host's writes carry, and the data set's lock code, which the framing methods write
// with command 145 when they unlock or lock the device. A value the device may refuse (beyond its
// limits) is the device's to refuse; this catches what no request can carry (a text too long or
// with characters the field cannot hold, no value, a number beyond the field's bytes).
void check_values_to_send(presenter& view) {
    device_host& host = view.host();
    refhost::session& session = host.session();
    const download_choice choice = choose_written(view, menu_variables(host, "download_variables"));
    const write_plan plan = plan_writes(view, choice.wanted);
    const command_names names(view);
    auto refuse = [](const std::string& problem, const std::string& where) {
        throw usage_error("cannot download: " + problem + " (" + where + "); nothing was sent to the device");
    };
    const auto in_force = [&](std::string_view name) { return session.value(name); };
    for (const hart::device_request& request : plan.requests)
        if (const std::optional<std::string> problem = request_problem(session, request.command, request.index_variable, request.index, in_force))
            refuse(*problem, names.named(request.command));
    const platform::variant* code = session.value(data_set_lock_code);
    // The framing methods read the code as a 16-bit integer before they send it.
    const std::optional<double> number = code && code->type() != VT_EMPTY ? platform::numeric_value(code->get()) : std::optional<double>(0);
    if (!number || *number != std::floor(*number) || *number < -32768 || *number > 32767)
        refuse(std::string(data_set_lock_code) + " " + (code ? variant_text(code->get()) : std::string()) +
                   " is no 16-bit whole number, as the framing methods read it to compare it with the release code",
               init_method);
    const auto lock_code_sent = [&](std::string_view name) { return name == lock_code_variable ? code : session.value(name); };
    if (const std::optional<std::string> problem = request_problem(session, 145, index_variable, lock_code_parameter, lock_code_sent))
        refuse(std::string(data_set_lock_code) + " is sent as " + lock_code_variable + ": " + *problem, names.named(145));
}


transfer_report upload(online_run& run) {
    device_host& host = *run.host;
    refhost::session& session = run.session;
    transfer_report report;
    report.before = session.values();
    try {
        if (!stopped_before_start(run, report)) {
            const init_outcome init = run_init_method(run.view, "__XDL__init_upload", "upload");
            if (init.failure) {
                report.failure = init.failure;
            } else {
                const std::vector<std::string> wanted = menu_variables(host, "upload_variables");
                report.reads = read_from_device(run.view, wanted, false, [&](const std::string& name) {
                    platform::com_ptr<refhost::DDVariable> variable = host.compute_variable(name).attrs;
                    host.run_actions(variable->post_read_actions->get(), name);
                }, run.control);
                if (const std::optional<int> polled = polled_address(session.methods().exchanges);
                    polled && std::find(wanted.begin(), wanted.end(), "polling_address") != wanted.end()) {
                    session.set_value("polling_address", platform::variant::from_i2(static_cast<SHORT>(*polled)));
                    std::erase(report.reads.not_carried, "polling_address");
                    report.reads.read.push_back("polling_address");
                }
                if (report.reads.failure)
                    note_stop(report, "the upload", *report.reads.failure, report.reads.stopped);
                else
                    host.execute_method("__XDL__post_upload");
            }
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    // The file records the device it came from, so that a download can tell another device.
    refhost::data_set after = session.values();
    if (report.completed())
        if (const std::optional<device_identity> identity = identity_in_values(after)) after.set(identity_key, identity_value(*identity));
    // Every variable read goes into the file, also one that held the device's value before.
    end_transfer(run, report, std::move(after), [](const transfer_report& done) {
        std::vector<std::string> written = changed_names(done.before, done.after);
        for (const std::string& name : done.reads.read)
            if (std::find(written.begin(), written.end(), name) == written.end()) written.push_back(name);
        return written;
    });
    return report;
}

transfer_report download(online_run& run, bool to_other_device) {
    device_host& host = *run.host;
    presenter& view = run.view;
    refhost::session& session = run.session;
    transfer_report report;
    report.before = session.values();
    report.writes.emplace();
    bool lock_to_restore = false;  // __XDL__init_download ran on a device of this type
    std::vector<std::string> listed;
    try {
        if (stopped_before_start(run, report)) {
        } else if (std::optional<std::string> refused = refused_identity(run, report, to_other_device)) {
            report.failure = std::move(refused);
        } else {
            const init_outcome init = run_init_method(view, init_method, "download");
            lock_to_restore = init.reason != abort_wrong_device;
            if (init.failure) {
                report.failure = init.failure;
            } else {
                listed = menu_variables(host, "download_variables");
                keep_data_set_values(session, listed, report.before);
                const download_choice choice = choose_written(view, listed);
                const write_plan plan = plan_writes(view, choice.wanted);
                report.skipped = skipped_in_list_order(listed, choice, plan.not_carried);
                *report.writes = write_to_device(view, plan, run.control);
                if (report.writes->failure) note_stop(report, "the download", *report.writes->failure, report.writes->stopped);
            }
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    // Also after a stop or a refused write: the device unlocked for the download is locked again.
    if (lock_to_restore) {
        try {
            host.execute_method(post_method);
            keep_data_set_values(session, listed, report.before);
            // Without a reply to its commands the lock is not known.
            const std::optional<std::string> unanswered = unanswered_command(view, session.methods().exchanges, post_method);
            if (!unanswered)
                report.lock = lock_after(session, session.methods().exchanges);
            else if (report.completed())
                report.failure = "the download stopped: " + std::string(post_method) + " got no usable reply to " + *unanswered;
        } catch (const host_failure& failure) {
            if (!report.module_failure) report.module_failure.emplace(failure);
        }
    }
    if (lock_to_restore) report.lock_changed = lock_left_changed(session, report.before, session.methods().exchanges);
    // What the methods left is what the file takes; the read-back only compares.
    const refhost::data_set after_methods = session.values();
    if (report.completed()) {
        try {
            refhost::data_set held;
            report.reads = read_from_device(view, report.writes->written, false, {}, run.control,
                                            [&](const std::string& name, platform::variant value) { held.set(name, std::move(value)); });
            if (report.reads.failure) note_stop(report, "the download's read-back", *report.reads.failure, report.reads.stopped);
            session.set_values(after_methods);
            for (const std::string& name : report.reads.read) {
                const platform::variant* sent = after_methods.find(name);
                const platform::variant* now = held.find(name);
                if (holds_sent_value(sent, now)) continue;
                const computed_variable& variable = view.variable(name);
                report.differences.push_back({name, sent ? view.format_value(variable, sent->get()) : "(no value)",
                                              now ? view.format_value(variable, now->get()) : "(no value)"});
            }
        } catch (const host_failure& failure) {
            report.module_failure.emplace(failure);
        }
    }
    end_transfer(run, report, after_methods, [](const transfer_report& done) { return changed_names(done.before, done.after); });
    return report;
}

void check_readable(device_host& host, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (!host.is_registered(name, host::code_of(host::item_kind::variable))) throw usage_error(unknown_name_text(host, name, host::code_of(host::item_kind::variable), "variable"));
}

namespace {

// A run that only reads: `reads` made unless a stop came first, what stopped them reported, the
// connection ended; nothing is saved.
transfer_report reads_only(online_run& run, const std::function<device_read()>& reads) {
    refhost::session& session = run.session;
    transfer_report report;
    report.before = session.values();
    try {
        if (!stopped_before_start(run, report)) {
            report.reads = reads();
            if (report.reads.stopped)
                note_stop(report, "the read", *report.reads.failure, true);
            else
                report.failure = report.reads.failure;
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    end_connection(run, report, session.values());
    return report;
}

}  // namespace

transfer_report read_values(online_run& run, const std::vector<std::string>& names) {
    // What the values are shown with (their units, the enumeration their texts come from) is read
    // from the device too, so that a value is not shown in a unit the device does not use.
    const auto wanted_now = [&] {
        std::vector<std::string> all;
        for (const std::string& name : names)
            for (std::string& behind : values_behind(run.view, name, behind::checks_of_a_write))
                if (std::find(all.begin(), all.end(), behind) == all.end()) all.push_back(std::move(behind));
        return all;
    };
    return reads_only(run, [&] { return read_with_values_behind(run.view, wanted_now(), wanted_now, run.control); });
}

transfer_report read_menu_values(online_run& run, const std::string& menu) {
    // A menu's entries and what they show may follow the values read.
    const auto shown_now = [&] {
        std::vector<std::string> names;
        for (const std::string& shown : variables_in_tree(build_menu_tree(run.view, menu)))
            for (std::string& name : values_behind(run.view, shown))
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        return names;
    };
    return reads_only(run, [&] { return read_with_values_behind(run.view, shown_now(), shown_now, run.control); });
}

void check_write_target(presenter& view, const std::string& name) {
    if (name == online_mode_variable) throw usage_error(std::string("cannot write ") + online_mode_variable + ": it is the host's, not the device's");
    if (!view.host().is_registered(name, host::code_of(host::item_kind::variable)))
        throw usage_error(unknown_name_text(view.host(), name, host::code_of(host::item_kind::variable), "variable"));
    if (const std::optional<std::string> locked = locked_variable_text(view, name)) throw usage_error("cannot write " + name + ": " + *locked);
    if (!view.writable(view.variable(name))) throw usage_error("cannot write " + name + ": it is read-only");
    if (!plan_writes(view, {name}).not_carried.empty()) throw usage_error("cannot write " + name + ": no write command of the device carries it");
}

namespace {

// The typed value checked as set checks it, for the values in force; the handling was checked before
// the device was read (check_write_target), and its write protection is the device's to refuse.
converted_value checked_write_value(presenter& view, const std::string& name, const std::string& typed) {
    const computed_variable& variable = view.variable(name);
    edit_context context{name, view.lang(), [&](const VARIANT& value) { return view.format_value(variable, value); }, view.unit_text(name), "write", false,
                         [&] { return validity_operands(view, name); }};
    return checked_edit_value(variable, context, typed);
}

}  // namespace

write_result write_value(online_run& run, const std::string& name, const std::string& typed) {
    refhost::session& session = run.session;
    presenter& view = run.view;
    write_result result;
    transfer_report& report = result.report;
    report.before = session.values();
    report.read_first = true;
    try {
        if (!stopped_before_start(run, report)) {
            // What the check depends on and what the request carries may follow the values read.
            const auto wanted_now = [&] {
                std::vector<std::string> names = values_behind(view, name, behind::checks_of_a_write);
                for (std::string& companion : plan_writes(view, {name}).companions())
                    if (std::find(names.begin(), names.end(), companion) == names.end()) names.push_back(std::move(companion));
                return names;
            };
            report.reads = read_with_values_behind(view, wanted_now(), wanted_now, run.control);
            if (report.reads.failure) {
                note_stop(report, "the write", *report.reads.failure, report.reads.stopped);
            } else {
                const write_plan plan = plan_writes(view, {name});
                report.sent_unchanged = plan.companions();
                converted_value value;
                try {
                    value = checked_write_value(view, name, typed);
                } catch (const usage_error&) {
                    end_connection(run, report, session.values());
                    throw;
                }
                result.edit = apply_edit(*run.host, view, name, std::move(value), [&] {
                    report.writes = write_to_device(view, plan, run.control);
                    if (report.writes->failure) note_stop(report, "the write", *report.writes->failure, report.writes->stopped);
                });
            }
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    end_connection(run, report, session.values());
    if (!report.writes) report.writes.emplace();
    return result;
}

std::optional<std::string> consequence_of_write(const std::string& name, const edit_outcome& written) {
    if (name != "polling_address") return std::nullopt;
    const std::optional<double> address = platform::numeric_value(written.value.get());
    if (!address || *address == 0) return std::nullopt;
    const std::string number = variant_text(written.value.get());
    return "the device has left point-to-point mode (polling address " + number +
           ", its loop current fixed); later runs reach it with --polling-address " + number;
}

}  // namespace host_operations

// qrv410 download: a data set written into the device as a host downloads it. Online for the run
// only, __XDL__init_download, the variables of download_variables that are valid, writable and
// carried by a write request written with the fewest write requests, __XDL__post_download (also
// when the writes stopped, so that a device unlocked for the download is locked again), the written
// values read back, and the data set file saved with what the methods changed only when all of it
// completed.
#include <algorithm>
#include <cmath>

#include "platform/bstr.h"
#include "refhost/command_exchange.h"
#include "refhost/data_set.h"
#include "tools/qrv410/commands.h"
#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/exchange_text.h"
#include "tools/qrv410/transfer_framing.h"
#include "tools/qrv410/transfer_report.h"
#include "tools/qrv410/transfer_run.h"
#include "tools/qrv410/value_changes.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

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

// Refuses (usage_error) a download that would stop on a value the device cannot be sent, before
// any command goes out: the values the host's writes carry, and the data set's lock code, which
// the framing methods write with command 145 when they unlock or lock the device. A value the
// device may refuse (beyond its limits) is the device's to refuse; this catches what no request
// can carry (a text too long or with characters the field cannot hold, no value, a number beyond
// the field's bytes).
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

}  // namespace

void declare_download(CLI::App& command, invocation& arguments) {
    declare_transfer_options(command, arguments, "download", "the methods', the writes' and the read-back's calls",
                             "Runs online (__XDL__OnlineMode 1 for this run only, never saved) against the simulated device:\n"
                             "__XDL__abort_process := 0, __XDL__init_download, the variables of download_variables that are\n"
                             "valid, writable and carried by a write command written with the fewest write commands (the others\n"
                             "listed as skipped), __XDL__post_download (also after a refused write, so that a device unlocked for\n"
                             "the download is locked again; not for a device of another type, which gets no write), and the\n"
                             "written values read back. A download of a freshly uploaded data set locks an unlocked device with\n"
                             "code 0: set XDLsingleStorage__security_locking_OFFLINE first (583 leaves it unlocked). With\n"
                             "--dataset FILE what the methods changed is saved into FILE only when the download completed; a\n"
                             "failure half-way leaves FILE as it was and names the variable and command (exit 1).\n\n");
}

void run_download(const invocation& arguments, std::ostream& out) {
    transfer_run run(arguments, "download", check_values_to_send);
    device_host& host = *run.host;
    presenter& view = run.view;
    refhost::session& session = run.session;
    transfer_report report;
    report.before = session.values();
    report.writes.emplace();
    bool lock_to_restore = false;  // __XDL__init_download ran on a device of this type
    std::vector<std::string> listed;
    try {
        const init_outcome init = run_init_method(view, init_method, "download");
        lock_to_restore = init.reason != abort_wrong_device;
        if (init.failure) {
            report.failure = init.failure;
        } else {
            listed = menu_variables(host, "download_variables");
            keep_data_set_values(session, listed, report.before);
            view.forget();
            const download_choice choice = choose_written(view, listed);
            const write_plan plan = plan_writes(view, choice.wanted);
            report.skipped = skipped_in_list_order(listed, choice, plan.not_carried);
            *report.writes = write_to_device(view, plan, run.progress);
            if (report.writes->failure) report.failure = "the download stopped: " + *report.writes->failure;
        }
    } catch (const host_failure& failure) {
        report.module_failure.emplace(failure);
    }
    if (lock_to_restore) {
        try {
            host.execute_method(post_method);
            keep_data_set_values(session, listed, report.before);
            view.forget();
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
            report.reads = read_from_device(view, report.writes->written, false, {}, run.progress,
                                            [&](const std::string& name, platform::variant value) { held.set(name, std::move(value)); });
            if (report.reads.failure) report.failure = "the download's read-back stopped: " + *report.reads.failure;
            session.set_values(after_methods);
            view.forget();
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
    run.finish(report, after_methods, [](const transfer_report& done) { return changed_names(done.before, done.after); }, "Download", out);
}

}  // namespace qrv410

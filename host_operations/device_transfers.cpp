// Host reads and writes with the device: the command choice, the exchanges and what they bring.
#include "host_operations/device_transfers.h"

#include <algorithm>
#include <string_view>

#include "platform/hresult_error.h"
#include "hart/request_plan.h"
#include "host_operations/errors.h"
#include "host_operations/exchange_text.h"
#include "host_operations/lock_guidance.h"
#include "host_operations/text_table.h"

namespace host_operations {
namespace {

// How far a stopped transfer came: "stopped after 2 of 5 read requests".
std::string stopped_text(std::size_t sent, std::size_t planned, const char* kind) {
    // The plural follows the planned number, not the sent one: "0 of 1 read request", but "1 of 5
    // read requests".
    return "stopped after " + std::to_string(sent) + " of " + std::to_string(planned) + " " + kind + (planned == 1 ? " request" : " requests");
}

// Names the index variable with its value, for failures and warnings; progress_text gives the bare
// index and the carried variables instead.
std::string request_text(const command_names& names, const hart::device_request& request) {
    std::string text = names.named(request.command);
    if (request.index) text += " (" + request.index_variable + " " + std::to_string(*request.index) + ")";
    return text;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A request as progress tells it, by what it carries: "command 13 read_tag_descriptor_date (tag,
// descriptor, date)", "command 144 read_device_parameter 35 (direction_output)".
std::string progress_text(const command_names& names, const hart::device_request& request) {
    std::string text = names.named(request.command);
    if (request.index) text += " " + std::to_string(*request.index);
    if (!request.carries.empty()) text += " (" + joined(request.carries) + ")";
    return text;
}

// What one request brought and, when it stopped the transfer, why.
struct request_result {
    refhost::command_outcome outcome;
    std::optional<std::string> failure;
};

// Sends one request (its index put into the values in force first) and names in a failure the
// variable it is about: the first wanted one the request carries. `doing` is "reading" or "writing".
// The request is told to `control` as the step-th of `total` in the phase `doing` before it goes
// out, and again before each send again.
request_result send_request(refhost::session& session, const command_names& names, const hart::device_request& request,
                            const std::vector<std::string>& wanted, const char* doing, const refhost::value_store& store,
                            const operation_control& control, std::size_t step_number, std::size_t total) {
    if (request.index) session.set_value(request.index_variable, platform::variant::from_i2(static_cast<SHORT>(*request.index)));
    progress_step step{doing, step_number, total, progress_text(names, request)};
    control.tell(step);
    // The notice changes and tells the same step again, so the step number and text stay while
    // attempt and reason are replaced. It captures step by reference and is only for use during
    // the exchange below.
    const hart::resend_notice resending = [&](int attempt, const std::string& why) {
        step.attempt = attempt;
        step.resent_because = why;
        control.tell(step);
    };
    // Remembered so that a record added by this request can be told from older ones. If the log
    // hasn't grown, its last record belongs to an earlier request and must not explain this
    // failure.
    const std::size_t logged = session.methods().exchanges.size();
    request_result result{session.exchange_command(request.command, host_request_sender, store, resending), std::nullopt};
    // Searches in the order of wanted, not of the request: with wanted b, a and a request carrying
    // a, b, the failure names b. A request that carries nothing wanted is named by its first
    // variable, or "?" when it carries none.
    auto named = std::find_if(wanted.begin(), wanted.end(), [&](const std::string& name) { return contains(request.carries, name); });
    const std::string variable = named == wanted.end() ? (request.carries.empty() ? std::string("?") : request.carries.front()) : *named;
    const std::string what = std::string(doing) + " " + variable + " with " + request_text(names, request) + " failed: ";
    // No response code means that no usable reply came. The reason is taken from the last logged
    // exchange, or is that nothing was sent.
    if (!result.outcome.response_code) {
        const auto& exchanges = session.methods().exchanges;
        const std::string why = exchanges.size() > logged ? outcome_of(exchanges.back()).problem : std::string("the request could not be sent");
        result.failure = what + (why.empty() ? std::string("no usable reply") : why);
        // The host does not send a write again after a lost reply (see exchange_command).
        if (std::string_view(doing) == "writing" && exchanges.size() > logged && !why.starts_with("communication error"))
            *result.failure += "; whether the device took the write is unknown (not sent again)";
    } else if (result.outcome.stored.empty()) {
        // A reply with a response code that stored nothing counts as a refusal. A nonzero code
        // with stored variables is no failure here; write_to_device turns it into a warning.
        const int code = *result.outcome.response_code;
        const std::string text = names.response_text(request.command, code);
        result.failure = what + "the device refused it with response " + std::to_string(code) + (text.empty() ? std::string() : ": " + text);
        if (is_lock_refusal(code)) *result.failure += "; " + lock_release_text();
    }
    return result;
}

// The chosen requests in the order of the first wanted variable each carries.
std::vector<std::size_t> in_wanted_order(const std::vector<hart::device_request>& candidates, std::vector<std::size_t> chosen,
                                         const std::vector<std::string>& wanted) {
    // A request that carries none of the wanted variables gets wanted.size(), which is past every
    // real position and sorts it last.
    auto first_wanted = [&](std::size_t candidate) {
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (contains(candidates[candidate].carries, wanted[i])) return i;
        return wanted.size();
    };
    // Stable, so requests with the same position keep the plan's order. With wanted tag, date, a
    // request carrying only date goes after one carrying tag, whatever their order among the
    // candidates.
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) { return first_wanted(a) < first_wanted(b); });
    return chosen;
}

}  // namespace

// Plans the fewest steps it needs through plan_requests, then sends them one by one until done,
// stopped or failed. A stop or a failed request is returned in the result together with what was
// read before it; only an hresult_error is thrown on, as a host_failure.
device_read read_from_device(presenter& view, const std::vector<std::string>& wanted, bool identify_first, const after_read& each,
                             const operation_control& control, const refhost::value_store& store) {
    refhost::session& session = view.host().session();
    // Without a store from the caller, what the device answers goes into the session's values in
    // force.
    const refhost::value_store into = store ? store : [&](const std::string& name, platform::variant value) { session.set_value(name, std::move(value)); };
    device_read result;
    try {
        const std::vector<hart::device_request> candidates = session.read_requests();
        const hart::request_plan plan = hart::plan_requests(candidates, wanted);
        result.not_carried = plan.not_carried;
        std::vector<std::size_t> order = plan.chosen;
        if (identify_first) {
            auto identify = std::find_if(candidates.begin(), candidates.end(), [](const hart::device_request& r) { return r.command == 0 && !r.index; });
            if (identify != candidates.end()) {
                const std::size_t at = static_cast<std::size_t>(identify - candidates.begin());
                // Command 0 is taken out of its planned place before it goes to the front, so it
                // is sent once: order 3, 0, 5 becomes 0, 3, 5, and 3, 5 also becomes 0, 3, 5
                // though the plan didn't ask for it.
                std::erase(order, at);
                order.insert(order.begin(), at);
            }
        }
        const command_names names(view);
        for (std::size_t step = 0; step < order.size(); ++step) {
            const hart::device_request& request = candidates[order[step]];
            // Asked between requests, so an exchange under way is completed. At this point step
            // equals the number already sent: a stop before the third of five gives "stopped after
            // 2 of 5 read requests".
            if (control.stopping()) {
                result.failure = stopped_text(step, order.size(), "read");
                result.stopped = true;
                return result;
            }
            const request_result sent = send_request(session, names, request, wanted, "reading", into, control, step + 1, order.size());
            // Counted before the failure check, so the request that failed is included.
            ++result.requests;
            if (sent.failure) {
                result.failure = sent.failure;
                return result;
            }
            for (const std::string& name : wanted) {
                // A variable counts as read only when this request carries it and its value was
                // really stored. One that several requests carry is listed, and told to each, only
                // the first time.
                if (!contains(request.carries, name) || contains(result.read, name) || !contains(sent.outcome.stored, name)) continue;
                result.read.push_back(name);
                if (each) each(name);
            }
        }
        // A stop asked for during the last request still stops the operation.
        if (control.stopping()) {
            result.failure = stopped_text(order.size(), order.size(), "read");
            result.stopped = true;
        }
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "reading from the device failed: " + error_text(failure));
    }
    return result;
}

// Lists the variables that get written along although nobody asked for them, each once. With only
// tag wanted and a command that carries tag, descriptor and date, the result is descriptor and
// date.
std::vector<std::string> write_plan::companions() const {
    std::vector<std::string> names;
    for (const hart::device_request& request : requests)
        for (const std::string& name : request.carries)
            if (!contains(wanted, name) && !contains(names, name)) names.push_back(name);
    return names;
}

write_plan plan_writes(presenter& view, const std::vector<std::string>& wanted) {
    try {
        // Not const, because the chosen requests are moved out of it below. in_wanted_order reads
        // the candidates and returns its indices before the first move.
        std::vector<hart::device_request> candidates = view.host().session().write_requests();
        const hart::request_plan plan = hart::plan_requests(candidates, wanted);
        write_plan result{wanted, {}, plan.not_carried};
        for (std::size_t chosen : in_wanted_order(candidates, plan.chosen, wanted)) result.requests.push_back(std::move(candidates[chosen]));
        return result;
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "writing to the device failed: " + error_text(failure));
    }
}

// Sends the planned requests in order and ends at the first stop or failure, with the writes done
// so far kept in the result. Nothing already written is undone.
device_write write_to_device(presenter& view, const write_plan& plan, const operation_control& control) {
    refhost::session& session = view.host().session();
    const std::vector<std::string>& wanted = plan.wanted;
    device_write result;
    result.not_carried = plan.not_carried;
    // The index variable's value before the writes, put back after them.
    std::optional<std::optional<platform::variant>> index_before;
    std::string index_variable;
    try {
        const command_names names(view);
        // The device's echo of a write is not taken: the values in force keep what was sent.
        const refhost::value_store discard = [](const std::string&, platform::variant) {};
        for (std::size_t step = 0; step < plan.requests.size(); ++step) {
            const hart::device_request& request = plan.requests[step];
            // Saved once, before send_request overwrites the variable with the first index. The
            // outer optional tells whether anything was saved, the inner one whether the variable
            // had a value at all.
            if (request.index && !index_before) {
                index_variable = request.index_variable;
                const platform::variant* held = session.value(index_variable);
                index_before = held ? std::optional(*held) : std::nullopt;
            }
            if (control.stopping()) {
                result.failure = stopped_text(step, plan.requests.size(), "write");
                result.stopped = true;
                // Leaves the loop instead of returning, so that the index variable is still put
                // back below; the failure case does the same.
                break;
            }
            const request_result sent = send_request(session, names, request, wanted, "writing", discard, control, step + 1, plan.requests.size());
            ++result.requests;
            if (sent.failure) {
                result.failure = sent.failure;
                // True when the device answered and declined, false when no usable reply came and
                // the write's effect may be unknown.
                result.refused = sent.outcome.response_code.has_value();
                break;
            }
            for (const std::string& name : wanted)
                if (contains(request.carries, name) && !contains(result.written, name)) result.written.push_back(name);
            // The response code is present here, because send_request reports a missing one as a
            // failure. A nonzero code at this point belongs to a write that went through, so it is
            // kept as a warning and the loop goes on.
            if (const int code = *sent.outcome.response_code; code != 0) {
                const std::string text = names.response_text(request.command, code);
                result.warnings.push_back(request_text(names, request) + ": response " + std::to_string(code) + (text.empty() ? "" : ": " + text));
            }
        }
        // Catches a stop asked for during the last request, without replacing the message of a
        // failure or an earlier stop.
        if (!result.failure && control.stopping()) {
            result.failure = stopped_text(plan.requests.size(), plan.requests.size(), "write");
            result.stopped = true;
        }
        // Skipped when no request had an index. A null pointer stands for a variable that had no
        // value before the writes.
        if (index_before) session.put_back_value(index_variable, *index_before ? &**index_before : nullptr);
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "writing to the device failed: " + error_text(failure));
    }
    return result;
}

// Judges only the method's last exchange, so an earlier lost reply that was followed by an
// answered one doesn't count. Gives nothing when the method sent no command.
std::optional<std::string> unanswered_command(presenter& view, const std::vector<refhost::exchange_record>& exchanges, const std::string& method) {
    auto last = std::find_if(exchanges.rbegin(), exchanges.rend(), [&](const refhost::exchange_record& e) { return e.method == method; });
    if (last == exchanges.rend()) return std::nullopt;
    const reply_outcome outcome = outcome_of(*last);
    // Response code 32 is treated like no answer and reported as "busy" when the outcome names no
    // other problem; any other code means that the command was answered.
    if (outcome.response_code && *outcome.response_code != 32) return std::nullopt;
    return command_names(view).named(last->command) + ": " + (outcome.problem.empty() ? std::string("busy") : outcome.problem);
}

// Reports the first command in the log that never got a usable reply, whoever sent it.
std::optional<std::string> unanswered_exchange(presenter& view, const std::vector<refhost::exchange_record>& exchanges) {
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        // The sends of one command are consecutive records with rising attempt numbers; the last
        // one tells whether the command was answered.
        const bool sent_again = i + 1 < exchanges.size() && exchanges[i + 1].attempt > exchanges[i].attempt &&
                                exchanges[i + 1].command == exchanges[i].command && exchanges[i + 1].method == exchanges[i].method;
        // With attempts 1, 2 and 3 of one command, the first two records are passed over and only
        // the third is judged, so a command answered after a resend isn't reported.
        if (sent_again) continue;
        const reply_outcome outcome = outcome_of(exchanges[i]);
        // Any response code counts as an answer here, also a refusal or 32, unlike in
        // unanswered_command.
        if (outcome.response_code) continue;
        std::string text = command_names(view).named(exchanges[i].command);
        if (!exchanges[i].method.empty()) text += " (sent by " + exchanges[i].method + ")";
        return text + " got no usable reply: " + (outcome.problem.empty() ? std::string("no reply") : outcome.problem);
    }
    return std::nullopt;
}

}  // namespace host_operations

// The transfer lists and the init methods' outcome.
#include "host_operations/transfer_framing.h"

#include <cmath>

#include "device/codes.h"
#include "host_operations/device_transfers.h"
#include "host_operations/exchange_text.h"
#include "host_operations/lock_guidance.h"
#include "host_operations/value_format.h"

namespace host_operations {

// Lists the variables a menu refers to, runs the method that opens a transfer, and works out
// whether a download left the device's lock changed. The init method reports through the session:
// an abort variable holds its reason, and the recorded exchanges show commands that got no usable
// reply. The lock functions read the same kind of record once the download's methods have run, and
// turn the result into JSON or text.
std::vector<std::string> menu_variables(device_host& host, const std::string& menu) {
    std::vector<std::string> names;
    platform::com_ptr<refhost::DDMenu> computed = host.compute<host::item_kind::menu>(menu);
    if (const refhost::DDMenuItemList* items = computed->items->get())
        for (const auto& item : items->entries) {
            const refhost::DDItemRef* ref = item ? item->item_ref->get() : nullptr;
            if (ref && *ref->kind == host::code_of(host::item_kind::variable)) names.push_back(*ref->name);
        }
    return names;
}

init_outcome run_init_method(presenter& view, const std::string& method, const std::string& transfer) {
    device_host& host = view.host();
    refhost::session& session = host.session();
    // Cleared first, so that a reason left by an earlier run is not taken for one of this method.
    session.set_value(abort_variable, platform::variant::from_i2(0));
    host.execute_method(method);
    init_outcome outcome;
    const platform::variant* reason = session.value(abort_variable);
    const std::optional<double> code = reason ? platform::numeric_value(reason->get()) : std::nullopt;
    if (code && *code != 0) {
        // Converting a double outside the range of int is undefined, so a non-finite or very large
        // reason becomes -1; the failure text still shows the value itself.
        outcome.reason = std::isfinite(*code) && std::abs(*code) < 1e9 ? static_cast<int>(*code) : -1;
        outcome.failure = "the " + transfer + " stopped: " + view.value_text(abort_variable) + " (" + abort_variable + " = " + variant_text(reason->get()) + ")";
        if (outcome.reason == static_cast<int>(host::abort_reason::device_locked))
            *outcome.failure += "; the download unlocks the device itself when the data set's " + std::string(data_set_lock_code_variable) +
                                " is the release code (qrv410 set " + data_set_lock_code_variable + " " +
                                std::to_string(::device::release_code) + " --dataset FILE), or " + lock_release_text();
    } else if (const std::optional<std::string> unanswered = unanswered_command(view, session.methods().exchanges, method)) {
        // Reached only when the method gave no reason of its own: a command without a usable reply
        // still counts as a failure, and `reason` keeps its initial value.
        outcome.failure = "the " + transfer + " stopped: " + method + " got no usable reply to " + *unanswered;
    }
    return outcome;
}

namespace {

// The last exchange of `method` with `command`.
const refhost::exchange_record* last_exchange(const std::vector<refhost::exchange_record>& exchanges, const char* method, int command) {
    // Searched from the end, so that after repeated attempts the last one decides. The pointer
    // answered points into `exchanges` and holds only while that list is unchanged.
    for (auto exchange = exchanges.rbegin(); exchange != exchanges.rend(); ++exchange)
        if (exchange->method == method && exchange->command == command) return &*exchange;
    return nullptr;
}

}  // namespace

// The device's lock when the download unlocked it (__XDL__init_download wrote the release code
// with command 145) and __XDL__post_download did not lock it again with its own code; nothing
// when the lock is as the download found it or as the data set asked.
std::optional<lock_change> lock_left_changed(const refhost::session& session, const refhost::data_set& data_set,
                                             const std::vector<refhost::exchange_record>& exchanges) {
    const refhost::exchange_record* unlock = last_exchange(exchanges, init_download_method, 145);
    // Without a command 145 from the init method the download wrote no lock code, so there is
    // nothing to report.
    if (!unlock) return std::nullopt;
    const refhost::exchange_record* relock = last_exchange(exchanges, post_download_method, 145);
    const reply_outcome unlocked = outcome_of(*unlock);
    const std::optional<reply_outcome> relocked = relock ? std::optional(outcome_of(*relock)) : std::nullopt;
    // Response code 0 means the device took the relock. A relock that was refused or went
    // unanswered goes on to the report.
    if (relocked && relocked->response_code && *relocked->response_code == 0) return std::nullopt;
    if (unlocked.response_code && *unlocked.response_code != 0) return std::nullopt;  // refused: the device kept its code
    auto code_of = [](const platform::variant* value) -> std::optional<long long> {
        const std::optional<double> number = value ? platform::numeric_value(value->get()) : std::nullopt;
        // Written as a negated range so that NaN, for which both comparisons are false, is turned
        // away as well. What passes fits a signed 32-bit integer.
        if (!number || !(*number >= -2147483648.0 && *number <= 2147483647.0)) return std::nullopt;
        return static_cast<long long>(*number);
    };
    lock_change change;
    // The code from before the unlock, read from the session; it stays empty when no usable number
    // is there.
    change.had = code_of(session.value("backup_security_locking"));
    // The device holds the code the unlock wrote when it took that write and did not get the
    // relock; a write that went unanswered leaves its code unknown.
    if (unlocked.response_code && (!relocked || relocked->response_code)) change.has = code_of(data_set.find(data_set_lock_code_variable));
    return change;
}

json lock_change_json(const lock_change& change) {
    auto code = [](const std::optional<long long>& known) { return known ? json(*known) : json("unknown"); };
    // An unknown code is the string "unknown" in "had" and "has", but null in "restore", which
    // therefore holds either a number to write back or nothing.
    return json{{"had", code(change.had)}, {"has", code(change.has)}, {"restore", change.had ? json(*change.had) : json(nullptr)}};
}

std::string lock_change_text(const lock_change& change) {
    std::string text = "Lock left changed: the device was locked with code " + (change.had ? std::to_string(*change.had) : std::string("unknown")) +
                       " and now holds " + (change.has ? "code " + std::to_string(*change.has) : std::string("a code not known (it did not answer)"));
    // The command to restore the lock is offered only when the former code is known.
    if (change.had)
        text += "; to restore the lock, write " + std::to_string(*change.had) + " back: qrv410 write security_locking " + std::to_string(*change.had) +
                " --online 1";
    return text;
}

}  // namespace host_operations

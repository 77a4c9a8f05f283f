// The release of the device's lock, told where the lock refused something.
#include "host_operations/lock_guidance.h"

#include "device/codes.h"
#include "hart/frame.h"
#include "host_operations/exchange_text.h"
#include "host_operations/value_format.h"

namespace host_operations {
namespace {

// The write protection the module's handling follows: the device's as read online, the data set's
// copy of it (set by upload) offline.
constexpr const char* write_protection_variables[] = {"write_protect", "__XDLsingleStorage_write_protect_offline"};

}  // namespace

// Explains refusals caused by the device's lock, before or after a write. locked_variable_text
// clears a write protection value in the session for a moment, sees whether the variable turns
// writable, and puts the value back. lock_refusal_text instead looks through recorded exchanges
// for the refusing response code. Both end their message with the release instructions built here
// from release_code.
std::string lock_release_text() {
    const std::string code = std::to_string(::device::release_code);
    return "the device is locked: release it with qrv410 write security_locking " + code + " --online 1 (" + code +
           " is the release code) and the device options of this run";
}

bool is_lock_refusal(int response_code) noexcept { return response_code == hart::response::write_protected; }

std::optional<std::string> locked_variable_text(presenter& view, const std::string& name) {
    if (view.writable(view.variable(name))) return std::nullopt;
    refhost::session& session = view.host().session();
    for (const char* protection : write_protection_variables) {
        const platform::variant* held = session.value(protection);
        const std::optional<double> set = held ? platform::numeric_value(held->get()) : std::nullopt;
        // A protection that is not held, not numeric or zero cannot be what makes the variable
        // read-only.
        if (!set || *set == 0) continue;
        // Copied before the session is changed, as `held` points to the session's own value; the
        // copy serves both the restoring and the message.
        const platform::variant kept = *held;
        session.set_value(protection, platform::variant::from_i2(0));
        // The variable is asked for again, so that its handling is judged with the protection
        // cleared.
        const bool writable_unlocked = view.writable(view.variable(name));
        // Restored before the result is looked at, so both outcomes leave the old value in place
        // and each protection is tried alone.
        session.put_back_value(protection, &kept);
        if (writable_unlocked) return "it is read-only while " + std::string(protection) + " is " + variant_text(kept.get()) + "; " + lock_release_text();
    }
    return std::nullopt;
}

std::optional<std::string> lock_refusal_text(presenter& view, std::span<const refhost::exchange_record> exchanges) {
    for (const refhost::exchange_record& exchange : exchanges) {
        const reply_outcome outcome = outcome_of(exchange);
        // Replies without a response code are passed over, and the first lock refusal decides the
        // message.
        if (!outcome.response_code || !is_lock_refusal(*outcome.response_code)) continue;
        const command_names names(view);
        return names.named(exchange.command) + " was refused with response " + std::to_string(*outcome.response_code) + ": " +
               names.response_text(exchange.command, *outcome.response_code) + "; " + lock_release_text();
    }
    return std::nullopt;
}

}  // namespace host_operations

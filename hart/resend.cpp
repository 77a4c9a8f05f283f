// The host's resend rule.
#include "hart/resend.h"

#include <variant>

namespace hart {

// Sends one framed request up to send_attempts times and sorts what each exchange brings into an
// answer to take, a reason to send again, or a reason to stop. Each exchange passes through the
// caller's `sent` before it is judged, and the reason for a failed send is kept to feed
// `resending` before the next.
sent_request send_request(link& device, std::span<const std::uint8_t> request, const address& to, std::uint8_t command,
                          bool resend_when_lost, const std::function<bool(int attempt, const exchange& exchanged)>& sent,
                          const resend_notice& resending) {
    sent_request result;
    std::string last_refused;  // why the send before this one was not taken
    for (int attempt = 1; attempt <= send_attempts; ++attempt) {
        if (attempt > 1 && resending) resending(attempt, last_refused);
        const exchange exchanged = device.transfer(request);
        // Stopping here leaves the reply unjudged: `refused` still holds the reason from earlier
        // sends, or is empty on the first.
        if (!sent(attempt, exchanged)) return result;
        if (!exchanged.reply) {
            // Silence doesn't overwrite an earlier answer's reason: busy, then silence, leaves
            // "busy" here but passes "no reply" to `resending`.
            if (result.refused.empty()) result.refused = "no reply";
            last_refused = "no reply";
            if (resend_when_lost) continue;
            return result;
        }
        // A damaged character makes the reply unreadable, however well its frame reads.
        std::variant<reply, std::string> read =
            exchanged.damage ? std::variant<reply, std::string>(*exchanged.damage) : read_reply_to(*exchanged.reply, to, command);
        if (const std::string* garbled = std::get_if<std::string>(&read)) {
            result.refused = last_refused = "unreadable reply: " + *garbled;
            if (resend_when_lost) continue;
            return result;
        }
        reply& answer = std::get<reply>(read);
        if (answer.comm_error) {
            result.refused = last_refused = "communication error";
            continue;
        }
        // On the third send busy falls through and is taken, so the caller sees the device's own
        // status.
        if (answer.first_status == response::busy && attempt < send_attempts) {
            result.refused = last_refused = "busy";
            continue;
        }
        result.refused.clear();
        result.taken = std::move(answer);
        return result;
    }
    return result;
}

}  // namespace hart

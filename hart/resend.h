// The host's resend rule: how often one request goes out, and which answer it takes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "hart/frame.h"
#include "hart/link.h"

namespace hart {

// Sends of one request at most: the first and two more.
inline constexpr int send_attempts = 3;

// What the sends of one request brought.
struct sent_request {
    // The reply taken; nothing when none could be used.
    std::optional<reply> taken;
    // Why no reply was taken: what was wrong with the last answer that came ("unreadable reply:
    // ...", "communication error", "busy"), or "no reply" when none came; empty when one was taken.
    std::string refused;
};

// Sends `request` (framed for `to` and `command`) over `device`. Busy and a communication error
// are sent again, since the device did not act on them; silence and a reply that does not read as
// the answer to the request or came damaged ("unreadable reply: <damage>") are sent again only
// when `resend_when_lost` (a read: doing it twice does no harm), never for a write or a command
// that acts, whose outcome is then unknown. At most send_attempts sends; each exchange is handed
// to `sent`, which ends the sends by returning false (the link broke). The reply taken is the
// first that answers the request and is neither a communication error nor busy, or a busy reply
// to the last send. `resending`, when given, is told before each send again: its attempt (2, 3)
// and why the send before it was not taken ("no reply", "busy", ...).
using resend_notice = std::function<void(int attempt, const std::string& why)>;
sent_request send_request(link& device, std::span<const std::uint8_t> request, const address& to, std::uint8_t command,
                          bool resend_when_lost, const std::function<bool(int attempt, const exchange& exchanged)>& sent,
                          const resend_notice& resending = {});

}  // namespace hart

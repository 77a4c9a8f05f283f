// A link to a sub-device of a HART-IP I/O system through its command 77: each request goes to the
// I/O system wrapped, naming the sub-device's card and channel, and its reply comes back unwrapped,
// so that a host talks to the sub-device as if it were connected directly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hart/frame.h"
#include "hart/link.h"

namespace hart {

// Preambles of the unwrapped reply, as a device sends them by default.
inline constexpr int unwrapped_reply_preambles = 5;

class command77_link final : public link {
public:
    // `carrier` (the link to the I/O system, HART-IP as a rule) must outlive this link.
    command77_link(link& carrier, address gateway, std::uint8_t card, std::uint8_t channel) noexcept
        : carrier_(carrier), gateway_(gateway), card_(card), channel_(channel) {}

    // The request (a frame with preambles addressed to the sub-device; its preamble count becomes
    // the transmit preamble count) goes out in command 77; the sub-device's reply frame comes back
    // with unwrapped_reply_preambles. No reply when the I/O system gives none, when its reply is no
    // command 77 reply from it, or carries no sub-device frame for this card and channel; when it
    // refused the command (a response code and no frame) last_refusal() says so. A request that is
    // no complete frame, or too long to wrap, is not sent (no reply; last_refusal() says why). The
    // wire time is what the sub-device's frames take on its loop, as on a direct link.
    exchange transfer(std::span<const std::uint8_t> request) override;

    // Why the last transfer brought no reply, where the I/O system said so or the request could
    // not be wrapped; nothing otherwise.
    const std::optional<std::string>& last_refusal() const noexcept { return last_refusal_; }

private:
    link& carrier_;
    address gateway_;
    std::uint8_t card_;
    std::uint8_t channel_;
    std::optional<std::string> last_refusal_;
};

}  // namespace hart

// A link to a HART device through a HART modem on a serial port (1200 bit/s 8O1, half duplex):
// RTS keys the modem's carrier while the request goes out; the reply is found among what comes
// back by the serial reader (echo and noise skipped, a gap cuts it, a damaged character marks it).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "hart/link.h"
#include "hart/serial_reader.h"
#include "platform/serial_port.h"

namespace hart {

// Whether the link keys the modem with RTS: automatic when the port has modem lines; always (a
// port without them is refused); none (a modem that keys itself). Command line: auto|always|none.
enum class rts_control { automatic, always, none };

// The time beyond the slave time-out that a reply may take to start: a modem needs a few
// character times to detect the carrier and settle its demodulator, and a USB serial adapter
// hands received bytes over in packets, 16 ms apart by default and more under load; 250 ms covers
// both with room, and a silent device still costs only about half a second per send.
inline constexpr std::chrono::milliseconds modem_latency_allowance{250};

// The slave time-out (28 character times, about 257 ms) and the allowance: about 507 ms.
std::chrono::milliseconds default_serial_reply_timeout();

struct serial_link_options {
    std::string port;
    rts_control rts = rts_control::automatic;
    // How long after the request the reply may take to start.
    std::chrono::milliseconds reply_timeout = default_serial_reply_timeout();
    // A pause inside the reply longer than this many character times cuts it.
    std::size_t gap_characters = default_gap_characters;
};

class serial_link final : public link {
public:
    // Opens the port (platform::serial_error when it cannot be opened, or when RTS must be keyed
    // and cannot) and drops RTS, so that the modem listens.
    explicit serial_link(serial_link_options options);

    // Discards what came before; keys RTS (when the link does), writes the request, waits until
    // it has left and one character time more, drops RTS; then reads until the reader finds the
    // reply, or the reply did not start within the reply timeout (no reply). A cut reply is
    // returned as far as it came (it reads as incomplete); a damaged one with `damage` set. The
    // wire time is exchange_time's, as on the other links. The port gone: platform::serial_error
    // with vanished() set.
    exchange transfer(std::span<const std::uint8_t> request) override;

    // "PORT has no modem lines: RTS is not keyed" when rts_control::automatic found no modem
    // lines (the link goes on without keying); nothing otherwise.
    const std::optional<std::string>& rts_notice() const noexcept { return rts_notice_; }
    bool keys_rts() const noexcept { return keys_rts_; }
    const std::string& port() const noexcept { return options_.port; }

private:
    serial_link_options options_;
    platform::serial_port port_;
    bool keys_rts_ = false;
    std::optional<std::string> rts_notice_;
};

}  // namespace hart

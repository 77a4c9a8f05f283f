// A link carries one request frame to a device and brings back its reply frame, or no reply, with
// the time the exchange takes on a HART loop. The method services of a host talk to devices only
// through a link: the in-process link to the simulated device, the HART-IP link, the serial link.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "hart/frame.h"

namespace hart {

// Time on the wire, in milliseconds.
using wire_duration = std::chrono::duration<double, std::milli>;

// FSK at 1200 bit/s, 11 bits per character (start, 8 data, odd parity, stop).
inline constexpr double bits_per_second = 1200;
inline constexpr int bits_per_character = 11;
wire_duration character_time(std::size_t characters) noexcept;

// The device's turnaround: from the last character of the request to the first of the reply. The
// device answers after two character times (about 18 ms), well within the slave time-out, as a
// transmitter that keeps its values ready does.
inline constexpr std::size_t turnaround_characters = 2;
// How long a master waits for the start of a reply before it takes the request as unanswered:
// the slave time-out of 28 character times (about 257 ms).
inline constexpr std::size_t slave_timeout_characters = 28;

// The time of one exchange: the request's characters (preambles included), then the turnaround and
// the reply's characters, or, without reply, the slave time-out.
wire_duration exchange_time(std::size_t request_bytes, std::optional<std::size_t> reply_bytes) noexcept;

struct exchange {
    std::optional<bytes> reply;   // the reply frame with its preambles; nothing: no reply
    wire_duration wire_time{};
    // The reply came with a character the line damaged (a serial link's parity or framing error):
    // "parity or framing error in byte 9 of the reply". The reply is then not to be trusted.
    std::optional<std::string> damage{};
};

class link {
public:
    virtual ~link() = default;
    // Carries the request frame (preambles included) and brings back what came back.
    virtual exchange transfer(std::span<const std::uint8_t> request) = 0;
};

// What answers request frames in this process (the simulated transmitter): the reply frame with
// its preambles to the bytes of one request frame, or nothing when it keeps silent.
class responder {
public:
    virtual std::optional<bytes> answer(std::span<const std::uint8_t> request) = 0;

protected:
    ~responder() = default;
};

// A device in this process: answers at once, and reports the time the exchange would take on a
// real loop without waiting for it.
class in_process_link final : public link {
public:
    // `turnaround`: how long each exchange takes in real time (none: answered at once; the wire
    // time is computed either way), so that a front end can be watched at a device's pace.
    explicit in_process_link(responder& target, std::chrono::milliseconds turnaround = {}) noexcept : device_(target), turnaround_(turnaround) {}
    exchange transfer(std::span<const std::uint8_t> request) override;

private:
    responder& device_;
    std::chrono::milliseconds turnaround_;
};

}  // namespace hart

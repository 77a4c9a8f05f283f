// Finding one frame in the characters that come off a serial line, with their arrival times: the
// echo of the request a modem may send back, noise, preambles, then the frame by its byte count.
// Pure: no I/O, no clock of its own; the serial link and the device served on a pseudo-terminal
// feed it what they read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hart/frame.h"
#include "platform/serial_port.h"

namespace hart {

using serial_clock = std::chrono::steady_clock;

// A pause inside a frame longer than this many character times ends it (5: about 46 ms).
inline constexpr std::size_t default_gap_characters = 5;
// Preambles a frame needs at least before its delimiter; fewer, and the delimiter is noise.
inline constexpr std::size_t minimum_preambles = 2;

enum class serial_read_status {
    nothing_yet,  // no frame found so far
    complete,     // the whole frame by its byte count
    cut,          // a gap ended the frame before its last byte
    damaged,      // a character of the frame came with a parity or framing error
};

struct serial_read {
    serial_read_status status = serial_read_status::nothing_yet;
    bytes frame;         // with its preambles; cut or damaged: as much as came
    std::string damage;  // damaged: "parity or framing error in byte 9 of the reply" (counted from 1, preambles included)
};

// The frame a reader looks for: a reply (delimiter 0x06/0x86) or a request (0x02/0x82). A frame
// of another type after preambles (a request's echo, a burst frame, another device's reply) is
// skipped whole by its byte count.
enum class frame_kind { reply, request };

class serial_reader {
public:
    // `echo`: the request as it was sent; its echo, in full or a prefix of it, is skipped first. A
    // pause longer than `gap_characters` character times ends an echo, a run of preambles or a
    // frame on the way.
    explicit serial_reader(frame_kind wanted, std::span<const std::uint8_t> echo = {},
                           std::size_t gap_characters = default_gap_characters);

    // Takes one character that arrived at `at` (times never go back). Once the result is other
    // than nothing_yet, the reader takes nothing more. A gap before `at` that ends a frame leaves
    // the character untaken: a caller that reads on (a device reading request after request)
    // calls wait(at) first and gives the character to the next reader when that ended one.
    const serial_read& feed(platform::serial_byte character, serial_clock::time_point at);
    // Nothing came until `now`: a gap may end what is on the way.
    const serial_read& wait(serial_clock::time_point now);
    // The caller stops reading: a frame on the way ends as cut (or damaged).
    const serial_read& finish();

    const serial_read& result() const noexcept { return result_; }
    bool done() const noexcept { return result_.status != serial_read_status::nothing_yet; }
    // Whether a frame, or the preambles that may begin one, are on the way.
    bool started() const noexcept;

private:
    enum class stage { echo, hunting, skipping, collecting };

    bool gap_before(serial_clock::time_point at) const noexcept;
    void hunt(platform::serial_byte character);
    void collect(platform::serial_byte character);
    void end_frame();

    frame_kind wanted_;
    bytes echo_;
    std::size_t echo_matched_ = 0;
    serial_clock::duration gap_limit_;
    stage stage_;
    std::size_t preambles_ = 0;   // the run of preambles just seen, while hunting
    serial_clock::time_point last_at_{};
    bytes frame_;                 // the frame being collected or skipped, from its first preamble
    std::size_t frame_length_ = 0;  // its whole length once its byte count came; 0 before
    std::size_t first_damaged_ = 0;  // the position of its first damaged character, from 1; 0: none
    serial_read result_;
};

}  // namespace hart

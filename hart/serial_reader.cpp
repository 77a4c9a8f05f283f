// The reader of one frame off a serial line.
#include "hart/serial_reader.h"

#include <algorithm>

#include "hart/link.h"

namespace hart {
namespace {

// A run of preambles is counted up to this; no frame needs more, and a line that sends nothing
// else cannot make the frame grow without bound.
constexpr std::size_t most_preambles_kept = 255;

constexpr std::uint8_t frame_type_bits = 0x07;
constexpr std::uint8_t burst_frame_type = 0x01;

// Any delimiter of this protocol's frames: request, reply or burst, short or long.
bool is_delimiter(std::uint8_t value) noexcept {
    if ((value & ~(delimiter_long_bit | frame_type_bits)) != 0) return false;
    const std::uint8_t type = value & frame_type_bits;
    return type == (delimiter_request_short & frame_type_bits) || type == (delimiter_reply_short & frame_type_bits) || type == burst_frame_type;
}

bool is_wanted(std::uint8_t delimiter, frame_kind wanted) noexcept {
    const std::uint8_t type = wanted == frame_kind::reply ? delimiter_reply_short : delimiter_request_short;
    return (delimiter & frame_type_bits) == type;
}

// The length of a frame from its first preamble to its check byte, once its byte count is among
// `frame`'s bytes (the delimiter at `preambles`); 0 before.
std::size_t length_of(const bytes& frame, std::size_t preambles) noexcept {
    const std::size_t address = frame[preambles] & delimiter_long_bit ? 5 : 1;
    const std::size_t count_at = preambles + 1 + address + 1;
    if (frame.size() <= count_at) return 0;
    return count_at + 1 + frame[count_at] + 1;
}

}  // namespace

serial_reader::serial_reader(frame_kind wanted, std::span<const std::uint8_t> echo, std::size_t gap_characters)
    : wanted_(wanted), echo_(echo.begin(), echo.end()),
      gap_limit_(std::chrono::duration_cast<serial_clock::duration>(character_time(gap_characters))),
      stage_(echo.empty() ? stage::hunting : stage::echo) {}

bool serial_reader::gap_before(serial_clock::time_point at) const noexcept { return at - last_at_ > gap_limit_; }

bool serial_reader::started() const noexcept {
    switch (stage_) {
    case stage::echo:
        // What matched so far may be the reply's own preambles as well as the echo's.
        return echo_matched_ > 0 && std::all_of(echo_.begin(), echo_.begin() + static_cast<std::ptrdiff_t>(echo_matched_),
                                                [](std::uint8_t value) { return value == preamble; });
    case stage::hunting: return preambles_ > 0;
    case stage::skipping: return false;
    case stage::collecting: return !done();
    }
    return false;
}

const serial_read& serial_reader::feed(platform::serial_byte character, serial_clock::time_point at) {
    if (done()) return result_;
    if (stage_ == stage::collecting && gap_before(at)) {
        end_frame();
        return result_;
    }
    if (stage_ != stage::collecting) (void)wait(at);
    last_at_ = at;
    switch (stage_) {
    case stage::echo:
        if (!character.damaged && character.value == echo_[echo_matched_]) {
            if (++echo_matched_ == echo_.size()) stage_ = stage::hunting;
            return result_;
        }
        // Not the echo (or no more of it): the preambles it ended with may be the reply's.
        stage_ = stage::hunting;
        preambles_ = 0;
        while (preambles_ < echo_matched_ && echo_[echo_matched_ - 1 - preambles_] == preamble) ++preambles_;
        hunt(character);
        break;
    case stage::hunting: hunt(character); break;
    case stage::skipping:
        frame_.push_back(character.value);
        if (frame_length_ == 0) frame_length_ = length_of(frame_, preambles_);
        if (frame_length_ != 0 && frame_.size() >= frame_length_) {
            stage_ = stage::hunting;
            preambles_ = 0;
        }
        break;
    case stage::collecting: collect(character); break;
    }
    return result_;
}

const serial_read& serial_reader::wait(serial_clock::time_point now) {
    if (done() || !gap_before(now)) return result_;
    switch (stage_) {
    case stage::echo:
        // An echo comes in one piece: after a pause, what comes is not the echo.
        if (echo_matched_ > 0) stage_ = stage::hunting;
        break;
    case stage::hunting: break;
    case stage::skipping: stage_ = stage::hunting; break;
    case stage::collecting: end_frame(); break;
    }
    preambles_ = 0;
    return result_;
}

const serial_read& serial_reader::finish() {
    if (!done() && stage_ == stage::collecting) end_frame();
    return result_;
}

void serial_reader::hunt(platform::serial_byte character) {
    if (character.damaged) {
        preambles_ = 0;
        return;
    }
    if (character.value == preamble) {
        preambles_ = std::min(preambles_ + 1, most_preambles_kept);
        return;
    }
    if (preambles_ >= minimum_preambles && is_delimiter(character.value)) {
        frame_.assign(preambles_, preamble);
        frame_.push_back(character.value);
        frame_length_ = 0;
        stage_ = is_wanted(character.value, wanted_) ? stage::collecting : stage::skipping;
        // The preamble count stays: it places the delimiter in frame_.
        return;
    }
    preambles_ = 0;
}

void serial_reader::collect(platform::serial_byte character) {
    frame_.push_back(character.value);
    if (character.damaged && first_damaged_ == 0) first_damaged_ = frame_.size();
    if (frame_length_ == 0) frame_length_ = length_of(frame_, preambles_);
    if (frame_length_ != 0 && frame_.size() >= frame_length_) end_frame();
}

void serial_reader::end_frame() {
    const bool whole = frame_length_ != 0 && frame_.size() >= frame_length_;
    result_.frame = std::move(frame_);
    if (first_damaged_ != 0) {
        result_.status = serial_read_status::damaged;
        result_.damage = "parity or framing error in byte " + std::to_string(first_damaged_) + " of the " +
                         (wanted_ == frame_kind::reply ? "reply" : "request");
    } else {
        result_.status = whole ? serial_read_status::complete : serial_read_status::cut;
    }
}

}  // namespace hart

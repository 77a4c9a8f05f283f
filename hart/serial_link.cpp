// The serial link through a HART modem.
#include "hart/serial_link.h"

#include <array>
#include <thread>

namespace hart {
namespace {

using std::chrono::milliseconds;

// The longest reply: 20 preambles (the most a device sends), long-address header, 255 data bytes,
// check byte. A reply that started is read for at most this long, whatever the line does.
constexpr std::size_t longest_reply_characters = 20 + 1 + 5 + 1 + 1 + 255 + 1;
// How long one read waits before the link looks at the gaps and deadlines again.
constexpr milliseconds read_slice{10};

milliseconds rounded_up(wire_duration time) { return std::chrono::ceil<milliseconds>(time); }

}  // namespace

milliseconds default_serial_reply_timeout() { return rounded_up(character_time(slave_timeout_characters)) + modem_latency_allowance; }

serial_link::serial_link(serial_link_options options) : options_(std::move(options)), port_(platform::serial_port::open(options_.port)) {
    if (options_.rts == rts_control::none) return;
    if (port_.has_modem_lines()) {
        port_.set_rts(false);
        keys_rts_ = true;
        return;
    }
    if (options_.rts == rts_control::automatic) {
        rts_notice_ = options_.port + " has no modem lines: RTS is not keyed";
        return;
    }
    // Asked to key a port that cannot be keyed: the system's own refusal explains it.
    try {
        port_.set_rts(false);
    } catch (const platform::serial_error& refused) {
        throw platform::serial_error(options_.port + " has no modem lines: RTS cannot be keyed (" + refused.what() + ")", refused.code());
    }
    keys_rts_ = true;
}

exchange serial_link::transfer(std::span<const std::uint8_t> request) {
    port_.discard_input();
    if (keys_rts_) port_.set_rts(true);
    port_.write_all(request, rounded_up(character_time(request.size())) + std::chrono::seconds(1));
    port_.drain();
    // Adapters report the bytes gone while the last is still on the wire: one character more.
    std::this_thread::sleep_for(rounded_up(character_time(1)));
    if (keys_rts_) port_.set_rts(false);

    const auto sent_at = serial_clock::now();
    const auto start_deadline = sent_at + options_.reply_timeout;
    const auto last_deadline = start_deadline + rounded_up(character_time(longest_reply_characters));
    serial_reader reader(frame_kind::reply, request, options_.gap_characters);
    std::array<platform::serial_byte, 64> buffer;
    for (;;) {
        const auto now = serial_clock::now();
        if (reader.wait(now).status != serial_read_status::nothing_yet) break;
        if (!reader.started() && now >= start_deadline) break;
        if (now >= last_deadline) {
            reader.finish();
            break;
        }
        const std::size_t got = port_.read(buffer, read_slice);
        const auto arrived = serial_clock::now();
        for (std::size_t index = 0; index < got && !reader.done(); ++index) reader.feed(buffer[index], arrived);
        if (reader.done()) break;
    }

    exchange result;
    const serial_read& found = reader.result();
    if (found.status != serial_read_status::nothing_yet) result.reply = found.frame;
    if (found.status == serial_read_status::damaged) result.damage = found.damage;
    result.wire_time = exchange_time(request.size(), result.reply ? std::optional(result.reply->size()) : std::nullopt);
    return result;
}

}  // namespace hart

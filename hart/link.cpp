// Link timing and the in-process link.
#include "hart/link.h"

#include <thread>

namespace hart {

// Prices an exchange in character times and lets a device in this process answer a request, so the
// reported wire time comes from frame sizes, not from a clock.
wire_duration character_time(std::size_t characters) noexcept {
    return wire_duration(static_cast<double>(characters) * bits_per_character * 1000.0 / bits_per_second);
}

wire_duration exchange_time(std::size_t request_bytes, std::optional<std::size_t> reply_bytes) noexcept {
    if (!reply_bytes) return character_time(request_bytes + slave_timeout_characters);
    // A 5-byte request with a 10-byte reply counts 5 + 2 + 10 = 17 characters, about 155.8 ms.
    return character_time(request_bytes + turnaround_characters + *reply_bytes);
}

exchange in_process_link::transfer(std::span<const std::uint8_t> request) {
    exchange result;
    result.reply = device_.answer(request);
    result.wire_time = exchange_time(request.size(), result.reply ? std::optional(result.reply->size()) : std::nullopt);
    if (turnaround_.count() > 0) std::this_thread::sleep_for(turnaround_);
    return result;
}

}  // namespace hart

// Request and reply frames of the HART data link (HART 5, no expansion bytes).
#include "refhost/hart_frame.h"

namespace refhost::hart_frame {
namespace {

constexpr std::uint8_t preamble = 0xFF;
constexpr std::uint8_t long_frame = 0x80;
constexpr std::uint8_t master_to_device = 0x02;
constexpr std::uint8_t device_to_master = 0x06;
constexpr std::uint8_t primary_master = 0x80;
constexpr std::uint8_t burst_bit = 0x40;

// XOR of the bytes, so one changed bit changes the result. A short request for command 0 at
// polling address 0 has the bytes 02 80 00 00 and the check byte 82.
std::uint8_t check_byte(std::span<const std::uint8_t> bytes) {
    std::uint8_t parity = 0;
    for (std::uint8_t b : bytes) parity ^= b;
    return parity;
}

}  // namespace

// Only the low four bits count, so 16 would address the same device as 0.
address short_address(int polling_address) {
    return {static_cast<std::uint8_t>(primary_master | (polling_address & 0x0F))};
}

// Each part is cut to its field: 0x123456 as device id gives the bytes 12 34 56, and bits above
// the 24th are dropped.
address long_address(int manufacturer_id, int device_type, std::int32_t device_id) {
    return {static_cast<std::uint8_t>(primary_master | (manufacturer_id & 0x3F)), static_cast<std::uint8_t>(device_type),
            static_cast<std::uint8_t>(device_id >> 16), static_cast<std::uint8_t>(device_id >> 8), static_cast<std::uint8_t>(device_id)};
}

std::vector<std::uint8_t> request(const address& to, std::uint8_t command, std::span<const std::uint8_t> data) {
    if (data.size() > 255) throw frame_error("a request holds at most 255 data bytes, not " + std::to_string(data.size()));
    std::vector<std::uint8_t> frame(request_preambles, preamble);
    // The check byte covers the frame from the delimiter on, so the end of the preambles is
    // remembered.
    const std::size_t start = frame.size();
    frame.push_back(static_cast<std::uint8_t>((to.size() == 5 ? long_frame : 0) | master_to_device));
    frame.insert(frame.end(), to.begin(), to.end());
    frame.push_back(command);
    frame.push_back(static_cast<std::uint8_t>(data.size()));
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(check_byte(std::span(frame).subspan(start)));
    return frame;
}

reply parse_reply(std::span<const std::uint8_t> frame, const address& to, std::uint8_t command) {
    std::size_t at = 0;
    while (at < frame.size() && frame[at] == preamble) ++at;
    const std::size_t start = at;
    const std::size_t header = 1 + to.size() + 2;  // delimiter, address, command, byte count
    // `at` stops at the frame's size at the latest, so the subtraction cannot wrap. The extra 1 is
    // the check byte. Once this holds, the header reads below stay inside the frame.
    if (frame.size() - start < header + 1) throw frame_error("the reply is too short for a frame");
    const std::uint8_t expected_delimiter = static_cast<std::uint8_t>((to.size() == 5 ? long_frame : 0) | device_to_master);
    if (frame[at] != expected_delimiter) throw frame_error("the reply's delimiter is " + std::to_string(frame[at]) + ", not an ACK of the request's address width");
    ++at;
    for (std::size_t i = 0; i < to.size(); ++i, ++at) {
        // The burst bit is cleared on both sides of the first address byte, so a reply starting
        // with 0xC0 matches a request to 0x80. The other address bytes must agree in full.
        const std::uint8_t mask = i == 0 ? static_cast<std::uint8_t>(~burst_bit) : 0xFF;
        if ((frame[at] & mask) != (to[i] & mask)) throw frame_error("the reply comes from another address");
    }
    if (frame[at++] != command) throw frame_error("the reply answers another command");
    const std::size_t count = frame[at++];
    if (count < 2) throw frame_error("the reply has no status bytes");
    // Exactly the counted bytes and one check byte must remain. This also keeps the reads below in
    // range and refuses trailing bytes.
    if (frame.size() - at != count + 1)
        throw frame_error("the reply's byte count " + std::to_string(count) + " does not match its " + std::to_string(frame.size() - at - 1) + " bytes");
    if (check_byte(frame.subspan(start, at + count - start)) != frame[at + count]) throw frame_error("the reply's check byte is wrong");
    reply result;
    result.status = frame[at];
    result.device_status = frame[at + 1];
    // `at` still stands on the first status byte, so the body repeats both status bytes ahead of
    // the data.
    result.body.assign(frame.begin() + static_cast<std::ptrdiff_t>(at), frame.begin() + static_cast<std::ptrdiff_t>(at + count));
    return result;
}

}  // namespace refhost::hart_frame

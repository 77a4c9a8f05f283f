// HART frames around command data: the master's request frame and the device's reply frame, with
// preambles, delimiter, address, command, byte count and check byte. Pure functions over bytes,
// kept apart from the method services so that a shared frame codec can take their place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace refhost::hart_frame {

// Preambles the master sends before a request.
inline constexpr int request_preambles = 5;

// A frame that is not a well-formed reply to the request it answers; the message says why.
class frame_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The address of a request: 1 byte (short frame, polling address) or 5 (long frame).
using address = std::vector<std::uint8_t>;

// Short address of a primary master: bit 7 set, polling address 0-15 in bits 3-0.
address short_address(int polling_address);
// Long address of a primary master: bit 7 set, the manufacturer code's low 6 bits, device type,
// device id (24 bits, big-endian).
address long_address(int manufacturer_id, int device_type, std::int32_t device_id);

// preambles | delimiter (0x02 short, 0x82 long) | address | command | byte count | data | check
// byte (XOR of delimiter to last data byte). Data longer than 255 bytes is a frame_error.
std::vector<std::uint8_t> request(const address& to, std::uint8_t command, std::span<const std::uint8_t> data);

// A reply, checked against its request.
struct reply {
    std::uint8_t status = 0;         // response code, or bit 7 set: communication error bits
    std::uint8_t device_status = 0;  // second status byte
    std::vector<std::uint8_t> body;  // both status bytes and the data, as the reply layout reads them

    bool communication_error() const noexcept { return (status & 0x80) != 0; }
};

// Reads the device's reply to a request sent to `to` with `command`: preambles skipped, delimiter
// of an ACK frame of the same address width, the request's address (the burst bit aside), the same
// command, a byte count of at least 2 that matches the bytes present, and the check byte.
reply parse_reply(std::span<const std::uint8_t> frame, const address& to, std::uint8_t command);

}  // namespace refhost::hart_frame

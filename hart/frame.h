// HART 5 frames (data link layer): addresses, delimiters, status bytes and the longitudinal parity,
// built and read as pure functions over byte spans. Both sides use it: the simulated device reads
// requests and builds replies; a host builds requests and reads replies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace hart {

using bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t preamble = 0xFF;
// Preambles a master sends before a request.
inline constexpr int master_request_preambles = 5;
// Delimiters: bit 7 long address, bits 2..0 the frame type (2 request, 6 reply, 1 burst).
inline constexpr std::uint8_t delimiter_request_short = 0x02;
inline constexpr std::uint8_t delimiter_request_long = 0x82;
inline constexpr std::uint8_t delimiter_reply_short = 0x06;
inline constexpr std::uint8_t delimiter_reply_long = 0x86;
inline constexpr std::uint8_t delimiter_long_bit = 0x80;

// Address bits shared by both forms: the master (1 primary, 0 secondary) and burst mode.
inline constexpr std::uint8_t address_master_bit = 0x80;
inline constexpr std::uint8_t address_burst_bit = 0x40;

// First status byte with bit 7 set: a communication error the device saw in the request.
inline constexpr std::uint8_t comm_error_bit = 0x80;
inline constexpr std::uint8_t comm_vertical_parity = 0x40;
inline constexpr std::uint8_t comm_overrun = 0x20;
inline constexpr std::uint8_t comm_framing = 0x10;
inline constexpr std::uint8_t comm_longitudinal_parity = 0x08;
inline constexpr std::uint8_t comm_buffer_overflow = 0x02;

// Second status byte: the device status.
inline constexpr std::uint8_t status_malfunction = 0x80;
inline constexpr std::uint8_t status_configuration_changed = 0x40;
inline constexpr std::uint8_t status_cold_start = 0x20;
inline constexpr std::uint8_t status_more_status = 0x10;
inline constexpr std::uint8_t status_loop_current_fixed = 0x08;
inline constexpr std::uint8_t status_loop_current_saturated = 0x04;
inline constexpr std::uint8_t status_non_pv_out_of_limits = 0x02;
inline constexpr std::uint8_t status_pv_out_of_limits = 0x01;
// The names of the device status bits set in `status`, highest bit first ("device malfunction",
// "configuration changed", ...).
std::vector<std::string> device_status_names(std::uint8_t status);

// Response codes (the first status byte of a reply, bit 7 clear).
namespace response {
inline constexpr std::uint8_t success = 0;
inline constexpr std::uint8_t invalid_selection = 2;
inline constexpr std::uint8_t too_large = 3;
inline constexpr std::uint8_t too_small = 4;
inline constexpr std::uint8_t too_few_data_bytes = 5;
inline constexpr std::uint8_t write_protected = 7;
inline constexpr std::uint8_t set_to_nearest = 8;
inline constexpr std::uint8_t invalid_value_selection = 9;
inline constexpr std::uint8_t multidrop = 11;
inline constexpr std::uint8_t access_restricted = 16;
inline constexpr std::uint8_t busy = 32;
inline constexpr std::uint8_t not_implemented = 64;
}  // namespace response

// The address of a frame: one byte (polling address) or five (unique address).
struct address {
    bool is_long = false;
    std::array<std::uint8_t, 5> octets{};  // short: octets[0] only

    static address short_form(std::uint8_t polling_address, bool primary_master = true, bool burst = false);
    // manufacturer_code contributes its low 6 bits; device_id its low 24 bits.
    static address long_form(std::uint8_t manufacturer_code, std::uint8_t device_type, std::uint32_t device_id,
                             bool primary_master = true, bool burst = false);
    std::size_t size() const noexcept { return is_long ? 5 : 1; }
    bool primary_master() const noexcept { return octets[0] & address_master_bit; }
    bool burst() const noexcept { return octets[0] & address_burst_bit; }
    std::uint8_t polling_address() const noexcept { return octets[0] & 0x0F; }
    // The 38 bits that name a device (without master and burst bits); all zero is the broadcast address.
    bool is_broadcast() const noexcept;
    bool same_device(const address& other) const noexcept;
};

// One frame's content from the delimiter to the check byte, without preambles.
struct frame {
    std::uint8_t delimiter = delimiter_request_long;
    address to;
    std::uint8_t command = 0;
    bytes data;  // in a reply: the two status bytes, then the data
};

// XOR of every byte.
std::uint8_t longitudinal_parity(std::span<const std::uint8_t> bytes) noexcept;

// The bytes of a frame on the wire: `preambles` times 0xFF, the delimiter (its long bit set from
// the address), address, command, byte count, data and the check byte. Data beyond 255 bytes
// cannot be framed: std::length_error.
bytes encode_frame(const frame& content, int preambles);
bytes encode_request(const address& to, std::uint8_t command, std::span<const std::uint8_t> data, int preambles);

// Reading a frame off the wire.
enum class read_status {
    complete,         // delimiter to check byte present and the parity right
    bad_parity,       // complete, but the check byte does not match
    incomplete,       // the bytes end before the check byte (also: no delimiter at all)
    bad_delimiter,    // the first byte after the preambles is no delimiter of this protocol
};

struct read_frame {
    read_status status = read_status::incomplete;
    int preambles = 0;
    frame content;                 // as far as it was read (address when status is not bad_delimiter
                                   // and the address bytes were there)
    bool address_read = false;     // the address bytes were all present
    std::size_t declared_count = 0;  // the byte count field, when read
    std::size_t trailing = 0;      // bytes after the check byte (not part of the frame)
};

// Reads one frame: skips the leading preambles, then the delimiter (any HART 5 delimiter: the
// caller decides which frame types it takes), address, command, byte count, data and check byte.
// Never reads beyond `wire`.
read_frame read(std::span<const std::uint8_t> wire) noexcept;

// A device's reply as a host reads it.
struct reply {
    read_frame frame;
    bool comm_error = false;
    std::uint8_t first_status = 0;   // response code, or the communication-error bits
    std::uint8_t device_status = 0;
    bytes data;                       // after the status bytes
};
// A complete reply frame (delimiter 0x06 or 0x86 with two status bytes at least); otherwise a
// text saying what is wrong with it.
std::variant<reply, std::string> read_reply(std::span<const std::uint8_t> wire);
// read_reply, and the reply must answer a request sent to `to` with `command`: a reply frame of the
// same address width from the same address (the device's burst bit aside), for the same command.
std::variant<reply, std::string> read_reply_to(std::span<const std::uint8_t> wire, const address& to, std::uint8_t command);

// Hex text of bytes, "FF 82 1E" (two upper-case digits each, one blank between).
std::string hex_text(std::span<const std::uint8_t> bytes);
// Bytes from hex digits; blanks, ':' and '-' between byte pairs are allowed. Nothing when a digit
// is missing or a character is no hex digit.
std::optional<bytes> parse_hex(std::string_view text);

}  // namespace hart

// The commands of a HART-IP I/O system (a gateway or multiplexer with sub-devices on its cards and
// channels) as pure codecs over the data part of their frames: in replies the bytes after the two
// status bytes. Layouts and their sources: docs/hart-io-system.md.
//
// Decoders never throw and never read beyond their input: short or malformed input gives
// std::nullopt. The fixed layouts (0, 20, 74, 84) ignore bytes beyond their own, as a host reads a
// newer revision's longer reply; command 77 carries a frame with its own byte count and is taken
// only when that count ends the input exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hart/frame.h"

namespace hart::io_system {

inline constexpr std::uint8_t read_capabilities = 74, send_to_sub_device = 77, read_sub_device_summary = 84, read_identity = 0,
                              read_long_tag = 20;

// Response codes of command 77 beyond the common ones, as we know the published list.
inline constexpr std::uint8_t invalid_card = 9;
inline constexpr std::uint8_t invalid_channel = 10;

// Device profile codes as we know the published table.
inline constexpr std::uint8_t profile_process_automation_device = 1;
inline constexpr std::uint8_t profile_io_system = 4;

// Command 0's reply in the HART 7 layout (22 bytes, led by 254).
struct identity7 {
    std::uint16_t expanded_device_type = 0;
    std::uint8_t request_preambles = 5, universal_revision = 7, device_revision = 0, software_revision = 0;
    std::uint8_t hardware_revision_and_signalling = 0;  // revision << 3 | physical signalling code
    std::uint8_t flags = 0;
    std::uint32_t device_id = 0;  // 24 bits
    std::uint8_t response_preambles = 5, max_device_variables = 0;
    std::uint16_t configuration_change_counter = 0;
    std::uint8_t extended_status = 0;
    std::uint16_t manufacturer = 0, private_label = 0;
    std::uint8_t device_profile = 0;
    bool operator==(const identity7&) const = default;
};
inline constexpr std::size_t identity7_bytes = 22;
bytes encode_identity(const identity7& identity);
std::optional<identity7> decode_identity(std::span<const std::uint8_t> data);

// Command 20's reply: 32 characters of ISO Latin-1 (one byte each in the string), padded with
// blanks. A longer tag: std::length_error. Decoding trims trailing blanks and NULs.
inline constexpr std::size_t long_tag_bytes = 32;
bytes encode_long_tag(const std::string& tag);
std::optional<std::string> decode_long_tag(std::span<const std::uint8_t> data);

// Command 74's reply (8 bytes). devices_detected counts the I/O system itself; master_mode is
// 0 secondary, 1 primary.
struct capabilities {
    std::uint8_t max_cards = 0, max_channels = 0, max_sub_devices_per_channel = 0;
    std::uint16_t devices_detected = 0;
    std::uint8_t max_delayed_responses = 0, master_mode = 1, retry_count = 0;
    bool operator==(const capabilities&) const = default;
};
inline constexpr std::size_t capabilities_bytes = 8;
bytes encode_capabilities(const capabilities& value);
std::optional<capabilities> decode_capabilities(std::span<const std::uint8_t> data);

// Command 84: the request names a sub-device by index (0: the I/O system itself); the reply
// (48 bytes) sums up its identity.
struct sub_device_summary {
    std::uint16_t index = 0;
    std::uint8_t card = 0, channel = 0;
    std::uint16_t manufacturer = 0, expanded_device_type = 0;
    std::uint32_t device_id = 0;  // 24 bits
    std::uint8_t universal_revision = 0;
    std::string long_tag;  // trimmed of its padding when decoded; at most 32 characters
    std::uint8_t device_revision = 0, device_profile = 0;
    std::uint16_t private_label = 0;
    bool operator==(const sub_device_summary&) const = default;
};
inline constexpr std::size_t summary_request_bytes = 2;
inline constexpr std::size_t summary_bytes = 48;
bytes encode_summary_request(std::uint16_t index);
std::optional<std::uint16_t> decode_summary_request(std::span<const std::uint8_t> data);
// A long tag of more than 32 characters: std::length_error.
bytes encode_summary(const sub_device_summary& summary);
std::optional<sub_device_summary> decode_summary(std::span<const std::uint8_t> data);

// A HART 5 device's identity in the I/O system's terms (the legacy mapping): expanded device type =
// manufacturer code << 8 | device type, manufacturer id = its 8-bit code.
constexpr std::uint16_t legacy_expanded_device_type(std::uint8_t manufacturer_code, std::uint8_t device_type) noexcept {
    return static_cast<std::uint16_t>(manufacturer_code << 8 | device_type);
}
// The long address of a HART 7 device: the expanded device type's low 14 bits, then the device id.
address long_address_of(std::uint16_t expanded_device_type, std::uint32_t device_id, bool primary_master = true);

// Command 77. Request = card, channel, transmit preamble count, then the embedded request frame
// from its delimiter to its last data byte (delimiter, address of 1 or 5 bytes, command, byte
// count, data; no check byte). Reply = card, channel, then the sub-device's reply frame from its
// delimiter (delimiter, address, command, byte count, response code, device status, data).
struct wrapped_frame {
    std::uint8_t card = 0;
    std::uint8_t channel = 0;
    std::uint8_t preambles = 0;  // 0 in replies
    frame embedded;              // in a reply, data starts with the two status bytes
};
// The embedded frame's delimiter takes its long bit from the address; more than 255 data bytes:
// std::length_error.
bytes encode_77_request(std::uint8_t card, std::uint8_t channel, std::uint8_t preambles, const frame& embedded);
// The embedded frame must be a master's request (frame type 2, no expansion bytes).
std::optional<wrapped_frame> decode_77_request(std::span<const std::uint8_t> data);
bytes encode_77_reply(std::uint8_t card, std::uint8_t channel, const frame& embedded_reply);
// The embedded frame must be a device's reply (frame type 6, no expansion bytes) with its two
// status bytes.
std::optional<wrapped_frame> decode_77_reply(std::span<const std::uint8_t> data);

}  // namespace hart::io_system

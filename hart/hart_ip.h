// HART-IP version 1 messages as pure functions over byte spans: the 8-byte header, the session
// initiate body, the status codes with their meanings, and a bounded reassembler for TCP streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hart/frame.h"

namespace hart::hart_ip {

inline constexpr std::uint16_t default_port = 5094;
inline constexpr std::uint8_t protocol_version = 1;
inline constexpr std::size_t header_bytes = 8;
// The largest message either side accepts: the header and a HART frame of 255 data bytes with a
// long address leave room to spare; anything larger is refused before it is buffered.
inline constexpr std::size_t max_message_bytes = 1024;

// The enumerations hold whatever byte came off the wire; the names are the values defined.
enum class message_type : std::uint8_t { request = 0, response = 1, publish = 2, error = 3, nak = 15 };
enum class message_id : std::uint8_t { session_initiate = 0, session_close = 1, keep_alive = 2, token_passing_pdu = 3 };

// Master types of a session initiate.
inline constexpr std::uint8_t secondary_master = 0;
inline constexpr std::uint8_t primary_master = 1;

// Status codes (the header's status byte).
namespace status {
inline constexpr std::uint8_t success = 0;
inline constexpr std::uint8_t invalid_selection = 2;
inline constexpr std::uint8_t too_few_data_bytes = 5;
inline constexpr std::uint8_t set_to_nearest = 8;
inline constexpr std::uint8_t version_not_supported = 14;
inline constexpr std::uint8_t sessions_in_use = 15;
inline constexpr std::uint8_t access_restricted = 16;
}  // namespace status

// What a status code means for a message id, e.g. "all available sessions in use"; unknown codes
// read "status N".
std::string status_text(message_id id, std::uint8_t status);
std::string_view type_name(message_type type);
std::string_view id_name(message_id id);

struct header {
    std::uint8_t version = protocol_version;
    message_type type = message_type::request;
    message_id id = message_id::token_passing_pdu;
    std::uint8_t status = 0;
    std::uint16_t sequence = 0;
    std::uint16_t byte_count = header_bytes;  // the whole message, header included
};

struct message {
    message_type type = message_type::request;
    message_id id = message_id::token_passing_pdu;
    std::uint8_t status = 0;
    std::uint16_t sequence = 0;
    bytes body;
};

enum class decode_error {
    truncated,             // fewer bytes than the header or its byte count announces
    wrong_version,         // version other than 1
    byte_count_too_small,  // below the header's own 8 bytes
    byte_count_too_large,  // above max_message_bytes
    trailing_bytes,        // more bytes than the byte count announces
};
std::string_view error_text(decode_error error);

// The message on the wire; a body that would pass max_message_bytes: std::length_error.
bytes encode(const message& content);
// The header at the start of `wire` (at least 8 bytes), checked for version and byte count.
std::variant<header, decode_error> decode_header(std::span<const std::uint8_t> wire) noexcept;
// Exactly one whole message.
std::variant<message, decode_error> decode(std::span<const std::uint8_t> wire);

// The body of a session initiate request and its response.
struct session_initiate {
    std::uint8_t master_type = primary_master;
    std::uint32_t inactivity_close_ms = 0;
};
bytes encode_session_initiate(const session_initiate& body);
// Nothing when the body has fewer than 5 bytes; bytes beyond 5 are ignored.
std::optional<session_initiate> decode_session_initiate(std::span<const std::uint8_t> body) noexcept;

// Cuts a TCP byte stream into messages. It buffers at most one message in progress (never more
// than max_message_bytes); a header it cannot accept leaves it failed for good, since the stream
// cannot be resynchronised: the connection has to be closed.
class reassembler {
public:
    struct result {
        std::vector<message> messages;     // completed by these bytes, in order
        std::optional<decode_error> error;  // the stream is unusable from here on
    };
    result feed(std::span<const std::uint8_t> data);
    bool failed() const noexcept { return failure_.has_value(); }
    // The 8 header bytes that failed it (empty while it has not failed).
    const bytes& rejected_header() const noexcept { return rejected_; }
    // Bytes of an unfinished message held.
    std::size_t buffered() const noexcept { return buffer_.size(); }

private:
    bytes buffer_;
    bytes rejected_;
    std::optional<decode_error> failure_;
};

// The answer of a version 1 server to a header of another version: a response repeating its
// message id and sequence number with status 14 (version not supported). Nothing for fewer than
// 8 bytes or a version 1 header.
std::optional<message> version_refusal(std::span<const std::uint8_t> header) noexcept;

}  // namespace hart::hart_ip

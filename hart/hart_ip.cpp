// HART-IP version 1 message codec and stream reassembler.
#include "hart/hart_ip.h"

#include <algorithm>
#include <stdexcept>

namespace hart::hart_ip {

// Turns HART-IP messages into bytes and back, and cuts a byte stream into messages. encode writes
// a header whose byte count covers header and body, and decode_header holds the checks that decode
// and the reassembler both rely on. reassembler::feed gathers bytes in buffer_ until the header is
// whole, lets it say how many more to take, and passes the finished message through decode. A bad
// header stops the reassembler for good, since its count can no longer be relied on to find the
// next message.
std::string_view type_name(message_type type) {
    switch (type) {
        case message_type::request: return "request";
        case message_type::response: return "response";
        case message_type::publish: return "publish";
        case message_type::error: return "error";
        case message_type::nak: return "NAK";
    }
    return "unknown message type";
}

std::string_view id_name(message_id id) {
    switch (id) {
        case message_id::session_initiate: return "session initiate";
        case message_id::session_close: return "session close";
        case message_id::keep_alive: return "keep-alive";
        case message_id::token_passing_pdu: return "token-passing PDU";
    }
    return "unknown message id";
}

// The message id changes the wording of two codes. A code without a case keeps its number in the
// text.
std::string status_text(message_id id, std::uint8_t code) {
    switch (code) {
        case status::success: return "success";
        case status::invalid_selection: return "invalid selection";
        case status::too_few_data_bytes: return "too few data bytes";
        case status::set_to_nearest:
            return id == message_id::session_initiate ? "warning: inactivity timer set to the nearest possible value"
                                                      : "warning";
        case status::version_not_supported: return "version not supported";
        case status::sessions_in_use: return "all available sessions in use";
        case status::access_restricted:
            return id == message_id::session_initiate ? "access restricted: session already established" : "access restricted";
    }
    return "status " + std::to_string(code);
}

std::string_view error_text(decode_error error) {
    switch (error) {
        case decode_error::truncated: return "message truncated";
        case decode_error::wrong_version: return "HART-IP version not supported";
        case decode_error::byte_count_too_small: return "byte count smaller than the header";
        case decode_error::byte_count_too_large: return "byte count above the largest message accepted";
        case decode_error::trailing_bytes: return "bytes after the message";
    }
    return "malformed message";
}

bytes encode(const message& content) {
    // This total goes into a two-byte field, high byte first, so max_message_bytes must not exceed
    // 65535.
    const std::size_t total = header_bytes + content.body.size();
    if (total > max_message_bytes) throw std::length_error("HART-IP message of " + std::to_string(total) + " bytes is too long");
    bytes wire(total);
    wire[0] = protocol_version;
    wire[1] = static_cast<std::uint8_t>(content.type);
    wire[2] = static_cast<std::uint8_t>(content.id);
    wire[3] = content.status;
    wire[4] = static_cast<std::uint8_t>(content.sequence >> 8);
    wire[5] = static_cast<std::uint8_t>(content.sequence);
    wire[6] = static_cast<std::uint8_t>(total >> 8);
    wire[7] = static_cast<std::uint8_t>(total);
    std::copy(content.body.begin(), content.body.end(), wire.begin() + header_bytes);
    return wire;
}

std::variant<header, decode_error> decode_header(std::span<const std::uint8_t> wire) noexcept {
    if (wire.size() < header_bytes) return decode_error::truncated;
    header out;
    out.version = wire[0];
    if (out.version != protocol_version) return decode_error::wrong_version;
    // Type and id are cast without a check, so they may hold values with no enumerator; type_name
    // and id_name have a fallback text for those.
    out.type = static_cast<message_type>(wire[1]);
    out.id = static_cast<message_id>(wire[2]);
    out.status = wire[3];
    out.sequence = static_cast<std::uint16_t>(wire[4] << 8 | wire[5]);
    out.byte_count = static_cast<std::uint16_t>(wire[6] << 8 | wire[7]);
    // A smaller count would put the end of the message inside its own header, and in feed the
    // subtraction wanted - buffer_.size() would wrap around.
    if (out.byte_count < header_bytes) return decode_error::byte_count_too_small;
    if (out.byte_count > max_message_bytes) return decode_error::byte_count_too_large;
    return out;
}

std::variant<message, decode_error> decode(std::span<const std::uint8_t> wire) {
    const auto read = decode_header(wire);
    if (const auto* error = std::get_if<decode_error>(&read)) return *error;
    const header& head = std::get<header>(read);
    if (wire.size() < head.byte_count) return decode_error::truncated;
    // The span must hold exactly one message; a stream that may carry several goes through the
    // reassembler.
    if (wire.size() > head.byte_count) return decode_error::trailing_bytes;
    return message{head.type, head.id, head.status, head.sequence, bytes(wire.begin() + header_bytes, wire.end())};
}

bytes encode_session_initiate(const session_initiate& body) {
    const std::uint32_t timer = body.inactivity_close_ms;
    // High byte first: 30000 ms is 0x7530 and goes out as 00 00 75 30.
    return bytes{body.master_type, static_cast<std::uint8_t>(timer >> 24), static_cast<std::uint8_t>(timer >> 16),
                 static_cast<std::uint8_t>(timer >> 8), static_cast<std::uint8_t>(timer)};
}

std::optional<session_initiate> decode_session_initiate(std::span<const std::uint8_t> body) noexcept {
    if (body.size() < 5) return std::nullopt;
    // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of int. Bytes
    // after the fifth are ignored.
    return session_initiate{body[0], static_cast<std::uint32_t>(body[1]) << 24 | static_cast<std::uint32_t>(body[2]) << 16 |
                                         static_cast<std::uint32_t>(body[3]) << 8 | body[4]};
}

// One call can finish no message, one or several. Messages completed before a bad header are still
// returned along with the error; later calls take no bytes and report the same error again.
reassembler::result reassembler::feed(std::span<const std::uint8_t> data) {
    result out;
    while (!failure_ && !data.empty()) {
        // First the header, then as many bytes as it announces: never more than one message held.
        std::size_t wanted = header_bytes;
        if (buffer_.size() >= header_bytes) {
            const auto read = decode_header(buffer_);
            wanted = std::get<header>(read).byte_count;  // checked when the header was completed
        }
        // buffer_ is shorter than wanted here because a finished message is cleared at once, so
        // the difference is at least 1 and each pass makes progress.
        const std::size_t take = std::min(wanted - buffer_.size(), data.size());
        buffer_.insert(buffer_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
        data = data.subspan(take);
        if (buffer_.size() == header_bytes) {
            const auto read = decode_header(buffer_);
            if (const auto* error = std::get_if<decode_error>(&read)) {
                failure_ = *error;
                rejected_ = buffer_;
                break;
            }
            // Without this update the test below would treat the bare header as a whole message.
            // If the count equals the header size, the body is empty and the message does complete
            // in this pass.
            wanted = std::get<header>(read).byte_count;
        }
        if (buffer_.size() == wanted) {
            // std::get cannot throw here: the header has passed its checks and the buffer size
            // equals the count.
            out.messages.push_back(std::get<message>(decode(buffer_)));
            buffer_.clear();
        }
    }
    if (failure_) {
        buffer_.clear();
        out.error = failure_;
    }
    return out;
}

std::optional<message> version_refusal(std::span<const std::uint8_t> header) noexcept {
    if (header.size() < header_bytes || header[0] == protocol_version) return std::nullopt;
    // Repeats the id and sequence number of the refused header so that the sender can match the
    // response to its request.
    return message{message_type::response, static_cast<message_id>(header[2]), status::version_not_supported,
                   static_cast<std::uint16_t>(header[4] << 8 | header[5]), {}};
}

}  // namespace hart::hart_ip

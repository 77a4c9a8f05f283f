// HART 5 frame codec: every length is checked before a byte is read.
#include "hart/frame.h"

#include <utility>

#include <stdexcept>

namespace hart {

// Builds HART frames into wire bytes and reads them back in layers. encode_request fills a frame
// for encode_frame, which closes it with the parity of everything after the preambles. In the
// other direction, read splits raw bytes into fields and reports a status, read_reply takes its
// result and separates the two status bytes from the data, and read_reply_to matches that reply
// against the request's address and command. The functions share no state, so a result depends on
// the arguments alone.
address address::short_form(std::uint8_t polling_address, bool primary_master, bool burst) {
    address a;
    a.octets[0] = static_cast<std::uint8_t>((polling_address & 0x0F) | (primary_master ? address_master_bit : 0) |
                                            (burst ? address_burst_bit : 0));
    return a;
}

address address::long_form(std::uint8_t manufacturer_code, std::uint8_t device_type, std::uint32_t device_id, bool primary_master,
                           bool burst) {
    address a;
    a.is_long = true;
    // The master and burst flags own the top two bits of this octet, so the manufacturer code is
    // cut to six bits first: 0x26 from a primary master without burst gives 0xA6. The device id
    // follows high byte first, 0x123456 as 12 34 56.
    a.octets = {static_cast<std::uint8_t>((manufacturer_code & 0x3F) | (primary_master ? address_master_bit : 0) |
                                          (burst ? address_burst_bit : 0)),
                device_type, static_cast<std::uint8_t>(device_id >> 16), static_cast<std::uint8_t>(device_id >> 8),
                static_cast<std::uint8_t>(device_id)};
    return a;
}

std::vector<std::string> device_status_names(std::uint8_t status) {
    static constexpr std::pair<std::uint8_t, const char*> bits[] = {
        {status_malfunction, "device malfunction"},
        {status_configuration_changed, "configuration changed"},
        {status_cold_start, "cold start"},
        {status_more_status, "more status available"},
        {status_loop_current_fixed, "loop current fixed"},
        {status_loop_current_saturated, "loop current saturated"},
        {status_non_pv_out_of_limits, "non-primary variable out of limits"},
        {status_pv_out_of_limits, "primary variable out of limits"},
    };
    std::vector<std::string> names;
    for (const auto& [bit, name] : bits)
        if (status & bit) names.emplace_back(name);
    return names;
}

bool address::is_broadcast() const noexcept {
    // Polling address 0 is an ordinary short address, so just the long form can be a broadcast.
    if (!is_long) return false;
    return (octets[0] & 0x3F) == 0 && octets[1] == 0 && octets[2] == 0 && octets[3] == 0 && octets[4] == 0;
}

bool address::same_device(const address& other) const noexcept {
    if (is_long != other.is_long) return false;
    // Compares six bits, not the four that polling_address() returns, so short addresses differing
    // in bit 4 or 5 are different devices.
    if (!is_long) return (octets[0] & 0x3F) == (other.octets[0] & 0x3F);
    return (octets[0] & 0x3F) == (other.octets[0] & 0x3F) && octets[1] == other.octets[1] && octets[2] == other.octets[2] &&
           octets[3] == other.octets[3] && octets[4] == other.octets[4];
}

std::uint8_t longitudinal_parity(std::span<const std::uint8_t> bytes) noexcept {
    std::uint8_t parity = 0;
    for (std::uint8_t b : bytes) parity ^= b;
    return parity;
}

bytes encode_frame(const frame& content, int preambles) {
    // The count field is one byte, so the cast below would cut a longer size and misplace the
    // check byte for a reader. In a reply the two status bytes count towards the 255.
    if (content.data.size() > 255) throw std::length_error("a HART frame carries at most 255 bytes after the byte count");
    bytes wire(static_cast<std::size_t>(preambles > 0 ? preambles : 0), preamble);
    // Marks the delimiter, because the parity leaves the preambles out; an odd number of 0xFF
    // bytes would change it.
    const std::size_t start = wire.size();
    const std::uint8_t long_bit = content.to.is_long ? delimiter_long_bit : 0;
    // The address decides the long bit whatever the caller's delimiter says, so the two cannot
    // disagree on the wire. This lets encode_request pass 0x02 for both forms: a long address
    // turns it into 0x82.
    wire.push_back(static_cast<std::uint8_t>((content.delimiter & ~delimiter_long_bit) | long_bit));
    wire.insert(wire.end(), content.to.octets.begin(), content.to.octets.begin() + static_cast<std::ptrdiff_t>(content.to.size()));
    wire.push_back(content.command);
    wire.push_back(static_cast<std::uint8_t>(content.data.size()));
    wire.insert(wire.end(), content.data.begin(), content.data.end());
    wire.push_back(longitudinal_parity(std::span(wire).subspan(start)));
    return wire;
}

bytes encode_request(const address& to, std::uint8_t command, std::span<const std::uint8_t> data, int preambles) {
    return encode_frame(frame{delimiter_request_short, to, command, bytes(data.begin(), data.end())}, preambles);
}

namespace {
bool known_delimiter(std::uint8_t d) noexcept {
    // Frame types 1 (burst), 2 (request), 6 (reply); no expansion bytes, no physical-layer bits.
    const std::uint8_t type = d & 0x07;
    // Bit 7 is left untested because it only selects the address width: 0x86 passes, 0x0A fails on
    // bit 3 and 0x03 on its type.
    return (d & 0x78) == 0 && (type == 1 || type == 2 || type == 6);
}
}  // namespace

// The status starts as incomplete, so the early returns for missing bytes leave it alone and keep
// the fields read so far. FF FF 02 80 00 00 82 gives two preambles, short address 0x80, command 0
// and no data; 02 ^ 80 ^ 00 ^ 00 = 82 matches the check byte.
read_frame read(std::span<const std::uint8_t> wire) noexcept {
    read_frame result;
    std::size_t at = 0;
    while (at < wire.size() && wire[at] == preamble) ++at;
    result.preambles = static_cast<int>(at);
    if (at == wire.size()) return result;  // incomplete: nothing but preambles
    const std::size_t start = at;
    const std::uint8_t delimiter = wire[at++];
    result.content.delimiter = delimiter;
    if (!known_delimiter(delimiter)) {
        result.status = read_status::bad_delimiter;
        return result;
    }
    // Must be set before size() is called, which derives 5 or 1 from this flag.
    result.content.to.is_long = delimiter & delimiter_long_bit;
    const std::size_t address_size = result.content.to.size();
    if (wire.size() - at < address_size) return result;
    for (std::size_t i = 0; i < address_size; ++i) result.content.to.octets[i] = wire[at + i];
    at += address_size;
    result.address_read = true;
    if (wire.size() - at < 2) return result;
    result.content.command = wire[at++];
    result.declared_count = wire[at++];
    // The extra one is the check byte: a declared count of 4 needs five more bytes.
    if (wire.size() - at < result.declared_count + 1) return result;
    result.content.data.assign(wire.begin() + static_cast<std::ptrdiff_t>(at),
                               wire.begin() + static_cast<std::ptrdiff_t>(at + result.declared_count));
    at += result.declared_count;
    const std::uint8_t check = wire[at++];
    result.trailing = wire.size() - at;
    // `at` is already past the check byte, so the length at - 1 - start covers the delimiter to
    // the last data byte. Trailing bytes do not affect the status.
    result.status = longitudinal_parity(wire.subspan(start, at - 1 - start)) == check ? read_status::complete : read_status::bad_parity;
    return result;
}

std::variant<reply, std::string> read_reply(std::span<const std::uint8_t> wire) {
    reply answer;
    answer.frame = read(wire);
    switch (answer.frame.status) {
    case read_status::incomplete: return std::string("the reply ends before its check byte");
    case read_status::bad_delimiter: return std::string("the reply starts with no HART delimiter");
    case read_status::bad_parity: return std::string("the reply's check byte does not match (longitudinal parity)");
    case read_status::complete: break;
    }
    // Masking drops the long bit, so 0x06 and 0x86 both pass, while the request and burst frames
    // that read accepts are turned away.
    if ((answer.frame.content.delimiter & 0x07) != (delimiter_reply_short & 0x07))
        return std::string("the frame is no reply (delimiter ") + hex_text(std::span(&answer.frame.content.delimiter, 1)) + ")";
    const bytes& body = answer.frame.content.data;
    if (body.size() < 2) return std::string("the reply holds fewer than the two status bytes");
    answer.first_status = body[0];
    answer.device_status = body[1];
    // Bit 7 decides how first_status is to be understood: 0x88 holds communication-error bits,
    // 0x40 is a response code.
    answer.comm_error = body[0] & comm_error_bit;
    answer.data.assign(body.begin() + 2, body.end());
    return answer;
}

std::variant<reply, std::string> read_reply_to(std::span<const std::uint8_t> wire, const address& to, std::uint8_t command) {
    std::variant<reply, std::string> result = read_reply(wire);
    const reply* answer = std::get_if<reply>(&result);
    if (!answer) return result;
    const address& from = answer->frame.content.to;
    if (from.is_long != to.is_long) return std::string("the reply's address width is not the request's");
    // same_device ignores the master bit, so it is compared separately; a reply meant for the
    // other master is refused.
    if (!from.same_device(to) || from.primary_master() != to.primary_master()) return std::string("the reply comes from another address");
    if (answer->frame.content.command != command)
        return "the reply answers command " + std::to_string(answer->frame.content.command) + ", not " + std::to_string(command);
    return result;
}

std::string hex_text(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// The two digits of a byte must be adjacent: "FF-82" gives two bytes, but "F F" fails because the
// blank stands where the low digit belongs. Text without digits, such as an empty one, gives an
// empty vector rather than nullopt.
std::optional<bytes> parse_hex(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes result;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ':' || c == '-') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const int high = digit(c), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        result.push_back(static_cast<std::uint8_t>(high << 4 | low));
        i += 2;
    }
    return result;
}

}  // namespace hart

// The I/O system's command codecs: every length is checked before a byte is read.
#include "hart/io_system.h"

#include <stdexcept>

#include "hart/values.h"

namespace hart::io_system {

namespace {

// Written ahead of the identity layout and demanded by the decoder; with the layout's 21 bytes it
// makes up the 22 of the reply.
constexpr std::uint8_t identity_lead = 254;
// Selects the frame type from a delimiter, leaving out the long bit, so short and long frames
// compare alike.
constexpr std::uint8_t frame_type_bits = 0x07;
constexpr std::uint8_t expansion_bits = 0x60;
constexpr std::size_t wrapped_request_lead = 3;  // card, channel, preambles
constexpr std::size_t wrapped_reply_lead = 2;    // card, channel

// The fixed layouts, each written once and walked by both the writer and the reader: a field's
// width follows from its type (1 or 2 bytes, 3 for a 24-bit device id, 32 for a long tag).
template <class Walk, class Identity>
void identity_layout(Walk& walk, Identity& v) {
    // The order of the calls is the order on the wire. Walk is a field_writer or a field_reader,
    // and the value type is deduced as const for the writer and mutable for the reader, so one
    // definition serves both directions.
    walk(v.expanded_device_type)(v.request_preambles)(v.universal_revision)(v.device_revision)(v.software_revision)
        (v.hardware_revision_and_signalling)(v.flags)(v.device_id)(v.response_preambles)(v.max_device_variables)
        (v.configuration_change_counter)(v.extended_status)(v.manufacturer)(v.private_label)(v.device_profile);
}
template <class Walk, class Capabilities>
void capabilities_layout(Walk& walk, Capabilities& v) {
    // One byte each except devices_detected, which takes 2: 8 bytes in all.
    walk(v.max_cards)(v.max_channels)(v.max_sub_devices_per_channel)(v.devices_detected)(v.max_delayed_responses)(v.master_mode)(v.retry_count);
}
template <class Walk, class Summary>
void summary_layout(Walk& walk, Summary& v) {
    // The widths are 2+1+1+2+2+3+1+32+1+1+2 = 48 bytes, with the tag always at its full width.
    walk(v.index)(v.card)(v.channel)(v.manufacturer)(v.expanded_device_type)(v.device_id)(v.universal_revision)(v.long_tag)
        (v.device_revision)(v.device_profile)(v.private_label);
}

void put_long_tag(bytes& out, const std::string& tag) {
    // Checked before anything is appended; a longer tag would also make the padding count below
    // wrap. A tag of 12 characters gets 20 blanks.
    if (tag.size() > long_tag_bytes) throw std::length_error("a long tag holds at most 32 characters: \"" + tag + "\"");
    out.insert(out.end(), tag.begin(), tag.end());
    out.insert(out.end(), long_tag_bytes - tag.size(), ' ');
}

std::string trimmed_tag(std::span<const std::uint8_t> field) {
    std::string tag(field.begin(), field.end());
    // The explicit length 2 keeps the NUL in the set, which a plain string literal would end at.
    // Blanks inside the tag stay, and a field of nothing but padding becomes an empty string.
    const auto end = tag.find_last_not_of(std::string(" \0", 2));
    tag.erase(end == std::string::npos ? 0 : end + 1);
    return tag;
}

// Picks each field's width by overload on its C++ type, so changing a member's type in one of the
// structs changes the layout on the wire. Every 32-bit member is written as 3 bytes.
class field_writer {
public:
    // Keeps a reference and appends to it, so the buffer must outlive the writer.
    explicit field_writer(bytes& out) : out_(out) {}
    field_writer& operator()(std::uint8_t value) { return put(value, 1); }
    field_writer& operator()(std::uint16_t value) { return put(value, 2); }
    field_writer& operator()(std::uint32_t device_id) { return put(device_id, 3); }
    field_writer& operator()(const std::string& tag) {
        put_long_tag(out_, tag);
        return *this;
    }

private:
    field_writer& put(std::uint32_t value, int width) {
        put_unsigned(out_, value, width);
        return *this;
    }
    bytes& out_;
};

// Reads the fields one after another while the data lasts; complete() tells whether it did.
class field_reader {
public:
    explicit field_reader(std::span<const std::uint8_t> data) : data_(data) {}
    field_reader& operator()(std::uint8_t& value) { return get(value, 1); }
    field_reader& operator()(std::uint16_t& value) { return get(value, 2); }
    field_reader& operator()(std::uint32_t& device_id) { return get(device_id, 3); }
    field_reader& operator()(std::string& tag) {
        // When the data has run out the tag keeps its value, as the numeric fields do in get().
        if (const auto field = take(long_tag_bytes)) tag = trimmed_tag(*field);
        return *this;
    }
    bool complete() const noexcept { return complete_; }

private:
    template <class Value>
    field_reader& get(Value& value, std::size_t width) {
        if (const auto field = take(width)) value = static_cast<Value>(get_unsigned(*field, static_cast<int>(width)));
        return *this;
    }
    std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
        // at_ never passes the size, so the subtraction cannot wrap. The failure sticks: if 2
        // bytes are left for a 3-byte field, a following 1-byte field must not pick up one of them
        // as its own.
        if (!complete_ || data_.size() - at_ < count) {
            complete_ = false;
            return std::nullopt;
        }
        const auto field = data_.subspan(at_, count);
        at_ += count;
        return field;
    }
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    bool complete_ = true;
};

template <class Value, class Layout>
bytes encode_fixed(const Value& value, Layout layout, bytes out = {}) {
    // The writer appends to whatever `out` already holds, which is how the identity gets its lead
    // byte.
    field_writer writer(out);
    layout(writer, value);
    return out;
}

template <class Value, class Layout>
std::optional<Value> decode_fixed(std::span<const std::uint8_t> data, Layout layout) {
    field_reader reader(data);
    Value value;
    layout(reader, value);
    // A partly filled value is dropped here, so the layouts need no length checks of their own.
    // Surplus is not looked at: a summary of 50 bytes decodes from its first 48.
    if (!reader.complete()) return std::nullopt;
    return value;
}

// The embedded frame from its delimiter to its last data byte.
void put_embedded(bytes& out, const frame& embedded) {
    // The byte count is a single byte on the wire, so a larger size would be cut by the cast
    // below. Checking first leaves `out` untouched on failure.
    if (embedded.data.size() > 255) throw std::length_error("an embedded HART frame carries at most 255 data bytes");
    // The long bit follows the address whatever the caller's delimiter says, so that the reader,
    // which derives the address length from this bit, finds the command in the right place.
    out.push_back(static_cast<std::uint8_t>((embedded.delimiter & ~delimiter_long_bit) | (embedded.to.is_long ? delimiter_long_bit : 0)));
    out.insert(out.end(), embedded.to.octets.begin(), embedded.to.octets.begin() + static_cast<std::ptrdiff_t>(embedded.to.size()));
    out.push_back(embedded.command);
    out.push_back(static_cast<std::uint8_t>(embedded.data.size()));
    out.insert(out.end(), embedded.data.begin(), embedded.data.end());
}

// An embedded frame of the given frame type that ends exactly with `data`.
std::optional<frame> read_embedded(std::span<const std::uint8_t> data, std::uint8_t frame_type) {
    if (data.empty()) return std::nullopt;
    frame out;
    out.delimiter = data[0];
    // The type must match, and any expansion bit refuses the frame, because expansion bytes would
    // shift the fields that follow.
    if ((out.delimiter & frame_type_bits) != frame_type || (out.delimiter & expansion_bits) != 0) return std::nullopt;
    // Set before size() is asked, since the address length depends on it.
    out.to.is_long = out.delimiter & delimiter_long_bit;
    const std::size_t address_end = 1 + out.to.size();
    // Command and byte count must follow the address: at least 4 bytes with a short address (1 + 1
    // + 2) and 8 with a long one (1 + 5 + 2).
    if (data.size() < address_end + 2) return std::nullopt;
    std::copy(data.begin() + 1, data.begin() + static_cast<std::ptrdiff_t>(address_end), out.to.octets.begin());
    out.command = data[address_end];
    const std::size_t count = data[address_end + 1];
    const auto rest = data.subspan(address_end + 2);
    // Too few and too many bytes are both refused; with a count of 4, only 4 remaining bytes pass.
    if (rest.size() != count) return std::nullopt;
    out.data.assign(rest.begin(), rest.end());
    return out;
}

}  // namespace

bytes encode_identity(const identity7& identity) {
    // A generic lambda, because identity_layout is a template and cannot be passed by name before
    // its types are known.
    return encode_fixed(identity, [](auto& walk, auto& v) { identity_layout(walk, v); }, bytes{identity_lead});
}

std::optional<identity7> decode_identity(std::span<const std::uint8_t> data) {
    // The lead is checked and removed here, so the layout starts at the expanded device type.
    if (data.empty() || data[0] != identity_lead) return std::nullopt;
    return decode_fixed<identity7>(data.subspan(1), [](auto& walk, auto& v) { identity_layout(walk, v); });
}

bytes encode_long_tag(const std::string& tag) {
    bytes out;
    put_long_tag(out, tag);
    return out;
}

std::optional<std::string> decode_long_tag(std::span<const std::uint8_t> data) {
    // Unlike encoding, which refuses a long tag, this accepts longer data and reads only the first
    // 32 bytes.
    if (data.size() < long_tag_bytes) return std::nullopt;
    return trimmed_tag(data.first(long_tag_bytes));
}

bytes encode_capabilities(const capabilities& value) {
    return encode_fixed(value, [](auto& walk, auto& v) { capabilities_layout(walk, v); });
}

std::optional<capabilities> decode_capabilities(std::span<const std::uint8_t> data) {
    return decode_fixed<capabilities>(data, [](auto& walk, auto& v) { capabilities_layout(walk, v); });
}

bytes encode_summary_request(std::uint16_t index) {
    bytes out;
    put_unsigned(out, index, 2);
    return out;
}

std::optional<std::uint16_t> decode_summary_request(std::span<const std::uint8_t> data) {
    if (data.size() < summary_request_bytes) return std::nullopt;
    return static_cast<std::uint16_t>(get_unsigned(data, 2));
}

bytes encode_summary(const sub_device_summary& summary) {
    return encode_fixed(summary, [](auto& walk, auto& v) { summary_layout(walk, v); });
}

std::optional<sub_device_summary> decode_summary(std::span<const std::uint8_t> data) {
    return decode_fixed<sub_device_summary>(data, [](auto& walk, auto& v) { summary_layout(walk, v); });
}

address long_address_of(std::uint16_t expanded_device_type, std::uint32_t device_id, bool primary_master) {
    // The upper byte goes first and the cast keeps the lower one: 0x1A2B is passed on as 0x1A and
    // 0x2B.
    return address::long_form(static_cast<std::uint8_t>(expanded_device_type >> 8), static_cast<std::uint8_t>(expanded_device_type), device_id,
                              primary_master);
}

bytes encode_77_request(std::uint8_t card, std::uint8_t channel, std::uint8_t preambles, const frame& embedded) {
    bytes out{card, channel, preambles};
    put_embedded(out, embedded);
    return out;
}

std::optional<wrapped_frame> decode_77_request(std::span<const std::uint8_t> data) {
    if (data.size() < wrapped_request_lead) return std::nullopt;
    // The short-form delimiter serves as the frame type here; since only the type bits are
    // compared, long-address requests match as well.
    auto embedded = read_embedded(data.subspan(wrapped_request_lead), delimiter_request_short);
    if (!embedded) return std::nullopt;
    return wrapped_frame{data[0], data[1], data[2], std::move(*embedded)};
}

bytes encode_77_reply(std::uint8_t card, std::uint8_t channel, const frame& embedded_reply) {
    // No preamble count, unlike in the request, so the embedded frame starts one byte earlier.
    bytes out{card, channel};
    put_embedded(out, embedded_reply);
    return out;
}

std::optional<wrapped_frame> decode_77_reply(std::span<const std::uint8_t> data) {
    if (data.size() < wrapped_reply_lead) return std::nullopt;
    auto embedded = read_embedded(data.subspan(wrapped_reply_lead), delimiter_reply_short);
    // Callers can take the response code and device status from data[0] and data[1] without
    // checking the size again.
    if (!embedded || embedded->data.size() < 2) return std::nullopt;
    // The reply carries no preamble count, so the field is set to 0.
    return wrapped_frame{data[0], data[1], 0, std::move(*embedded)};
}

}  // namespace hart::io_system

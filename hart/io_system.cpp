// The I/O system's command codecs: every length is checked before a byte is read.
#include "hart/io_system.h"

#include <stdexcept>

#include "hart/values.h"

namespace hart::io_system {

namespace {

constexpr std::uint8_t identity_lead = 254;
constexpr std::uint8_t frame_type_bits = 0x07;
constexpr std::uint8_t expansion_bits = 0x60;
constexpr std::size_t wrapped_request_lead = 3;  // card, channel, preambles
constexpr std::size_t wrapped_reply_lead = 2;    // card, channel

// Reads big-endian fields one after another; the caller has checked the length.
class field_reader {
public:
    explicit field_reader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint32_t next(int width) {
        const std::uint32_t value = get_unsigned(data_.subspan(at_, static_cast<std::size_t>(width)), width);
        at_ += static_cast<std::size_t>(width);
        return value;
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next(1)); }
    std::uint16_t word() { return static_cast<std::uint16_t>(next(2)); }
    std::span<const std::uint8_t> take(std::size_t count) {
        const auto part = data_.subspan(at_, count);
        at_ += count;
        return part;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

void put_long_tag(bytes& out, const std::string& tag) {
    if (tag.size() > long_tag_bytes) throw std::length_error("a long tag holds at most 32 characters: \"" + tag + "\"");
    out.insert(out.end(), tag.begin(), tag.end());
    out.insert(out.end(), long_tag_bytes - tag.size(), ' ');
}

std::string trimmed_tag(std::span<const std::uint8_t> field) {
    std::string tag(field.begin(), field.end());
    const auto end = tag.find_last_not_of(std::string(" \0", 2));
    tag.erase(end == std::string::npos ? 0 : end + 1);
    return tag;
}

// The embedded frame from its delimiter to its last data byte.
void put_embedded(bytes& out, const frame& embedded) {
    if (embedded.data.size() > 255) throw std::length_error("an embedded HART frame carries at most 255 data bytes");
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
    if ((out.delimiter & frame_type_bits) != frame_type || (out.delimiter & expansion_bits) != 0) return std::nullopt;
    out.to.is_long = out.delimiter & delimiter_long_bit;
    const std::size_t address_end = 1 + out.to.size();
    if (data.size() < address_end + 2) return std::nullopt;
    std::copy(data.begin() + 1, data.begin() + static_cast<std::ptrdiff_t>(address_end), out.to.octets.begin());
    out.command = data[address_end];
    const std::size_t count = data[address_end + 1];
    const auto rest = data.subspan(address_end + 2);
    if (rest.size() != count) return std::nullopt;
    out.data.assign(rest.begin(), rest.end());
    return out;
}

}  // namespace

bytes encode_identity(const identity7& identity) {
    bytes out{identity_lead};
    put_unsigned(out, identity.expanded_device_type, 2);
    out.insert(out.end(), {identity.request_preambles, identity.universal_revision, identity.device_revision, identity.software_revision,
                           identity.hardware_revision_and_signalling, identity.flags});
    put_unsigned(out, identity.device_id, 3);
    out.insert(out.end(), {identity.response_preambles, identity.max_device_variables});
    put_unsigned(out, identity.configuration_change_counter, 2);
    out.push_back(identity.extended_status);
    put_unsigned(out, identity.manufacturer, 2);
    put_unsigned(out, identity.private_label, 2);
    out.push_back(identity.device_profile);
    return out;
}

std::optional<identity7> decode_identity(std::span<const std::uint8_t> data) {
    if (data.size() < identity7_bytes || data[0] != identity_lead) return std::nullopt;
    field_reader in(data.subspan(1));
    identity7 out;
    out.expanded_device_type = in.word();
    out.request_preambles = in.byte();
    out.universal_revision = in.byte();
    out.device_revision = in.byte();
    out.software_revision = in.byte();
    out.hardware_revision_and_signalling = in.byte();
    out.flags = in.byte();
    out.device_id = in.next(3);
    out.response_preambles = in.byte();
    out.max_device_variables = in.byte();
    out.configuration_change_counter = in.word();
    out.extended_status = in.byte();
    out.manufacturer = in.word();
    out.private_label = in.word();
    out.device_profile = in.byte();
    return out;
}

bytes encode_long_tag(const std::string& tag) {
    bytes out;
    put_long_tag(out, tag);
    return out;
}

std::optional<std::string> decode_long_tag(std::span<const std::uint8_t> data) {
    if (data.size() < long_tag_bytes) return std::nullopt;
    return trimmed_tag(data.first(long_tag_bytes));
}

bytes encode_capabilities(const capabilities& value) {
    bytes out{value.max_cards, value.max_channels, value.max_sub_devices_per_channel};
    put_unsigned(out, value.devices_detected, 2);
    out.insert(out.end(), {value.max_delayed_responses, value.master_mode, value.retry_count});
    return out;
}

std::optional<capabilities> decode_capabilities(std::span<const std::uint8_t> data) {
    if (data.size() < capabilities_bytes) return std::nullopt;
    field_reader in(data);
    capabilities out;
    out.max_cards = in.byte();
    out.max_channels = in.byte();
    out.max_sub_devices_per_channel = in.byte();
    out.devices_detected = in.word();
    out.max_delayed_responses = in.byte();
    out.master_mode = in.byte();
    out.retry_count = in.byte();
    return out;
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
    bytes out;
    put_unsigned(out, summary.index, 2);
    out.insert(out.end(), {summary.card, summary.channel});
    put_unsigned(out, summary.manufacturer, 2);
    put_unsigned(out, summary.expanded_device_type, 2);
    put_unsigned(out, summary.device_id, 3);
    out.push_back(summary.universal_revision);
    put_long_tag(out, summary.long_tag);
    out.insert(out.end(), {summary.device_revision, summary.device_profile});
    put_unsigned(out, summary.private_label, 2);
    return out;
}

std::optional<sub_device_summary> decode_summary(std::span<const std::uint8_t> data) {
    if (data.size() < summary_bytes) return std::nullopt;
    field_reader in(data);
    sub_device_summary out;
    out.index = in.word();
    out.card = in.byte();
    out.channel = in.byte();
    out.manufacturer = in.word();
    out.expanded_device_type = in.word();
    out.device_id = in.next(3);
    out.universal_revision = in.byte();
    out.long_tag = trimmed_tag(in.take(long_tag_bytes));
    out.device_revision = in.byte();
    out.device_profile = in.byte();
    out.private_label = in.word();
    return out;
}

address long_address_of(std::uint16_t expanded_device_type, std::uint32_t device_id, bool primary_master) {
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
    auto embedded = read_embedded(data.subspan(wrapped_request_lead), delimiter_request_short);
    if (!embedded) return std::nullopt;
    return wrapped_frame{data[0], data[1], data[2], std::move(*embedded)};
}

bytes encode_77_reply(std::uint8_t card, std::uint8_t channel, const frame& embedded_reply) {
    bytes out{card, channel};
    put_embedded(out, embedded_reply);
    return out;
}

std::optional<wrapped_frame> decode_77_reply(std::span<const std::uint8_t> data) {
    if (data.size() < wrapped_reply_lead) return std::nullopt;
    auto embedded = read_embedded(data.subspan(wrapped_reply_lead), delimiter_reply_short);
    if (!embedded || embedded->data.size() < 2) return std::nullopt;
    return wrapped_frame{data[0], data[1], 0, std::move(*embedded)};
}

}  // namespace hart::io_system

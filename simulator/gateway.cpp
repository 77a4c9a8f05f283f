// The simulated I/O system: its own commands, the delivery to its sub-devices, and the factory
// layout of cards and channels.
#include "simulator/gateway.h"

#include <algorithm>
#include <string>
#include <stdexcept>
#include <utility>

namespace simulator {

namespace io = hart::io_system;
namespace response = hart::response;

namespace {

// A 77 reply that would not fit one frame (never for the QRV 410's short replies).
constexpr std::uint8_t reply_does_not_fit = 6;  // device-specific command error
// A frame carries its data length in one byte, so 255 is the ceiling; the two status bytes count
// towards it.
constexpr std::size_t most_frame_data = 255;

// The low three bits hold the frame type. Masking drops the long-address bit, so short and long
// requests both pass, while replies and burst frames do not.
bool is_request(const hart::frame& content) { return (content.delimiter & 0x07) == hart::delimiter_request_short; }

// Card and channel count from 0, so with at most 99 of each the longest tag is "TT-98-98", exactly
// the eight characters a tag holds.
std::string tag_of(std::uint8_t card, std::uint8_t channel) { return "TT-" + std::to_string(card) + "-" + std::to_string(channel); }

// Fields are written straight into the state, without the limit checks of set_field, so the caller
// must pass values that fit. The serial number is built from the same id to keep the two in step.
device factory_sub_device(std::uint32_t device_id, std::string tag, std::uint8_t polling_address) {
    device_state state = factory_state();
    state.device_id = device_id;
    state.kv_serial_no = "KV" + std::to_string(device_id);
    state.tag = std::move(tag);
    state.polling_address = polling_address;
    return device(std::move(state));
}

}  // namespace

// The arguments are moved into the members first, so the checks below read the members; the
// parameters are already emptied.
gateway::gateway(gateway_identity identity, std::uint8_t cards, std::uint8_t channels, std::vector<sub_device_slot> sub_devices)
    : identity_(std::move(identity)), cards_(cards), channels_(channels), sub_devices_(std::move(sub_devices)) {
    if (identity_.long_tag.size() > io::long_tag_bytes)
        throw std::invalid_argument("the gateway's long tag holds at most 32 characters: \"" + identity_.long_tag + "\"");
    // Slot positions count from 0: with 2 cards, card 2 is already beyond. Absent slots are
    // checked too, since they can be made present later.
    for (const sub_device_slot& slot : sub_devices_)
        if (slot.card >= cards_ || slot.channel >= channels_)
            throw std::invalid_argument("a sub-device on card " + std::to_string(slot.card) + ", channel " + std::to_string(slot.channel) +
                                        " lies beyond the gateway's " + std::to_string(cards_) + " cards of " + std::to_string(channels_) +
                                        " channels");
}

hart::address gateway::own_address() const { return io::long_address_of(identity_.expanded_device_type, identity_.device_id); }

// Built anew on each call, so a changed `present` flag shows at once and shifts the numbers of the
// sub-devices after it. The pointers lead into `sub_devices_` and hold only while that vector
// keeps its elements in place.
std::vector<const sub_device_slot*> gateway::detected() const {
    std::vector<const sub_device_slot*> order;
    for (const sub_device_slot& slot : sub_devices_)
        if (slot.present) order.push_back(&slot);
    // Devices sharing a channel keep their stored order, which needs the stable sort. With two
    // channels and two multidrop devices the order is TT-0-0, TT-0-0.1, TT-0-0.2, TT-0-1.
    std::ranges::stable_sort(order, [](const sub_device_slot* a, const sub_device_slot* b) {
        return std::pair(a->card, a->channel) < std::pair(b->card, b->channel);
    });
    return order;
}

std::optional<hart::bytes> gateway::answer(std::span<const std::uint8_t> request) {
    const hart::read_frame in = hart::read(request);
    // Incomplete frames and wrong check bytes pass this test as long as the address was read,
    // because whoever is addressed decides what to do about them.
    if (in.status == hart::read_status::bad_delimiter || !in.address_read || !is_request(in.content)) return std::nullopt;
    const hart::address& to = in.content.to;
    // A short address with either 0x30 bit set never matches, so a polling address above 15 is not
    // mistaken for its low four bits.
    const bool own = to.is_long ? to.same_device(own_address())
                                : (to.octets[0] & 0x30) == 0 && to.polling_address() == (identity_.polling_address & 0x0F);
    if (!own) {
        // Factory sub-devices on different channels share polling address 0, so a short address
        // could not single one out; those are reached through command 77.
        if (!to.is_long || to.is_broadcast()) return std::nullopt;
        // Card and channel play no part here. The request goes on unchanged, check byte included,
        // and the first present slot with that address takes it.
        for (sub_device_slot& slot : sub_devices_)
            if (slot.present && to.same_device(slot.unit.own_address())) return slot.unit.answer(request);
        return std::nullopt;
    }
    if (in.status == hart::read_status::incomplete) return std::nullopt;

    hart::frame reply;
    reply.delimiter = to.is_long ? hart::delimiter_reply_long : hart::delimiter_reply_short;
    reply.to = to;
    // Only the burst bit is cleared; the rest of the address, including which master asked, is
    // echoed.
    reply.to.octets[0] &= static_cast<std::uint8_t>(~hart::address_burst_bit);
    reply.command = in.content.command;
    // The command is not executed on a wrong check byte, since its number or data may be damaged.
    if (in.status == hart::read_status::bad_parity) {
        reply.data = {static_cast<std::uint8_t>(hart::comm_error_bit | hart::comm_longitudinal_parity), 0};
    } else {
        const auto outcome = execute(in.content.command, in.content.data);
        if (!outcome) return std::nullopt;
        reply.data = {outcome->code, 0};
        // 253 data bytes plus the two status bytes just fit; with 254 the data is dropped and the
        // reply holds only the error code and device status 0.
        if (reply.data.size() + outcome->data.size() > most_frame_data) {
            reply.data[0] = reply_does_not_fit;
        } else {
            reply.data.insert(reply.data.end(), outcome->data.begin(), outcome->data.end());
        }
    }
    return hart::encode_frame(reply, identity_.response_preambles);
}

std::optional<gateway::result> gateway::execute(std::uint8_t command, std::span<const std::uint8_t> data) {
    switch (command) {
    case io::read_identity:
        return result{response::success,
                      io::encode_identity({.expanded_device_type = identity_.expanded_device_type,
                                           .request_preambles = identity_.request_preambles,
                                           .universal_revision = 7,
                                           .device_revision = identity_.device_revision,
                                           .software_revision = identity_.software_revision,
                                           .hardware_revision_and_signalling = identity_.hardware_revision_and_signalling,
                                           .flags = 0,
                                           .device_id = identity_.device_id,
                                           .response_preambles = identity_.response_preambles,
                                           .max_device_variables = 0,
                                           .configuration_change_counter = identity_.configuration_change_counter,
                                           .extended_status = 0,
                                           .manufacturer = identity_.manufacturer,
                                           .private_label = identity_.private_label,
                                           .device_profile = io::profile_io_system})};
    case io::read_long_tag: return result{response::success, io::encode_long_tag(identity_.long_tag)};
    case io::read_capabilities: {
        // The gateway counts itself, as it is index 0 of command 84: three present sub-devices
        // give 4, and the valid indexes are 0 to 3.
        const auto detected_count = static_cast<std::uint16_t>(detected().size() + 1);
        return result{response::success, io::encode_capabilities({.max_cards = cards_,
                                                                  .max_channels = channels_,
                                                                  .max_sub_devices_per_channel = gateway_sub_devices_per_channel,
                                                                  .devices_detected = detected_count,
                                                                  .max_delayed_responses = 0,
                                                                  .master_mode = 1,
                                                                  .retry_count = gateway_retry_count})};
    }
    case io::read_sub_device_summary: {
        const auto index = io::decode_summary_request(data);
        if (!index) return result{response::too_few_data_bytes, {}};
        const auto order = detected();
        // An index equal to the size is still valid, because sub-devices start at 1 and are looked
        // up at index - 1.
        if (*index > order.size()) return result{response::invalid_selection, {}};
        return result{response::success, io::encode_summary(summary(*index, *index == 0 ? nullptr : order[*index - 1]))};
    }
    case io::send_to_sub_device: return send_to_sub_device(data);
    default: return result{response::not_implemented, {}};
    }
}

std::optional<gateway::result> gateway::send_to_sub_device(std::span<const std::uint8_t> data) {
    const auto wrapped = io::decode_77_request(data);
    if (!wrapped) return result{response::too_few_data_bytes, {}};
    // The card is checked first, so a request with both wrong gets the card's code.
    if (wrapped->card >= cards_) return result{io::invalid_card, {}};
    if (wrapped->channel >= channels_) return result{io::invalid_channel, {}};
    const hart::bytes wire = hart::encode_frame(wrapped->embedded, wrapped->preambles);
    // Every device on the loop hears the frame; the one it is addressed to answers.
    std::optional<hart::bytes> heard;
    // The loop goes on after a reply: each present device on the channel must process the frame,
    // though only the first reply is kept.
    for (sub_device_slot& slot : sub_devices_) {
        if (!slot.present || slot.card != wrapped->card || slot.channel != wrapped->channel) continue;
        auto reply = slot.unit.answer(wire);
        if (reply && !heard) heard = std::move(reply);
    }
    if (!heard) return std::nullopt;
    const hart::read_frame back = hart::read(*heard);
    // A reply with a wrong check byte, such as `fault_bad_parity` produces, ends as silence. The
    // mask accepts short and long replies alike.
    if (back.status != hart::read_status::complete || (back.content.delimiter & 0x07) != (hart::delimiter_reply_short & 0x07)) return std::nullopt;
    return result{response::success, io::encode_77_reply(wrapped->card, wrapped->channel, back.content)};
}

// A null slot stands for the gateway itself, reported as index 0 on card 0, channel 0.
io::sub_device_summary gateway::summary(std::uint16_t index, const sub_device_slot* slot) const {
    if (!slot)
        return {.index = 0, .card = 0, .channel = 0, .manufacturer = identity_.manufacturer, .expanded_device_type = identity_.expanded_device_type,
                .device_id = identity_.device_id, .universal_revision = 7, .long_tag = identity_.long_tag,
                .device_revision = identity_.device_revision, .device_profile = io::profile_io_system, .private_label = identity_.private_label};
    // A HART 5 sub-device has no long tag: its 8-character tag stands in, padded with blanks.
    const device_state& s = slot->unit.state();
    const auto manufacturer = static_cast<std::uint8_t>(s.manufacturer_id);
    // State fields are 64-bit integers, so each is cut to its width in the reply; the device id
    // keeps its low 24 bits, as in a long address.
    return {.index = index, .card = slot->card, .channel = slot->channel, .manufacturer = manufacturer,
            .expanded_device_type = io::legacy_expanded_device_type(manufacturer, static_cast<std::uint8_t>(s.device_type)),
            .device_id = static_cast<std::uint32_t>(s.device_id) & 0xFFFFFF, .universal_revision = static_cast<std::uint8_t>(s.universal_revision),
            .long_tag = s.tag.substr(0, io::long_tag_bytes), .device_revision = static_cast<std::uint8_t>(s.transmitter_revision),
            .device_profile = io::profile_process_automation_device, .private_label = static_cast<std::uint16_t>(s.private_label_distributor)};
}

gateway make_gateway(std::uint8_t cards, std::uint8_t channels, std::uint8_t multidrop_on_first_channel) {
    // The limit also keeps ids apart: the highest is 200000 + 98 * 1000 + 98 = 298098, below the
    // multidrop ids from 300001.
    if (cards > 99 || channels > 99) throw std::invalid_argument("a simulated gateway has at most 99 cards of 99 channels");
    // Polling address 0 belongs to the channel's ordinary device, which leaves 15.
    if (multidrop_on_first_channel > 15) throw std::invalid_argument("a HART loop takes multidrop devices at polling addresses 1 to 15 only");
    if (multidrop_on_first_channel > 0 && (cards == 0 || channels == 0))
        throw std::invalid_argument("multidrop devices need a first channel to be on");
    std::vector<sub_device_slot> slots;
    for (std::uint8_t card = 0; card < cards; ++card)
        for (std::uint8_t channel = 0; channel < channels; ++channel)
            slots.push_back({card, channel, factory_sub_device(200000 + card * 1000U + channel, tag_of(card, channel), 0)});
    for (std::uint8_t polling = 1; polling <= multidrop_on_first_channel; ++polling) {
        // One hex digit keeps the tag at eight characters: polling address 11 gives "TT-0-0.B",
        // where decimal would need nine. The limit of 15 keeps the lookup inside the 16 digits.
        const std::string tag = std::string("TT-0-0.") + "0123456789ABCDEF"[polling];
        slots.push_back({0, 0, factory_sub_device(300000U + polling, tag, polling)});
    }
    return gateway({}, cards, channels, std::move(slots));
}

}  // namespace simulator

// The command-77 link: wrapping a request for the I/O system and unwrapping its reply.
#include "hart/sub_device_link.h"

#include <algorithm>
#include <string>
#include <variant>

#include "hart/io_system.h"

namespace hart {

namespace {

// Card, channel, preambles, and the embedded frame's delimiter, long address, command and count.
constexpr std::size_t wrapping_bytes = 3 + 1 + 5 + 1 + 1;
// One byte counts the data of the outer request, so the wrapped frame's data may fill at most 255
// - 11 = 244 bytes.
constexpr std::size_t most_wrapped_data = 255 - wrapping_bytes;

}  // namespace

exchange command77_link::transfer(std::span<const std::uint8_t> request) {
    // Cleared first, so that a refusal from an earlier transfer is not read as the reason for this
    // one.
    last_refusal_.reset();
    exchange result;
    // The time of the request alone stands for every return without a reply; it is replaced once a
    // frame is unwrapped.
    result.wire_time = exchange_time(request.size(), std::nullopt);
    const read_frame in = read(request);
    // The mask drops the long-address bit, so short (0x02) and long (0x82) requests both pass.
    if (in.status != read_status::complete || (in.content.delimiter & 0x07) != delimiter_request_short) {
        last_refusal_ = "the request is no complete HART request frame: not sent in command 77";
        return result;
    }
    if (in.content.data.size() > most_wrapped_data) {
        last_refusal_ = "the request carries " + std::to_string(in.content.data.size()) + " data bytes, too many to wrap in command 77 (at most " +
                        std::to_string(most_wrapped_data) + ")";
        return result;
    }
    // The count travels as a single byte; without the clamp, 256 would wrap to 0.
    const auto preambles = static_cast<std::uint8_t>(std::min(in.preambles, 255));
    const bytes wrapped = io_system::encode_77_request(card_, channel_, preambles, in.content);
    const exchange carried = carrier_.transfer(encode_request(gateway_, io_system::send_to_sub_device, wrapped, master_request_preambles));
    if (!carried.reply) return result;
    const auto read_back = read_reply_to(*carried.reply, gateway_, io_system::send_to_sub_device);
    const auto* outer = std::get_if<reply>(&read_back);
    // A reply that can't be read, or a communication error on the gateway's side, counts as
    // silence and leaves last_refusal_ empty.
    if (!outer || outer->comm_error) return result;
    const auto unwrapped = io_system::decode_77_reply(outer->data);
    // Decoding comes before the response code is looked at: an embedded frame is used even when
    // the outer status is not success.
    if (!unwrapped) {
        if (outer->first_status != response::success)
            last_refusal_ = "the I/O system refused command 77 for card " + std::to_string(card_) + ", channel " + std::to_string(channel_) +
                            ": response " + std::to_string(outer->first_status);
        return result;
    }
    // A frame for another card or channel must not pass as this sub-device's answer.
    if (unwrapped->card != card_ || unwrapped->channel != channel_) return result;
    result.reply = encode_frame(unwrapped->embedded, unwrapped_reply_preambles);
    result.wire_time = exchange_time(request.size(), result.reply->size());
    return result;
}

}  // namespace hart

// The I/O system's command codecs: the byte layouts of 0 (HART 7), 20, 74, 77 and 84, their
// round trips, their refusal of short and malformed data, and tshark's reading of 0 and 77 in a
// capture; the command-77 link over a scripted carrier.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "hart/hart_ip.h"
#include "hart/io_system.h"
#include "hart/pcap_writer.h"
#include "hart/sub_device_link.h"
#include "tests/shell_command.h"

namespace {

using hart::bytes;
namespace io = hart::io_system;

// Neighbouring fields hold different values, so an encoder or decoder that swapped two of them
// would show. The device id 0x0DBBA1 is 900001, the same number the gateway address below is built
// from.
const io::identity7 sample_identity{.expanded_device_type = 0x9EF1, .request_preambles = 5, .universal_revision = 7, .device_revision = 3,
                                    .software_revision = 4, .hardware_revision_and_signalling = 0x0E, .flags = 0x01, .device_id = 0x0DBBA1,
                                    .response_preambles = 6, .max_device_variables = 2, .configuration_change_counter = 0x0102,
                                    .extended_status = 0x40, .manufacturer = 0x009E, .private_label = 0x00A0, .device_profile = 4};

// The index 0x0203 has two unequal bytes, which makes a swapped byte order visible. The type
// 0x9ED4 and the id 0x0186A1 (100001) name the same device as the address in sample_request.
const io::sub_device_summary sample_summary{.index = 0x0203, .card = 1, .channel = 2, .manufacturer = 0x009E, .expanded_device_type = 0x9ED4,
                                            .device_id = 0x0186A1, .universal_revision = 5, .long_tag = "TT-1-2", .device_revision = 2,
                                            .device_profile = 1, .private_label = 0x009F};

// The address octets come out as 9E D4 01 86 A1: 158, 212, then 100001 in three bytes, high byte
// first.
const hart::frame sample_request{hart::delimiter_request_long, hart::address::long_form(158, 212, 100001), 18, bytes{1, 2, 3}};
// In a reply the data starts with the two status bytes, here 0 and 0x20, and they count as data:
// this frame has a byte count of 4.
const hart::frame sample_reply{hart::delimiter_reply_short, hart::address::short_form(3), 0, bytes{0, 0x20, 254, 0x9E}};

// Builds the expected tag without using the encoder under test. The pad is a parameter because the
// decoder is also tried with NULs; a tag longer than the field would be cut here, where the
// encoder throws.
bytes padded_tag(std::string tag, char pad) {
    tag.resize(io::long_tag_bytes, pad);
    return bytes(tag.begin(), tag.end());
}

// The expected bytes are written out by hand: a round trip alone would not notice an encoder and a
// decoder that share the same mistake. Numbers of more than one byte go high byte first, so 0x9EF1
// becomes 0x9E, 0xF1.
TEST(io_system_codec, lays_out_the_fixed_replies_byte_by_byte) {
    EXPECT_EQ(io::encode_identity(sample_identity),
              (bytes{254, 0x9E, 0xF1, 5, 7, 3, 4, 0x0E, 0x01, 0x0D, 0xBB, 0xA1, 6, 2, 0x01, 0x02, 0x40, 0x00, 0x9E, 0x00, 0xA0, 4}));
    // Only the count of detected devices takes two bytes: 0x0102 fills offsets 3 and 4, and the
    // whole reply is 8 bytes.
    EXPECT_EQ(io::encode_capabilities({.max_cards = 2, .max_channels = 4, .max_sub_devices_per_channel = 16, .devices_detected = 0x0102,
                                       .max_delayed_responses = 0, .master_mode = 1, .retry_count = 3}),
              (bytes{2, 4, 16, 0x01, 0x02, 0, 1, 3}));
    EXPECT_EQ(io::encode_summary_request(0x0203), (bytes{0x02, 0x03}));
    // Twelve bytes stand before the tag, so the 32-byte tag fills offsets 12 to 43 and the last
    // four bytes start at 44. The test of padded tags below relies on offset 12.
    bytes summary{0x02, 0x03, 1, 2, 0x00, 0x9E, 0x9E, 0xD4, 0x01, 0x86, 0xA1, 5};
    const bytes tag = padded_tag("TT-1-2", ' ');
    summary.insert(summary.end(), tag.begin(), tag.end());
    summary.insert(summary.end(), {2, 1, 0x00, 0x9F});
    EXPECT_EQ(io::encode_summary(sample_summary), summary);
    EXPECT_EQ(io::encode_long_tag("QRV410 GATEWAY"), padded_tag("QRV410 GATEWAY", ' '));
}

TEST(io_system_codec, lays_out_command_77_as_card_channel_preambles_and_the_frame_without_check_byte) {
    // After card, channel and preamble count comes the embedded frame: delimiter, five address
    // bytes, command 18, byte count 3 and the data. It ends with the data, with no check byte of
    // its own.
    EXPECT_EQ(io::encode_77_request(1, 2, 7, sample_request), (bytes{1, 2, 7, 0x82, 0x9E, 0xD4, 0x01, 0x86, 0xA1, 18, 3, 1, 2, 3}));
    // The reply has no preamble count, so its embedded delimiter sits at offset 2, against 3 in
    // the request. The address byte 0x83 is polling address 3 with the master bit 0x80 set.
    EXPECT_EQ(io::encode_77_reply(0, 3, sample_reply), (bytes{0, 3, 0x06, 0x83, 0, 4, 0, 0x20, 254, 0x9E}));
    // The delimiter's long bit follows the address, as on the wire.
    hart::frame mislabelled = sample_request;
    // The frame now claims a short address while it still holds the five-byte one. Written as
    // claimed, the delimiter would make a receiver take the second address byte for the command.
    mislabelled.delimiter = hart::delimiter_request_short;
    EXPECT_EQ(io::encode_77_request(1, 2, 7, mislabelled)[3], 0x82);
}

// Every decoder on its full layout, on each shorter cut of it, and with a byte more: the fixed
// layouts take the longer data, command 77 (which carries its own byte count) does not.
struct decoder_case {
    const char* name;
    bytes full;
    // True only when the decoder accepts the data and gives back the sample's values, so a refusal
    // and a wrong value both count as false.
    std::function<bool(std::span<const std::uint8_t>)> decodes;
    bool takes_a_longer_layout;
};

// The full layouts come from the encoders, whose bytes the tests above pin down; these cases add
// the way back.
std::vector<decoder_case> decoder_cases() {
    return {
        {"identity", io::encode_identity(sample_identity),
         [](auto data) { return io::decode_identity(data) == sample_identity; }, true},
        {"long tag", io::encode_long_tag("TT-0-0"), [](auto data) { return io::decode_long_tag(data) == "TT-0-0"; }, true},
        {"capabilities", io::encode_capabilities({2, 4, 16, 12, 0, 1, 0}),
         [](auto data) { return io::decode_capabilities(data) == io::capabilities{2, 4, 16, 12, 0, 1, 0}; }, true},
        {"summary request", io::encode_summary_request(513), [](auto data) { return io::decode_summary_request(data) == 513; }, true},
        {"summary", io::encode_summary(sample_summary), [](auto data) { return io::decode_summary(data) == sample_summary; }, true},
        {"77 request", io::encode_77_request(1, 2, 7, sample_request),
         [](auto data) {
             // The test of got comes first in the chain, so a refused cut ends there and the empty
             // result is never dereferenced.
             const auto got = io::decode_77_request(data);
             return got && got->card == 1 && got->channel == 2 && got->preambles == 7 && got->embedded.delimiter == 0x82 &&
                    got->embedded.to.same_device(sample_request.to) && got->embedded.command == 18 && got->embedded.data == sample_request.data;
         },
         false},
        {"77 reply", io::encode_77_reply(0, 3, sample_reply),
         [](auto data) {
             // A reply carries no preamble count on the wire; the decoder reports 0 for it.
             const auto got = io::decode_77_reply(data);
             return got && got->card == 0 && got->channel == 3 && got->preambles == 0 && got->embedded.delimiter == 0x06 &&
                    got->embedded.to.octets[0] == 0x83 && got->embedded.command == 0 && got->embedded.data == sample_reply.data;
         },
         false},
    };
}

TEST(io_system_codec, decoders_take_their_whole_layout_and_refuse_every_shorter_cut) {
    for (const decoder_case& each : decoder_cases()) {
        EXPECT_TRUE(each.decodes(each.full)) << each.name;
        // Starts at 0, so empty data is refused too, and stops one byte before the full layout,
        // which was just accepted.
        for (std::size_t cut = 0; cut < each.full.size(); ++cut)
            EXPECT_FALSE(each.decodes(std::span(each.full).first(cut))) << each.name << " cut to " << cut;
        bytes longer = each.full;
        // In command 77 the embedded byte count still states the old length: the request would
        // have 4 bytes after a count of 3, and the decoder refuses the mismatch.
        longer.push_back(0x55);
        EXPECT_EQ(each.decodes(longer), each.takes_a_longer_layout) << each.name << " with a byte more";
    }
}

TEST(io_system_codec, command_77_refuses_frames_of_the_wrong_kind) {
    // Both messages are valid as built, so each refusal below comes from the single byte that is
    // changed.
    const bytes request = io::encode_77_request(1, 2, 5, sample_request);
    const bytes reply = io::encode_77_reply(1, 2, sample_reply);
    // Takes the data by value: the change stays in the copy and the next check starts again from
    // the valid message.
    auto with = [](bytes data, std::size_t at, std::uint8_t value) {
        data[at] = value;
        return data;
    };
    EXPECT_FALSE(io::decode_77_request(with(request, 3, 0x86))) << "a reply inside a request";
    // 0xA2 is the valid 0x82 with bit 0x20 added, one of the two delimiter bits that count
    // expansion bytes.
    EXPECT_FALSE(io::decode_77_request(with(request, 3, 0xA2))) << "expansion bytes";
    EXPECT_FALSE(io::decode_77_request(with(request, 3, 0xFF))) << "a preamble where the delimiter belongs";
    // Offset 10 is the embedded byte count: three leading bytes, the delimiter at 3, the address
    // at 4 to 8 and the command at 9. A count of 2 leaves one of the three data bytes over.
    EXPECT_FALSE(io::decode_77_request(with(request, 10, 2))) << "a byte count short of the data";
    EXPECT_FALSE(io::decode_77_reply(with(reply, 2, 0x02))) << "a request inside a reply";
    // A reply frame without its two status bytes carries no reply.
    EXPECT_FALSE(io::decode_77_reply(io::encode_77_reply(1, 2, {hart::delimiter_reply_short, hart::address::short_form(0), 0, bytes{0}})));
    // Command 0 has its marker 254 at offset 0, and other values there are refused even when the
    // length is right.
    EXPECT_FALSE(io::decode_identity(with(io::encode_identity(sample_identity), 0, 0x9E))) << "command 0 not led by 254";
}

TEST(io_system_codec, a_hart5_sub_devices_tag_padded_with_blanks_or_nuls_reads_trimmed) {
    // The encoder pads with blanks only, so the NUL-padded field has to be written into the
    // message by hand.
    for (const char pad : {' ', '\0'}) {
        bytes data = io::encode_summary(sample_summary);
        const bytes tag = padded_tag("TT-0-1", pad);
        // Overwrites exactly the 32 tag bytes at offset 12. The size stays the same, and with it
        // the place of the four bytes behind the tag.
        std::copy(tag.begin(), tag.end(), data.begin() + 12);
        const auto got = io::decode_summary(data);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->long_tag, "TT-0-1");
        EXPECT_EQ(got->device_revision, 2) << "the fields after the tag stay in place";
    }
    // Latin-1 and inner blanks are kept; an all-blank tag reads empty.
    EXPECT_EQ(io::decode_long_tag(padded_tag("K\xE9LN  TT 1", ' ')), "K\xE9LN  TT 1");
    // The decoder returns an optional: an all-blank tag is a value that is empty, not a refusal.
    EXPECT_EQ(io::decode_long_tag(padded_tag("", ' ')), "");
}

TEST(io_system_codec, what_cannot_be_laid_out_is_refused) {
    // One character more than the 32-byte field holds. The encoder throws here and does not cut
    // the tag.
    EXPECT_THROW(io::encode_long_tag(std::string(33, 'A')), std::length_error);
    io::sub_device_summary long_tagged = sample_summary;
    long_tagged.long_tag = std::string(33, 'A');
    EXPECT_THROW(io::encode_summary(long_tagged), std::length_error);
    hart::frame overfull = sample_request;
    // 256 data bytes are one more than a one-byte count can state.
    overfull.data.assign(256, 0);
    EXPECT_THROW(io::encode_77_request(0, 0, 5, overfull), std::length_error);
    // The limit itself is allowed: 32 characters fill the field and leave no room for padding.
    EXPECT_NO_THROW(io::encode_long_tag(std::string(32, 'A')));
}

TEST(io_system_codec, hart7_long_address_and_the_legacy_device_type) {
    // The manufacturer becomes the high byte and the type the low one: 158 is 0x9E and 212 is
    // 0xD4.
    EXPECT_EQ(io::legacy_expanded_device_type(158, 212), 0x9ED4);
    const hart::address own = io::long_address_of(0x9EF1, 900001);
    // A long address has only six bits for the high byte of the type, since the upper two are
    // flags: 0x9E with those removed is 0x1E.
    EXPECT_TRUE(own.same_device(hart::address::long_form(0x1E, 0xF1, 900001)));
    EXPECT_TRUE(own.primary_master());
}

// The capture of a gateway's command 0 reply and of command 77 requests and replies (long and
// short embedded addresses), read by tshark's own HART-IP decoder.
TEST(io_system_capture, tshark_reads_commands_0_and_77_as_laid_out) {
    // The random number in the name keeps runs at the same time from writing over each other's
    // files.
    const std::filesystem::path base = std::filesystem::path(::testing::TempDir()) / ("io_system_capture_" + std::to_string(std::random_device()()));
    const std::filesystem::path capture = base.string() + ".pcap", text = base.string() + ".txt";
    // Asks only whether tshark can be started; without it the test is skipped, not failed.
    if (test_shell::run("tshark -v", text).first != 0) GTEST_SKIP() << "tshark is not installed";

    namespace hip = hart::hart_ip;
    const hart::address gateway = io::long_address_of(0x9EF1, 900001);
    {
        hart::pcap_writer writer(capture.string());
        // Both ends are the loopback address 127.0.0.1. The server's port is the one the decode
        // rule below names, 5094.
        writer.begin(hart::pcap_writer::transport::tcp, {0x7F000001, {}, 50000}, {0x7F000001, {}, hip::default_port});
        std::uint16_t sequence = 1;
        // Request and reply share one sequence number, which HART-IP uses to pair them; it goes up
        // only after both are recorded. The frames are encoded with 0 preambles because the
        // HART-IP payload begins at the delimiter.
        auto exchange = [&](const hart::frame& request, const hart::frame& reply) {
            writer.record_sent(hip::encode({hip::message_type::request, hip::message_id::token_passing_pdu, 0, sequence, hart::encode_frame(request, 0)}));
            writer.record_received(hip::encode({hip::message_type::response, hip::message_id::token_passing_pdu, 0, sequence, hart::encode_frame(reply, 0)}));
            ++sequence;
        };
        // Puts the two status bytes, both 0, in front of the data. The encoders leave them out,
        // and without them tshark would read each field two bytes off.
        auto replied = [](bytes data) {
            data.insert(data.begin(), {0, 0});
            return data;
        };
        exchange({hart::delimiter_request_short, hart::address::short_form(0), 0, {}},
                 {hart::delimiter_reply_short, hart::address::short_form(0), 0, replied(io::encode_identity(sample_identity))});
        exchange({hart::delimiter_request_long, gateway, 77, io::encode_77_request(1, 2, 5, sample_request)},
                 {hart::delimiter_reply_long, gateway, 77,
                  replied(io::encode_77_reply(1, 2, {hart::delimiter_reply_long, sample_request.to, 18, bytes{0, 0x40, 1, 2, 3}}))});
        exchange({hart::delimiter_request_long, gateway, 77, io::encode_77_request(0, 3, 7, {hart::delimiter_request_short, hart::address::short_form(3), 0, {}})},
                 {hart::delimiter_reply_long, gateway, 77, replied(io::encode_77_reply(0, 3, sample_reply))});
        // The capture grows under a temporary name and takes its own name on closing, so tshark
        // can find it only after this.
        writer.close();
    }
    // The display filter drops the packets of the TCP handshake and its end, which leaves one line
    // for each HART-IP message. Of the 15 columns the first 7 belong to the identity and the last
    // 8 to command 77; a field that a message lacks leaves its column empty.
    const auto [status, output] = test_shell::run(
        "tshark -r \"" + capture.string() + "\" -d tcp.port==5094,hart_ip -Y hart_ip -T fields -E separator=, -e hart_ip.pt.command"
            " -e hart_ip.pt.rsp.expanded_device_type -e hart_ip.pt.rsp.device_id -e hart_ip.pt.rsp.configure_change -e hart_ip.pt.rsp.manufacturer_Id"
            " -e hart_ip.pt.rsp.private_label -e hart_ip.pt.rsp.device_profile"
            " -e hart_ip.pt.rsp.io_card -e hart_ip.pt.rsp.channel -e hart_ip.pt.rsp.tx_preamble_count -e hart_ip.pt.rsp.embedded_command_delimiter"
            " -e hart_ip.pt.rsp.poll_address -e hart_ip.pt.rsp.unique_id -e hart_ip.pt.rsp.embedded_command -e hart_ip.pt.rsp.command_byte_count",
        text);
    ASSERT_EQ(status, 0) << output;
    // Request and reply of the three exchanges in turn. The counter 0x0102 reads as 258, 0x9E as
    // 158 and 0xA0 as 160. The fourth line ends in 5 because the embedded reply's two status bytes
    // count along with its three data bytes.
    const std::vector<std::string> expected{
        "0,,,,,,,,,,,,,,",
        "0,0x9ef1,0dbba1,258,158,160,4,,,,,,,,",
        "77,,,,,,,1,2,5,0x82,,9ed40186a1,18,3",
        "77,,,,,,,1,2,,0x86,,9ed40186a1,18,5",
        "77,,,,,,,0,3,7,0x02,3,,0,0",
        "77,,,,,,,0,3,,0x06,3,,0,4",
    };
    EXPECT_EQ(test_shell::lines_of(output), expected) << output;
    // After a failure the capture and tshark's text stay on disk to be looked at. The error code
    // keeps a failed removal from throwing.
    if (!HasFailure()) {
        std::error_code ignored;
        for (const auto& file : {capture, text, std::filesystem::path(text.string() + ".err")}) std::filesystem::remove(file, ignored);
    }
}

// A carrier that records what it is given and answers with a scripted frame.
class scripted_carrier final : public hart::link {
public:
    hart::exchange transfer(std::span<const std::uint8_t> request) override {
        sent.assign(request.begin(), request.end());
        // The time follows from the two sizes, with no reply size for silence, so the tests can
        // tell this carrier's time from the one the link reports.
        return {answer, hart::exchange_time(request.size(), answer ? std::optional(answer->size()) : std::nullopt)};
    }
    // Each transfer replaces it, so it holds the last request only; a test that expects nothing to
    // be sent has to clear it first.
    bytes sent;
    // Empty stands for silence. It is not used up by a transfer and answers until a test changes
    // it.
    std::optional<bytes> answer;
};

class command77 : public ::testing::Test {
protected:
    // The gateway's reply to command 77: the response code, then `data`.
    void answer_with(std::uint8_t code, const bytes& data) {
        // The second byte is the gateway's device status, always 0 here.
        bytes reply{code, 0};
        reply.insert(reply.end(), data.begin(), data.end());
        carrier.answer = hart::encode_frame({hart::delimiter_reply_long, gateway, 77, reply}, 5);
    }
    const hart::address gateway = io::long_address_of(0x9EF1, 900001);
    const hart::address sub_device = hart::address::long_form(158, 212, 100001);
    scripted_carrier carrier;
    // Must stay below carrier and gateway: members are initialised in the order they are declared,
    // and the link is built from both. The 1 and 2 are the card and channel it asks for.
    hart::command77_link link{carrier, gateway, 1, 2};
};

TEST_F(command77, wraps_the_request_for_the_gateway_and_unwraps_the_reply_with_its_own_preambles) {
    const hart::frame inner_reply{hart::delimiter_reply_long, sub_device, 1, bytes{0, 0x40, 32, 0x41, 0xC8, 0, 0}};
    answer_with(0, io::encode_77_reply(1, 2, inner_reply));
    // The 7 preambles differ from the 5 of the outer frame, so the check below can tell that they
    // went into the preamble byte of command 77 and not onto the gateway's request.
    const bytes request = hart::encode_request(sub_device, 1, {}, 7);
    const hart::exchange got = link.transfer(request);

    EXPECT_EQ(carrier.sent, hart::encode_request(gateway, 77, io::encode_77_request(1, 2, 7, {hart::delimiter_request_long, sub_device, 1, {}}), 5));
    ASSERT_TRUE(got.reply);
    EXPECT_EQ(*got.reply, hart::encode_frame(inner_reply, hart::unwrapped_reply_preambles));
    // The link reports the time of the bare request and the unwrapped reply. The carrier's own
    // time is longer, as it counts the wrapped frames.
    EXPECT_DOUBLE_EQ(got.wire_time.count(), hart::exchange_time(request.size(), got.reply->size()).count());
    EXPECT_FALSE(link.last_refusal());
}

TEST_F(command77, gives_no_reply_for_a_refusal_a_stray_answer_or_silence) {
    const bytes request = hart::encode_request(sub_device, 1, {}, 5);
    answer_with(io::invalid_card, {});
    EXPECT_FALSE(link.transfer(request).reply);
    EXPECT_EQ(link.last_refusal(), "the I/O system refused command 77 for card 1, channel 2: response 9");

    // The refusal lasts one transfer; an answer for another channel, or from another device, is
    // none to this request.
    answer_with(0, io::encode_77_reply(1, 3, {hart::delimiter_reply_long, sub_device, 1, bytes{0, 0}}));
    // The gateway answered with success, but for channel 3 while the link asked for channel 2.
    EXPECT_FALSE(link.transfer(request).reply);
    EXPECT_FALSE(link.last_refusal());
    // Sent from the sub-device's address instead of the gateway's; its body names the right card
    // and channel, 1 and 2.
    carrier.answer = hart::encode_frame({hart::delimiter_reply_long, sub_device, 77, bytes{0, 0, 1, 2, 0x86}}, 5);
    EXPECT_FALSE(link.transfer(request).reply);
    answer_with(0, {});
    EXPECT_FALSE(link.transfer(request).reply) << "success without a sub-device frame";
    carrier.answer.reset();
    const hart::exchange silent = link.transfer(request);
    EXPECT_FALSE(silent.reply);
    // With no reply the time still comes from the bare request, not from the wrapped one the
    // carrier timed.
    EXPECT_DOUBLE_EQ(silent.wire_time.count(), hart::exchange_time(request.size(), std::nullopt).count());
}

TEST_F(command77, sends_nothing_it_cannot_wrap) {
    bytes broken = hart::encode_request(sub_device, 1, {}, 5);
    // The last byte is the check byte; changing it makes the request unreadable, so there is
    // nothing to wrap.
    broken.back() ^= 0x55;
    // Valid as a request of its own, since 245 fits the one-byte count. Wrapping adds 11 bytes:
    // card, channel and preamble count, then delimiter, five address bytes, command and byte
    // count. 255 less 11 leaves 244.
    const bytes too_long = hart::encode_request(sub_device, 130, bytes(245, 0), 5);
    for (const bytes& request : {broken, too_long}) {
        carrier.sent.clear();
        EXPECT_FALSE(link.transfer(request).reply);
        EXPECT_TRUE(carrier.sent.empty());
        EXPECT_TRUE(link.last_refusal());
    }
    // Reads the refusal of the loop's last request, so too_long must stay last in the list.
    EXPECT_EQ(link.last_refusal(), "the request carries 245 data bytes, too many to wrap in command 77 (at most 244)");
}

}  // namespace

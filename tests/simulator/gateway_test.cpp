// The simulated I/O system: its own commands (0 in the HART 7 layout, 20, 74, 84) in process, and
// its sub-devices reached over the HART-IP server on loopback, by their unique addresses and
// through command 77, each answering from its own state exactly as the same device does in
// process.
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "hart/hart_ip_link.h"
#include "hart/io_system.h"
#include "hart/sub_device_link.h"
#include "hart/values.h"
#include "simulator/gateway.h"
#include "simulator/hart_ip_server.h"

namespace {

using hart::bytes;
namespace io = hart::io_system;

// Gives 2 * 4 + 2 = 10 sub-devices. In the gateway's list they stand at 0 to 7 as card * channels
// + channel, and the multidrop ones follow at 8 and 9; the tests below pick slots by these
// numbers.
constexpr std::uint8_t cards = 2, channels = 4, multidrop = 2;  // card 0, channel 0 holds 3 devices

// The gateway's reply to one of its own commands, read: response code and data.
struct own_reply {
    // Stays 0xFF when ask gets no reply or one it cannot read, so a test that expects a definite
    // response code fails instead of taking silence for an answer.
    std::uint8_t code = 0xFF;
    bytes data;
};

// GoogleTest builds this fixture anew for each test, so a sub-device marked absent in one test is
// present again in the next.
class gateway_in_process : public ::testing::Test {
protected:
    // Sends the request with 5 preambles straight to the gateway, with no link or server between.
    // The reply is read against the same address and command that were asked. The device status is
    // checked with EXPECT because ASSERT can only return from a void function.
    own_reply ask(std::uint8_t command, const bytes& data = {}, const hart::address& to = hart::address::short_form(0)) {
        const auto reply = unit.answer(hart::encode_request(to, command, data, 5));
        if (!reply) return {};
        const auto read = hart::read_reply_to(*reply, to, command);
        if (!std::holds_alternative<hart::reply>(read)) return {};
        const auto& got = std::get<hart::reply>(read);
        EXPECT_EQ(got.device_status, 0);
        return {got.first_status, got.data};
    }
    simulator::gateway unit = simulator::make_gateway(cards, channels, multidrop);
};

TEST_F(gateway_in_process, command_0_has_the_hart7_layout_at_its_polling_and_its_long_address) {
    // Command 0 is the one asked at both addresses; the loop holds the two replies to the same
    // values.
    for (const hart::address& to : {hart::address::short_form(0), unit.own_address()}) {
        const own_reply got = ask(io::read_identity, {}, to);
        ASSERT_EQ(got.code, hart::response::success);
        // Must stop the test on failure, as the next checks index into the data.
        ASSERT_EQ(got.data.size(), io::identity7_bytes);
        EXPECT_EQ(got.data[0], 254);
        EXPECT_EQ(got.data[4], 7) << "universal revision";
        const auto identity = io::decode_identity(got.data);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->expanded_device_type, 0x9EF1);
        EXPECT_EQ(identity->device_id, 900001u);
        EXPECT_EQ(identity->manufacturer, 158);
        EXPECT_EQ(identity->device_profile, io::profile_io_system);
    }
    // Its long address is the one command 0 names.
    EXPECT_TRUE(unit.own_address().same_device(io::long_address_of(0x9EF1, 900001)));
    EXPECT_EQ(io::decode_long_tag(ask(io::read_long_tag).data), "QRV410 GATEWAY");
}

TEST_F(gateway_in_process, command_74_counts_its_cards_channels_and_every_device_detected) {
    const own_reply got = ask(io::read_capabilities);
    ASSERT_EQ(got.code, hart::response::success);
    const auto capabilities = io::decode_capabilities(got.data);
    ASSERT_TRUE(capabilities);
    EXPECT_EQ(capabilities->max_cards, cards);
    EXPECT_EQ(capabilities->max_channels, channels);
    // 1 + 2 * 4 + 2 = 11: the gateway counts itself as a detected device.
    EXPECT_EQ(capabilities->devices_detected, 1 + cards * channels + multidrop);
    EXPECT_EQ(capabilities->master_mode, 1);

    // An absent sub-device is not detected, and command 84 passes over it.
    unit.sub_devices()[3].present = false;
    // One device fewer, 10 with the gateway itself.
    EXPECT_EQ(io::decode_capabilities(ask(io::read_capabilities).data)->devices_detected, cards * channels + multidrop);
    // With all devices present, index 10 is the last sub-device. With one absent the indexes close
    // up to 0 to 9, so 10 is now refused.
    EXPECT_EQ(ask(io::read_sub_device_summary, io::encode_summary_request(cards * channels + multidrop)).code, hart::response::invalid_selection);
}

TEST_F(gateway_in_process, command_84_sums_up_itself_then_each_sub_device_in_card_and_channel_order) {
    // Index 0 is the gateway itself; sub-devices start at 1.
    const auto gateway_itself = io::decode_summary(ask(io::read_sub_device_summary, io::encode_summary_request(0)).data);
    ASSERT_TRUE(gateway_itself);
    EXPECT_EQ(gateway_itself->expanded_device_type, 0x9EF1);
    EXPECT_EQ(gateway_itself->universal_revision, 7);
    EXPECT_EQ(gateway_itself->long_tag, "QRV410 GATEWAY");

    // Card 0, channel 0 first with its multidrop devices, then the other channels in order.
    struct expected_device {
        std::uint8_t card, channel;
        const char* tag;
        std::uint32_t device_id;
    };
    // This is not the order of the gateway's list: the multidrop devices, last there at 8 and 9,
    // come here at indexes 2 and 3, right after the device whose channel they share. The ids
    // follow the place, 200000 + 1000 * card + channel, so card 1, channel 3 has 201003; the
    // multidrop ones count up from 300001.
    const expected_device order[] = {
        {0, 0, "TT-0-0", 200000}, {0, 0, "TT-0-0.1", 300001}, {0, 0, "TT-0-0.2", 300002}, {0, 1, "TT-0-1", 200001},
        {0, 2, "TT-0-2", 200002}, {0, 3, "TT-0-3", 200003},   {1, 0, "TT-1-0", 201000},   {1, 1, "TT-1-1", 201001},
        {1, 2, "TT-1-2", 201002}, {1, 3, "TT-1-3", 201003},
    };
    std::uint16_t index = 1;
    for (const expected_device& each : order) {
        const own_reply got = ask(io::read_sub_device_summary, io::encode_summary_request(index));
        ASSERT_EQ(got.code, hart::response::success) << index;
        // A HART 5 sub-device's tag stands in for its long tag, padded with blanks.
        const bytes tag_field(got.data.begin() + 12, got.data.begin() + 44);
        // Compares the raw 32 bytes, padding included, which the decoded long_tag below no longer
        // shows.
        EXPECT_EQ(tag_field, io::encode_long_tag(each.tag)) << index;
        const auto summary = io::decode_summary(got.data);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->index, index);
        EXPECT_EQ(summary->card, each.card) << index;
        EXPECT_EQ(summary->channel, each.channel) << index;
        EXPECT_EQ(summary->long_tag, each.tag) << index;
        EXPECT_EQ(summary->device_id, each.device_id) << index;
        EXPECT_EQ(summary->manufacturer, 158);
        EXPECT_EQ(summary->expanded_device_type, io::legacy_expanded_device_type(158, 212));
        EXPECT_EQ(summary->universal_revision, 5);
        ++index;
    }
    // The loop leaves index at 11, one past the last of the ten sub-devices.
    EXPECT_EQ(ask(io::read_sub_device_summary, io::encode_summary_request(index)).code, hart::response::invalid_selection);
    // One byte is only half of the 16-bit index.
    EXPECT_EQ(ask(io::read_sub_device_summary, bytes{0}).code, hart::response::too_few_data_bytes);
}

TEST_F(gateway_in_process, refuses_what_it_cannot_do_and_keeps_silent_for_frames_that_are_not_its_own) {
    EXPECT_EQ(ask(1).code, hart::response::not_implemented);
    // Wraps a command 0 request for polling address 0. The inner frame stays the same, so card and
    // channel alone decide the outcome.
    auto wrapped = [](std::uint8_t card, std::uint8_t channel) {
        return io::encode_77_request(card, channel, 5, {hart::delimiter_request_short, hart::address::short_form(0), 0, {}});
    };
    // Cards and channels count from 0, so the counts themselves, 2 and 4, are the first numbers
    // out of range.
    EXPECT_EQ(ask(io::send_to_sub_device, wrapped(cards, 0)).code, io::invalid_card);
    EXPECT_EQ(ask(io::send_to_sub_device, wrapped(0, channels)).code, io::invalid_channel);
    // Card, channel and preamble count are there, but the wrapped frame ends after its delimiter.
    EXPECT_EQ(ask(io::send_to_sub_device, bytes{0, 0, 5, 0x02}).code, hart::response::too_few_data_bytes);

    bytes bad_parity = hart::encode_request(hart::address::short_form(0), 0, {}, 5);
    // Flips bits in the check byte only. The frame is still complete and addressed to the gateway,
    // so it is answered with a communication error, unlike the frames below, which get silence.
    bad_parity.back() ^= 0x55;
    const auto comm_error = unit.answer(bad_parity);
    ASSERT_TRUE(comm_error);
    EXPECT_EQ(std::get<hart::reply>(hart::read_reply(*comm_error)).first_status, hart::comm_error_bit | hart::comm_longitudinal_parity);

    bytes cut = hart::encode_request(hart::address::short_form(0), 0, {}, 5);
    // Takes off the check byte, so the frame ends before its own end.
    cut.pop_back();
    const bytes not_its_own[] = {
        hart::encode_request(hart::address::short_form(1), 0, {}, 5),                 // another polling address
        hart::encode_request(hart::address::long_form(1, 2, 3), 0, {}, 5),            // nobody's unique address
        hart::encode_request(hart::address::long_form(0, 0, 0), 11, bytes(6, 0), 5),  // broadcast
        hart::encode_frame({hart::delimiter_reply_short, hart::address::short_form(0), 0, bytes{0, 0}}, 5),  // a reply
        cut,                                                                          // incomplete
    };
    // An empty result is the expected outcome here; the hex text tells which frame was answered if
    // one is.
    for (const bytes& request : not_its_own) EXPECT_FALSE(unit.answer(request)) << hart::hex_text(request);
}

TEST(gateway_layout, refuses_sub_devices_beyond_its_cards_and_layouts_it_cannot_tag) {
    std::vector<simulator::sub_device_slot> beyond(1);
    // With 4 channels the valid ones are 0 to 3, so 4 is the first beyond.
    beyond[0].channel = 4;
    EXPECT_THROW(simulator::gateway({}, 1, 4, std::move(beyond)), std::invalid_argument);
    simulator::gateway_identity long_tagged;
    // One character more than the 32 bytes of the long tag field.
    long_tagged.long_tag = std::string(33, 'G');
    EXPECT_THROW(simulator::gateway(long_tagged, 1, 1, {}), std::invalid_argument);
    // 100 cards is just over the limit: 99 by 99 is accepted below, its last device tagged with
    // the zero-based 98-98.
    EXPECT_THROW(simulator::make_gateway(100, 1), std::invalid_argument);
    // Multidrop devices take polling addresses from 1 upwards, so a sixteenth would need 16, while
    // a HART 5 device has 0 to 15.
    EXPECT_THROW(simulator::make_gateway(1, 1, 16), std::invalid_argument);
    // Without a card or channel there is no loop to hold the multidrop device.
    EXPECT_THROW(simulator::make_gateway(0, 0, 1), std::invalid_argument);
    EXPECT_EQ(simulator::make_gateway(99, 99).sub_devices().back().unit.state().tag, "TT-98-98");
}

// The gateway served over HART-IP (TCP or UDP) on loopback.
class gateway_over_hart_ip : public ::testing::TestWithParam<bool> {
protected:
    gateway_over_hart_ip() {
        simulator::hart_ip_server_options options;
        // Port 0 lets the system pick free ports, so the link's port can be read only after the
        // server has been made.
        options.port = 0;
        server = std::make_unique<simulator::hart_ip_server>(served, options);
        hart::hart_ip_link_options link_options;
        link_options.udp = GetParam();
        link_options.port = link_options.udp ? server->udp_port() : server->tcp_port();
        link_options.reply_timeout = std::chrono::seconds(1);
        carrier = std::make_unique<hart::hart_ip_link>(link_options);
    }
    // Refers to the live device that the server answers from. Tests hold lock_device when they
    // change its state, or compare it after traffic.
    simulator::sub_device_slot& slot(std::size_t at) { return served.sub_devices()[at]; }
    // The same device in this process, as the sub-device is now.
    simulator::device twin(std::size_t at) {
        // Held until the new device has been built, because locals are destroyed after the return
        // value is made.
        auto lock = server->lock_device();
        return simulator::device(slot(at).unit.state());
    }
    // Each such link sends through the one carrier, so wrapped and direct requests share a single
    // HART-IP session. It must not outlive the carrier.
    hart::command77_link through_77(std::size_t at) {
        return hart::command77_link(*carrier, served.own_address(), slot(at).card, slot(at).channel);
    }

    // The order of these three members matters. They are destroyed in reverse: the link goes while
    // the server still runs, and the server goes before the gateway it serves.
    simulator::gateway served = simulator::make_gateway(cards, channels, multidrop);
    std::unique_ptr<simulator::hart_ip_server> server;
    std::unique_ptr<hart::hart_ip_link> carrier;
};

// Requests to a sub-device: its identity at its polling address, reads, a write and a refusal.
std::vector<bytes> requests_to(const simulator::device& unit) {
    // The write must succeed and the refused command 6 must leave the polling address alone, since
    // the caller compares whole states afterwards. Command 13 carries 7 preambles where the others
    // have 5, so the comparison does not rest on one frame layout.
    const auto own = unit.own_address();
    return {
        hart::encode_request(hart::address::short_form(static_cast<std::uint8_t>(unit.state().polling_address)), 0, {}, 5),
        hart::encode_request(own, 1, {}, 5),
        hart::encode_request(own, 13, {}, 7),
        hart::encode_request(own, 17, hart::pack_ascii("THROUGH THE GATEWAY", 32), 5),
        hart::encode_request(own, 6, bytes{16}, 5),  // refused: invalid selection
    };
}

TEST_P(gateway_over_hart_ip, a_sub_device_answers_by_unique_address_and_through_77_as_it_does_in_process) {
    // A device on its own channel (card 1, channel 2) and a multidrop one (card 0, channel 0,
    // polling address 2) beside two others on the same loop.
    for (const std::size_t at : {std::size_t{6}, std::size_t{9}}) {
        const bool multidrop_device = at == 9;
        ASSERT_EQ(slot(at).unit.state().polling_address, multidrop_device ? 2 : 0);
        // Taken before the first request, so both devices start equal. From here each request must
        // reach both the same number of times, or the final state comparison loses its meaning.
        simulator::device same = twin(at);
        hart::in_process_link reference(same);
        hart::command77_link wrapped = through_77(at);
        const std::vector<bytes> requests = requests_to(same);
        for (const bytes& request : requests) {
            const hart::exchange expected = reference.transfer(request);
            const hart::exchange got = wrapped.transfer(request);
            EXPECT_EQ(got.reply, expected.reply) << "through 77: " << hart::hex_text(request);
            EXPECT_DOUBLE_EQ(got.wire_time.count(), expected.wire_time.count());
            // Two missing replies would also compare equal, so this makes sure there was an answer
            // at all.
            ASSERT_TRUE(got.reply);
        }
        // The unique address passes the gateway (the short form stays the gateway's own).
        for (const bytes& request : requests) {
            // Skips the request for both devices, which keeps them in step: command 0 has run once
            // on each, the other four twice.
            if (!hart::read(request).content.to.is_long) continue;
            EXPECT_EQ(carrier->transfer(request).reply, reference.transfer(request).reply) << "direct: " << hart::hex_text(request);
        }
        // Released at the end of each pass, before the next device's traffic.
        auto lock = server->lock_device();
        EXPECT_EQ(slot(at).unit.state().message, "THROUGH THE GATEWAY");
        EXPECT_EQ(slot(at).unit.state(), same.state());
    }
    // The others on the multidrop loop heard every frame and took none.
    auto lock = server->lock_device();
    // A freshly built gateway gives the untouched state to compare with.
    EXPECT_EQ(slot(0).unit.state(), simulator::make_gateway(cards, channels, multidrop).sub_devices()[0].unit.state());
    EXPECT_EQ(slot(8).unit.state(), simulator::make_gateway(cards, channels, multidrop).sub_devices()[8].unit.state());
}

TEST_P(gateway_over_hart_ip, a_locked_sub_device_refuses_writes_while_its_neighbours_take_them) {
    {
        // The inner scope gives the lock back before any request is sent.
        auto lock = server->lock_device();
        slot(1).unit.state().security_locking = 0;
    }
    const bytes message = hart::pack_ascii("NEW MESSAGE", 32);
    // The locked device at 1 sits between two unlocked ones on the same card.
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        hart::command77_link wrapped = through_77(at);
        const auto reply = wrapped.transfer(hart::encode_request(slot(at).unit.own_address(), 17, message, 5)).reply;
        ASSERT_TRUE(reply) << at;
        EXPECT_EQ(std::get<hart::reply>(hart::read_reply(*reply)).first_status, at == 1 ? hart::response::write_protected : hart::response::success)
            << at;
        // Tries a second write by the other route. 21 bytes is the full length of command 18's
        // data (6 for the tag, 12 for the descriptor, 3 for the date), so the refusal comes from
        // the lock and not from short data.
        const auto direct = carrier->transfer(hart::encode_request(slot(at).unit.own_address(), 18, bytes(21, 0x20), 5)).reply;
        ASSERT_TRUE(direct) << at;
        EXPECT_EQ(std::get<hart::reply>(hart::read_reply(*direct)).first_status, at == 1 ? hart::response::write_protected : hart::response::success)
            << at;
    }
    auto lock = server->lock_device();
    EXPECT_EQ(slot(0).unit.state().message, "NEW MESSAGE");
    // Still the message it was made with: the refused write left nothing behind.
    EXPECT_EQ(slot(1).unit.state().message, simulator::factory_state().message);
    EXPECT_EQ(slot(2).unit.state().message, "NEW MESSAGE");
}

TEST_P(gateway_over_hart_ip, a_silent_sub_device_gives_no_reply_while_the_others_answer) {
    {
        auto lock = server->lock_device();
        slot(4).unit.state().fault_answers_left = 0;  // card 1, channel 0
    }
    // Slot 3 is card 0, channel 3, and slot 5 is card 1, channel 1, so the silent device has a
    // neighbour on either side in the list.
    for (const std::size_t at : {std::size_t{3}, std::size_t{4}, std::size_t{5}}) {
        const bool silent = at == 4;
        const bytes request = hart::encode_request(slot(at).unit.own_address(), 1, {}, 5);
        hart::command77_link wrapped = through_77(at);
        EXPECT_EQ(wrapped.transfer(request).reply.has_value(), !silent) << at;
        // Silence is not a refusal: even for slot 4 the gateway accepted command 77, and the link
        // must not report otherwise.
        EXPECT_FALSE(wrapped.last_refusal()) << at;
        EXPECT_EQ(carrier->transfer(request).reply.has_value(), !silent) << at;
    }
    // A channel beyond the gateway's is refused, and the link says so.
    hart::command77_link nowhere(*carrier, served.own_address(), 0, channels);
    // The wrapped request names a real device, so only the channel can be the cause of the
    // refusal.
    EXPECT_FALSE(nowhere.transfer(hart::encode_request(slot(0).unit.own_address(), 1, {}, 5)).reply);
    EXPECT_EQ(nowhere.last_refusal(), "the I/O system refused command 77 for card 0, channel 4: response 10");
}

// False runs each test over TCP and true over UDP; the name generator puts the transport in the
// test's name.
INSTANTIATE_TEST_SUITE_P(transport, gateway_over_hart_ip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "udp" : "tcp"; });

}  // namespace

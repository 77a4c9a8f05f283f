// The serial link against the simulated transmitter served on a pseudo-terminal: the same replies
// as the in-process link, through a modem's echo and noise, cut replies and the resend rule,
// silence, a port that goes away mid-transfer, and RTS on a port without modem lines.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "hart/frame.h"
#include "hart/link.h"
#include "hart/resend.h"
#include "hart/serial_link.h"
#include "hart/values.h"
#include "platform/serial_port.h"
#include "simulator/device.h"
#include "simulator/serial_server.h"
#include "tests/simulator/manual_clock.h"
#include "tests/simulator/same_exchanges.h"

namespace {

using namespace std::chrono_literals;
using hart::bytes;
using simulator_test::eventually;

// Each test opens a serial link on the path of a server that answers for the simulated device,
// sends frames through it and checks the exchange, the count of requests that reached the server,
// or the error thrown. The server works concurrently with the test, so its options and the
// device's state are touched only under the device lock. A test that needs echo, noise, a cut or
// silence sets that before its first transfer. Members are built in order: the server refers to
// the device, and the address is read from it.
class serial_link_on_pty : public ::testing::Test {
protected:
    hart::serial_link_options link_options(std::chrono::milliseconds reply_timeout = 300ms) const {
        hart::serial_link_options options;
        options.port = server.path();
        options.reply_timeout = reply_timeout;
        return options;
    }
    // Replaces the whole set of options, so any field the test leaves alone goes back to its
    // default. The lock is held to the end of the function, which keeps the server from working
    // with half-assigned options.
    void set_server(const simulator::serial_server_options& options) {
        auto lock = server.lock_device();
        server.options() = options;
    }

    simulator::device served;
    simulator::serial_server server{served};
    const hart::address own = served.own_address();
};

TEST_F(serial_link_on_pty, replies_and_wire_times_equal_the_in_process_link) {
    // A second device, starting in the same state as the served one. Each takes every request
    // once, so the write of the message changes both alike and later replies stay comparable.
    simulator::device local;
    hart::in_process_link reference(local);
    hart::serial_link link(link_options());
    // Reads at the unique and the polling address (one with the fewest preambles a frame may
    // have), a write, a refusal, and two the device keeps silent on or finds damaged.
    std::vector<bytes> requests;
    for (const std::uint8_t command : {0, 1, 2, 3, 13, 48}) requests.push_back(hart::encode_request(own, command, {}, 5));
    requests.push_back(hart::encode_request(hart::address::short_form(0), 0, {}, 2));
    requests.push_back(hart::encode_request(own, 17, hart::pack_ascii("OVER A MODEM", 32), 5));
    requests.push_back(hart::encode_request(own, 6, bytes{16}, 5));                      // invalid selection
    requests.push_back(hart::encode_request(hart::address::long_form(1, 2, 3), 1, {}, 5));  // no reply
    requests.push_back(hart::encode_request(own, 1, {}, 5));
    // Flipping bits in the last byte, the checksum, is certain to spoil it because the value XORed
    // in is not zero. The frame stays the same length, so the device still receives it whole.
    requests.back().back() ^= 0x55;  // answered with a communication error
    // Eleven requests go out and ten are answered: the one to the foreign long address gets
    // silence, while the refused and the damaged ones still bring a reply that counts.
    EXPECT_EQ(simulator_test::expect_same_exchanges(reference, link, requests), 10);
    // The count covers requests received, not replies given, so the unanswered one is in it too.
    EXPECT_EQ(server.requests_seen(), requests.size());
    auto lock = server.lock_device();
    EXPECT_EQ(served.state().message, "OVER A MODEM");
}

TEST_F(serial_link_on_pty, finds_the_reply_behind_the_modems_echo_and_noise) {
    simulator::serial_server_options noisy;
    noisy.echo = true;
    noisy.noise = {0x00, 0xFF, 0x13, 0xFF, 0x86, 0x7F};
    set_server(noisy);
    simulator::device local;
    hart::serial_link link(link_options());
    const bytes request = hart::encode_request(own, 0, {}, 5);
    const hart::exchange got = link.transfer(request);
    // The expected bytes come straight from a fresh device. Equality means the link dropped both
    // the echoed request and the noise bytes without losing any byte of the reply.
    EXPECT_EQ(got.reply, local.answer(request));
}

TEST_F(serial_link_on_pty, a_cut_reply_reads_as_incomplete_and_only_a_read_is_sent_again) {
    simulator::serial_server_options cutting;
    cutting.cut_reply_after = 10;  // preambles, delimiter and most of the address
    set_server(cutting);
    hart::serial_link link(link_options());
    const bytes read = hart::encode_request(own, 1, {}, 5);
    const hart::exchange cut = link.transfer(read);
    ASSERT_TRUE(cut.reply.has_value());
    EXPECT_EQ(cut.reply->size(), 10u);
    EXPECT_EQ(hart::read(*cut.reply).status, hart::read_status::incomplete);
    // The time is reckoned from the ten bytes that arrived, not from the length the full reply
    // would have had.
    EXPECT_DOUBLE_EQ(cut.wire_time.count(), hart::exchange_time(read.size(), 10).count());

    // Agrees to every send, so the number of sends is limited by the resend rule alone and not by
    // the caller.
    const auto every_send = [](int, const hart::exchange&) { return true; };
    // The direct transfer above has already been counted, so the checks below work on the
    // difference from here.
    const std::size_t before = server.requests_seen();
    // The argument before the callback marks the request as one that may be repeated. Each reply
    // is cut the same way, so all attempts are used up and nothing is taken.
    const hart::sent_request reading = hart::send_request(link, read, own, 1, true, every_send);
    EXPECT_EQ(server.requests_seen() - before, std::size_t{hart::send_attempts});
    EXPECT_FALSE(reading.taken.has_value());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the text is left open.
    EXPECT_EQ(reading.refused.rfind("unreadable reply: ", 0), 0u) << reading.refused;

    const bytes write = hart::encode_request(own, 17, hart::pack_ascii("ONCE", 32), 5);
    // The device may have carried out a write whose reply was cut, so repeating it could apply it
    // twice. The total therefore grows by exactly one.
    const hart::sent_request writing = hart::send_request(link, write, own, 17, false, every_send);
    EXPECT_EQ(server.requests_seen() - before, std::size_t{hart::send_attempts} + 1);
    EXPECT_FALSE(writing.taken.has_value());
}

TEST_F(serial_link_on_pty, a_silent_device_costs_one_reply_timeout) {
    simulator::serial_server_options silent;
    silent.silent = true;
    silent.echo = true;  // an echo is no reply
    set_server(silent);
    hart::serial_link link(link_options(150ms));
    const bytes request = hart::encode_request(own, 0, {}, 5);
    const auto started = std::chrono::steady_clock::now();
    const hart::exchange got = link.transfer(request);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(got.reply.has_value());
    EXPECT_DOUBLE_EQ(got.wire_time.count(), hart::exchange_time(request.size(), std::nullopt).count());
    EXPECT_GE(took, 150ms);
    // Two waits of 150 ms would still fit below this bound, which leaves room for a slow machine.
    // The request count below is what shows that nothing was sent a second time.
    EXPECT_LT(took, 600ms);
    EXPECT_EQ(server.requests_seen(), 1u);
}

TEST_F(serial_link_on_pty, a_port_that_goes_away_mid_transfer_fails_as_vanished) {
    simulator::serial_server_options silent;
    silent.silent = true;
    set_server(silent);
    // The timeout is far longer than the 2 s allowed below, so a transfer that merely ran into its
    // timeout cannot pass for one that noticed the port was gone.
    hart::serial_link link(link_options(5s));
    const bytes request = hart::encode_request(own, 0, {}, 5);
    const auto started = std::chrono::steady_clock::now();
    // The transfer blocks, so it runs on its own thread while this one removes the port. The
    // future is declared after the link and the request it borrows, so on an early return its
    // destructor waits for the transfer before they are destroyed.
    auto transfer = std::async(std::launch::async, [&] { return link.transfer(request); });
    // Without this wait the port could vanish before the request was written, and the test would
    // cover a failed send and not a failed wait for the reply.
    ASSERT_TRUE(eventually([&] { return server.requests_seen() == 1; }));
    server.vanish();
    try {
        (void)transfer.get();
        // Reached only if get() did not rethrow the error from the other thread. The macro records
        // a failure without throwing, so the catch below cannot hide it.
        ADD_FAILURE() << "a transfer over a port that went away";
    } catch (const platform::serial_error& gone) {
        EXPECT_TRUE(gone.vanished()) << gone.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // The link does not recover by itself: a later transfer on the same object throws as well.
    EXPECT_THROW((void)link.transfer(request), platform::serial_error);
}

TEST_F(serial_link_on_pty, keys_rts_only_where_the_port_has_modem_lines) {
    {
        // With the option left at its default, the lack of modem lines is reported as a notice and
        // does not stop the link from opening.
        hart::serial_link automatic(link_options());
        EXPECT_FALSE(automatic.keys_rts());
        EXPECT_EQ(automatic.rts_notice(), server.path() + " has no modem lines: RTS is not keyed");
        EXPECT_TRUE(automatic.transfer(hart::encode_request(own, 0, {}, 5)).reply.has_value()) << "the link goes on unkeyed";
    }
    {
        auto options = link_options();
        options.rts = hart::rts_control::none;
        hart::serial_link unkeyed(options);
        EXPECT_FALSE(unkeyed.keys_rts());
        // Nothing was asked for, so there is nothing to report, although the port lacks modem
        // lines here too.
        EXPECT_FALSE(unkeyed.rts_notice().has_value());
    }
    auto options = link_options();
    options.rts = hart::rts_control::always;
    try {
        // With keying required, the constructor itself throws, so no link exists that could send
        // unkeyed.
        hart::serial_link keyed(options);
        ADD_FAILURE() << "a link that must key RTS opened on a port without modem lines";
    } catch (const platform::serial_error& refused) {
        EXPECT_EQ(std::string(refused.what()).rfind(server.path() + " has no modem lines: RTS cannot be keyed", 0), 0u) << refused.what();
    }
}

TEST_F(serial_link_on_pty, a_second_link_on_the_port_is_refused) {
    hart::serial_link first(link_options());
    try {
        hart::serial_link second(link_options());
        ADD_FAILURE() << "two links on one port";
    } catch (const platform::serial_error& refused) {
        EXPECT_EQ(std::string(refused.what()), server.path() + " is in use by another program");
    }
    // The refused attempt must leave the first link's hold on the port and its settings intact.
    EXPECT_TRUE(first.transfer(hart::encode_request(own, 0, {}, 5)).reply.has_value());
}

}  // namespace

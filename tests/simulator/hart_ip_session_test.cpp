// The HART-IP link against the simulated transmitter's server on loopback, over TCP and UDP: the
// same replies as the in-process link, keep-alives, the inactivity timer, the session limit, and
// peers that send garbage or never answer. Everything goes through the platform's sockets, so the
// same tests run on Windows; the timers run on a clock that the tests move.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "hart/hart_ip.h"
#include "hart/hart_ip_link.h"
#include "hart/values.h"
#include "platform/socket.h"
#include "simulator/device.h"
#include "simulator/hart_ip_server.h"
#include "tests/simulator/manual_clock.h"
#include "tests/simulator/same_exchanges.h"

namespace {

using namespace std::chrono_literals;
using hart::bytes;
namespace hip = hart::hart_ip;
using simulator_test::eventually;

simulator::hart_ip_server_options loopback_options() {
    simulator::hart_ip_server_options options;
    options.port = 0;
    options.max_sessions = 2;
    return options;
}

class hart_ip_session : public ::testing::TestWithParam<bool> {
protected:
    bool udp() const { return GetParam(); }
    hart::hart_ip_link_options link_options(std::chrono::milliseconds timer = 5s) const {
        hart::hart_ip_link_options options;
        options.udp = udp();
        options.port = udp() ? server->udp_port() : server->tcp_port();
        options.inactivity_timer = timer;
        options.reply_timeout = 1s;
        return options;
    }
    void start(simulator::hart_ip_server_options options = loopback_options()) {
        options.now = clock.source();
        server = std::make_unique<simulator::hart_ip_server>(served, options);
    }

    // The server's clock, and a link's where a test gives it: it moves only when a test moves it.
    simulator_test::manual_clock clock;
    simulator::device served;
    std::unique_ptr<simulator::hart_ip_server> server;
};

TEST_P(hart_ip_session, replies_and_wire_times_equal_the_in_process_link) {
    start();
    simulator::device local;
    hart::in_process_link reference(local);
    hart::hart_ip_link remote(link_options());
    EXPECT_EQ(remote.initiate_status(), hip::status::success);
    EXPECT_EQ(remote.inactivity_timer(), 5s);

    const auto own = local.own_address();
    bytes bad_parity = hart::encode_request(own, 1, {}, 5);
    bad_parity.back() ^= 0x55;
    const bytes requests[] = {
        hart::encode_request(hart::address::short_form(0), 0, {}, 5),
        hart::encode_request(own, 1, {}, 5),
        hart::encode_request(own, 17, hart::pack_ascii("OVER HART IP", 32), 3),  // a write
        hart::encode_request(own, 12, {}, 0),
        hart::encode_request(own, 6, bytes{16}, 5),  // refused: invalid selection
        hart::encode_request(hart::address::long_form(1, 2, 3), 1, {}, 5),  // another device: silent
        bad_parity,
    };
    EXPECT_EQ(simulator_test::expect_same_exchanges(reference, remote, requests), 6);
    auto lock = server->lock_device();
    EXPECT_EQ(served.state().message, "OVER HART IP");
}

TEST_P(hart_ip_session, keep_alives_hold_the_session_over_a_pause_shorter_than_the_timer) {
    auto options = loopback_options();
    options.min_inactivity = 250ms;
    start(options);
    // Asked for 30 ms, granted the server's least: 250 ms, status 8. A keep-alive is due 83 ms
    // after the last message.
    auto options_of_link = link_options(30ms);
    options_of_link.now = clock.source();
    hart::hart_ip_link remote(options_of_link);
    const simulator_test::free_clock_on_failure unstick(clock);
    EXPECT_EQ(remote.initiate_status(), hip::status::set_to_nearest);
    EXPECT_EQ(remote.inactivity_timer(), 250ms);
    // More than two timers without a transfer, in steps just past the keep-alive period: each
    // step makes one keep-alive due, and the server has taken it once the link counts it.
    for (std::size_t step = 1; step <= 8; ++step) {
        clock.advance(84ms);
        ASSERT_TRUE(eventually([&] { return remote.keep_alives_sent() == step; })) << "step " << step << ": " << remote.keep_alives_sent();
    }
    EXPECT_EQ(server->session_count(), 1u);
    EXPECT_TRUE(remote.transfer(hart::encode_request(served.own_address(), 1, {}, 5)).reply);
}

// A raw client: it initiates, sends one keep-alive a millisecond before its timer runs out, and then
// stays silent for a whole timer, so only the server's timer can end the session.
TEST_P(hart_ip_session, the_server_closes_a_session_idle_beyond_its_timer) {
    start();
    auto client = udp() ? platform::socket::connect_udp("127.0.0.1", server->udp_port())
                        : platform::socket::connect_tcp("127.0.0.1", server->tcp_port(), 1s);
    std::array<std::uint8_t, 64> buffer;
    bool closed = false;
    // The answer to a request; nothing, and `closed` set, when the server closed the connection.
    auto ask = [&](hip::message_id id, std::uint16_t sequence, bytes body = {}) -> std::optional<hip::message> {
        closed = false;
        try {
            client.send_all(hip::encode({hip::message_type::request, id, 0, sequence, std::move(body)}), 1s);
            const auto got = client.receive(buffer, 1s);
            if (!got) return std::nullopt;
            closed = *got == 0;
            const auto read = hip::decode(std::span(buffer).first(*got));
            if (closed || !std::holds_alternative<hip::message>(read)) return std::nullopt;
            return std::get<hip::message>(read);
        } catch (const platform::socket_error&) {
            closed = true;  // reset: the server closed before it read the request
            return std::nullopt;
        }
    };
    const auto granted = ask(hip::message_id::session_initiate, 1, hip::encode_session_initiate({hip::primary_master, 100}));
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->status, hip::status::success);
    EXPECT_EQ(server->session_count(), 1u);
    // Not before its timer: the session still answers 99 ms later (and the timer starts again).
    clock.advance(99ms);
    const auto kept = ask(hip::message_id::keep_alive, 2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->type, hip::message_type::response);
    EXPECT_EQ(kept->status, hip::status::success);
    EXPECT_EQ(server->session_count(), 1u);

    // A whole timer later the next message meets no session, however soon it comes: over TCP the
    // connection is closed, over UDP a PDU is refused.
    clock.advance(100ms);
    const auto late = ask(hip::message_id::token_passing_pdu, 3, hart::encode_request(served.own_address(), 1, {}, 0));
    if (udp()) {
        ASSERT_TRUE(late);
        EXPECT_EQ(late->type, hip::message_type::nak);
        EXPECT_EQ(late->status, hip::status::access_restricted);
    } else {
        EXPECT_FALSE(late) << "answered after the timer";
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(eventually([&] { return server->session_count() == 0; }));
}

TEST_P(hart_ip_session, a_session_beyond_the_limit_is_refused_with_status_15) {
    start();
    hart::hart_ip_link first(link_options());
    std::optional<hart::hart_ip_link> second;
    second.emplace(link_options());
    try {
        hart::hart_ip_link third(link_options());
        FAIL() << "a third session was granted";
    } catch (const hart::hart_ip_error& refusal) {
        EXPECT_EQ(refusal.status(), hip::status::sessions_in_use);
        EXPECT_EQ(refusal.id(), hip::message_id::session_initiate);
        EXPECT_NE(std::string(refusal.what()).find("all available sessions in use"), std::string::npos) << refusal.what();
    }
    EXPECT_EQ(server->session_count(), 2u);
    // Both sessions still work; once one closes, a new one is granted.
    EXPECT_TRUE(first.transfer(hart::encode_request(served.own_address(), 1, {}, 5)).reply);
    second.reset();  // session close
    EXPECT_TRUE(eventually([&] { return server->session_count() == 1; }));
    hart::hart_ip_link third(link_options());
    EXPECT_TRUE(third.transfer(hart::encode_request(served.own_address(), 1, {}, 5)).reply);
}

INSTANTIATE_TEST_SUITE_P(transport, hart_ip_session, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "udp" : "tcp"; });

}  // namespace

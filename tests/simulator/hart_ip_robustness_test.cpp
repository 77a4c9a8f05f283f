// HART-IP peers that misbehave: malformed, refused and half-sent messages against the server
// (which answers or drops them, and goes on serving), idle connections that must give way to
// clients, and scripted servers against the link (one that never answers, one that answers with
// other sequence numbers first, one that refuses). The timers run on a clock that the tests move.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "hart/hart_ip.h"
#include "hart/hart_ip_link.h"
#include "platform/socket.h"
#include "simulator/device.h"
#include "simulator/hart_ip_server.h"
#include "tests/simulator/manual_clock.h"

namespace {

using namespace std::chrono_literals;
using hart::bytes;
namespace hip = hart::hart_ip;
using clock_type = std::chrono::steady_clock;
using simulator_test::eventually;

// The status comes last here because it is 0 in ordinary messages, while the message itself holds
// it before the sequence. Tests that build a refusal pass an empty body to reach it.
bytes message_bytes(hip::message_type type, hip::message_id id, std::uint16_t sequence, bytes body = {}, std::uint8_t status = 0) {
    return hip::encode({type, id, status, sequence, std::move(body)});
}
// The body is five bytes, the master type and then the timer in milliseconds, high byte first: the
// default 5000 is sent as 1, 0, 0, 0x13, 0x88.
bytes initiate_request(std::uint16_t sequence, std::uint32_t timer_ms = 5000) {
    return message_bytes(hip::message_type::request, hip::message_id::session_initiate, sequence,
                         hip::encode_session_initiate({hip::primary_master, timer_ms}));
}

// The next whole message on a TCP connection within `limit`; nothing when none came, and
// `closed` set when the server closed the connection.
std::optional<hip::message> next_message(platform::socket& peer, bool& closed, std::chrono::milliseconds limit = 1s) {
    // The reassembler lives for this call only, so bytes that arrive behind the first message are
    // lost with it. Callers therefore send one request and read its answer before they send the
    // next.
    hip::reassembler stream;
    std::array<std::uint8_t, 256> buffer;
    const auto deadline = clock_type::now() + limit;
    closed = false;
    while (clock_type::now() < deadline) {
        // Waiting in slices of 20 ms lets the loop look at the deadline again. No value means that
        // nothing has come yet, while a count of zero means that the peer closed the connection;
        // the two must stay apart, because the tests check for each.
        const auto got = peer.receive(buffer, 20ms);
        if (!got) continue;
        if (*got == 0) {
            closed = true;
            return std::nullopt;
        }
        auto fed = stream.feed(std::span(buffer).first(*got));
        if (!fed.messages.empty()) return fed.messages.front();
    }
    return std::nullopt;
}

class hart_ip_server_input : public ::testing::Test {
protected:
    void SetUp() override {
        simulator::hart_ip_server_options options;
        options.port = 0;
        options.max_sessions = 2;
        options.initiate_timeout = 200ms;
        options.now = clock.source();
        server = std::make_unique<simulator::hart_ip_server>(served, options);
    }
    platform::socket connect() { return platform::socket::connect_tcp("127.0.0.1", server->tcp_port(), 1s); }
    // The server still grants a session and answers through it.
    void expect_still_serving(bool udp) {
        hart::hart_ip_link_options options;
        options.udp = udp;
        options.port = udp ? server->udp_port() : server->tcp_port();
        options.reply_timeout = 1s;
        hart::hart_ip_link link(options);
        EXPECT_TRUE(link.transfer(hart::encode_request(served.own_address(), 1, {}, 5)).reply);
    }

    // The server's clock: the initiate timeout runs out only when a test moves it.
    simulator_test::manual_clock clock;
    // Declared before the server, which works on this device: members are destroyed in reverse
    // order, so the server is gone before the device is.
    simulator::device served;
    std::unique_ptr<simulator::hart_ip_server> server;
};

TEST_F(hart_ip_server_input, malformed_and_refused_messages_on_tcp) {
    const bytes pdu = hart::encode_request(served.own_address(), 1, {}, 0);
    struct case_ {
        const char* what;
        bool initiate_first;  // a session is initiated before the bytes are sent
        bytes wire;
        bool closes;           // the server ends the connection (no answer)
        hip::message_type type = hip::message_type::response;  // else: the answer's type and status
        std::uint8_t status = 0;
    };
    const case_ cases[] = {
        {"byte count 65535", true, {1, 0, 3, 0, 0, 9, 0xFF, 0xFF}, true},
        {"byte count 1025 before a session", false, {1, 0, 3, 0, 0, 9, 0x04, 0x01}, true},
        {"byte count 4", true, {1, 0, 2, 0, 0, 9, 0, 4}, true},
        {"version 2", false, {2, 0, 0, 0, 0, 9, 0, 13, 1, 0, 0, 0x10, 0}, false, hip::message_type::response,
         hip::status::version_not_supported},
        {"PDU without a session", false, message_bytes(hip::message_type::request, hip::message_id::token_passing_pdu, 9, pdu), false,
         hip::message_type::nak, hip::status::access_restricted},
        {"keep-alive without a session", false, message_bytes(hip::message_type::request, hip::message_id::keep_alive, 9), false,
         hip::message_type::nak, hip::status::access_restricted},
        {"unknown message id", true, message_bytes(hip::message_type::request, static_cast<hip::message_id>(77), 9), false,
         hip::message_type::error, hip::status::invalid_selection},
        {"initiate body of 3 bytes", false, message_bytes(hip::message_type::request, hip::message_id::session_initiate, 9, bytes{1, 0, 0}),
         false, hip::message_type::response, hip::status::too_few_data_bytes},
        {"master type 7", false, message_bytes(hip::message_type::request, hip::message_id::session_initiate, 9, bytes{7, 0, 0, 0x10, 0}),
         false, hip::message_type::response, hip::status::invalid_selection},
        {"second initiate", true, initiate_request(9), false, hip::message_type::response, hip::status::access_restricted},
    };
    for (const case_& c : cases) {
        platform::socket peer = connect();
        bool closed = false;
        if (c.initiate_first) {
            peer.send_all(initiate_request(1), 1s);
            const auto granted = next_message(peer, closed);
            ASSERT_TRUE(granted) << c.what;
            ASSERT_EQ(granted->status, 0) << c.what;
        }
        peer.send_all(c.wire, 1s);
        const auto answer = next_message(peer, closed);
        if (c.closes) {
            EXPECT_FALSE(answer) << c.what;
            EXPECT_TRUE(closed) << c.what;
        } else {
            ASSERT_TRUE(answer) << c.what;
            EXPECT_EQ(answer->type, c.type) << c.what;
            EXPECT_EQ(answer->status, c.status) << c.what;
            EXPECT_EQ(answer->sequence, 9) << c.what;
        }
        peer.close();
        // Its session, if any, is given back: the limit of two is never reached by these cases.
        EXPECT_TRUE(eventually([&] { return server->session_count() == 0; })) << c.what;
    }
    expect_still_serving(false);
}

// Connections that never initiate a session: each is first refused a keep-alive (NAK 16), which
// shows that the server serves it and does not start its timer again; then one sends half a
// header and the other nothing. A millisecond before the initiate timeout the silent one is still
// answered; at the timeout both are closed.
TEST_F(hart_ip_server_input, half_sent_and_silent_connections_are_closed_by_the_timers) {
    const bytes keep_alive = message_bytes(hip::message_type::request, hip::message_id::keep_alive, 9);
    platform::socket half = connect();
    platform::socket silent = connect();
    bool closed = false;
    for (platform::socket* peer : {&half, &silent}) {
        peer->send_all(keep_alive, 1s);
        const auto refused = next_message(*peer, closed);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->type, hip::message_type::nak);
        EXPECT_EQ(refused->status, hip::status::access_restricted);
    }
    half.send_all(bytes{1, 0, 0}, 1s);
    clock.advance(199ms);
    silent.send_all(keep_alive, 1s);
    EXPECT_TRUE(next_message(silent, closed)) << "closed before the initiate timeout";
    clock.advance(1ms);
    EXPECT_FALSE(next_message(half, closed, 2s));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(next_message(silent, closed, 2s));
    EXPECT_TRUE(closed);
    expect_still_serving(false);
}

TEST_F(hart_ip_server_input, malformed_and_oversized_datagrams_are_dropped) {
    platform::socket peer = platform::socket::connect_udp("127.0.0.1", server->udp_port());
    const bytes datagrams[] = {
        {1, 0, 3},                                   // shorter than a header
        {1, 0, 2, 0, 0, 9, 0, 9},                    // byte count beyond the datagram
        [] {                                         // more than any message
            bytes large = message_bytes(hip::message_type::request, hip::message_id::keep_alive, 9);
            large.resize(2000);
            return large;
        }(),
        message_bytes(hip::message_type::response, hip::message_id::keep_alive, 9),  // not a request
    };
    std::array<std::uint8_t, 64> buffer;
    // Each followed by a keep-alive without a session, whose NAK is the first answer: the server
    // takes datagrams in order, so an answer to the dropped one would have come before it.
    std::uint16_t sequence = 100;
    for (const bytes& datagram : datagrams) {
        peer.send_all(datagram, 1s);
        peer.send_all(message_bytes(hip::message_type::request, hip::message_id::keep_alive, ++sequence), 1s);
        const auto got = peer.receive(buffer, 1s);
        ASSERT_TRUE(got) << hart::hex_text(datagram);
        const auto read = hip::decode(std::span(buffer).first(*got));
        ASSERT_TRUE(std::holds_alternative<hip::message>(read)) << hart::hex_text(datagram);
        EXPECT_EQ(std::get<hip::message>(read).type, hip::message_type::nak) << hart::hex_text(datagram);
        EXPECT_EQ(std::get<hip::message>(read).sequence, sequence) << hart::hex_text(datagram);
    }
    // A header of another version is answered with status 14.
    peer.send_all(bytes{2, 0, 0, 0, 0, 9, 0, 13, 1, 0, 0, 0x10, 0}, 1s);
    const auto got = peer.receive(buffer, 1s);
    ASSERT_TRUE(got);
    const auto read = hip::decode(std::span(buffer).first(*got));
    ASSERT_TRUE(std::holds_alternative<hip::message>(read));
    EXPECT_EQ(std::get<hip::message>(read).status, hip::status::version_not_supported);
    EXPECT_EQ(std::get<hip::message>(read).sequence, 9);
    expect_still_serving(true);
}

// Connections that never initiate a session: each new connection closes the oldest of them once
// the room for waiting ones is full, so a client that initiates is served at once, and refused
// with status 15 (not a silent close) only when every session is in use.
TEST(hart_ip_server_waiting_connections, give_way_to_clients_that_initiate_a_session) {
    simulator::device served;
    simulator::hart_ip_server_options options;
    options.port = 0;
    options.max_sessions = 2;
    options.max_waiting_connections = 3;
    // The initiate timeout of 10 s never runs out here: only making room closes a connection.
    simulator_test::manual_clock clock;
    options.now = clock.source();
    simulator::hart_ip_server server(served, options);
    // More idle connections than sessions and waiting room together.
    std::vector<platform::socket> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(platform::socket::connect_tcp("127.0.0.1", server.tcp_port(), 1s));

    hart::hart_ip_link_options link_options;
    link_options.port = server.tcp_port();
    link_options.reply_timeout = 2s;
    // Served at once.
    const auto started = clock_type::now();
    hart::hart_ip_link first(link_options);
    EXPECT_LT(clock_type::now() - started, 2s);
    EXPECT_TRUE(first.transfer(hart::encode_request(served.own_address(), 1, {}, 5)).reply);

    // The oldest were closed; the two newest still wait (the link took the third's place), and
    // answer a keep-alive with a NAK, being without a session.
    for (std::size_t i = 0; i < idle.size(); ++i) {
        bool closed = false;
        if (i < 6) {
            EXPECT_FALSE(next_message(idle[i], closed)) << "idle connection " << i;
            EXPECT_TRUE(closed) << "idle connection " << i << " is still open";
        } else {
            idle[i].send_all(message_bytes(hip::message_type::request, hip::message_id::keep_alive, 9), 1s);
            const auto refused = next_message(idle[i], closed);
            EXPECT_TRUE(refused && refused->type == hip::message_type::nak) << "idle connection " << i << " was closed";
        }
    }

    hart::hart_ip_link second(link_options);
    EXPECT_EQ(server.session_count(), 2u);
    try {
        hart::hart_ip_link third(link_options);
        ADD_FAILURE() << "a third session was granted";
    } catch (const hart::hart_ip_error& refusal) {
        EXPECT_EQ(refusal.type(), hip::message_type::response) << refusal.what();
        EXPECT_EQ(refusal.status(), hip::status::sessions_in_use) << refusal.what();
    }
    EXPECT_TRUE(second.transfer(hart::encode_request(served.own_address(), 1, {}, 5)).reply);
}

// A HART-IP server played by the test: it answers each message by the script's datagrams or
// stream bytes (nothing: silence).
class scripted_server {
public:
    using script = std::function<std::vector<bytes>(const hip::message&)>;
    scripted_server(bool udp, script answer) : udp_(udp), answer_(std::move(answer)) {
        socket_ = udp ? platform::socket::bind_udp("127.0.0.1", 0) : platform::socket::listen_tcp("127.0.0.1", 0);
        port_ = socket_.local_port();
        thread_ = std::thread([this] { udp_ ? serve_datagrams() : serve_stream(); });
    }
    ~scripted_server() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    // Messages received so far, counted before they are answered.
    std::size_t heard() const { return heard_; }

private:
    void serve_stream() {
        std::optional<platform::socket> peer;
        while (!stop_ && !peer) peer = socket_.accept(20ms);
        hip::reassembler stream;
        std::array<std::uint8_t, 512> buffer;
        while (!stop_ && peer) {
            const auto got = peer->receive(buffer, 20ms);
            if (!got) continue;
            if (*got == 0) break;
            for (const auto& in : stream.feed(std::span(buffer).first(*got)).messages) {
                ++heard_;
                for (const bytes& out : answer_(in)) peer->send_all(out, 1s);
            }
        }
    }
    void serve_datagrams() {
        std::array<std::uint8_t, 512> buffer;
        while (!stop_) {
            platform::socket_address from;
            const auto got = socket_.receive_from(buffer, from, 20ms);
            if (!got) continue;
            const auto read = hip::decode(std::span(buffer).first(*got));
            if (const auto* in = std::get_if<hip::message>(&read)) {
                ++heard_;
                for (const bytes& out : answer_(*in)) socket_.send_to(out, from);
            }
        }
    }

    bool udp_;
    script answer_;
    platform::socket socket_;
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> heard_{0};
    // Atomic because the destructor sets it while the serving thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Grants every session initiate; everything else goes to `pdu`.
scripted_server::script granting(std::function<std::vector<bytes>(const hip::message&)> pdu) {
    // The handler is captured by copy, since the script outlives this call.
    return [pdu](const hip::message& in) -> std::vector<bytes> {
        // Sending the request's body back with status 0 grants the very timer that the link asked
        // for.
        if (in.id == hip::message_id::session_initiate)
            return {message_bytes(hip::message_type::response, in.id, in.sequence, in.body)};
        if (in.id == hip::message_id::token_passing_pdu) return pdu(in);
        // Other messages, such as keep-alives and the session close, get an empty success, so the
        // tests script nothing but the PDUs.
        return {message_bytes(hip::message_type::response, in.id, in.sequence)};
    };
}

class hart_ip_link_against : public ::testing::TestWithParam<bool> {
protected:
    hart::hart_ip_link_options options(std::uint16_t port) const {
        hart::hart_ip_link_options out;
        out.udp = GetParam();
        out.port = port;
        out.reply_timeout = reply_timeout;
        out.now = clock.source();
        return out;
    }
    static constexpr std::chrono::milliseconds reply_timeout{200};
    // The links' clock: a reply timeout runs out only when a test moves it.
    simulator_test::manual_clock clock;
    const bytes request = hart::encode_request(hart::address::long_form(1, 2, 3), 1, {}, 5);
};

// The reply timeout counts on the link's clock from the sending: a server that never answers the
// session initiate gives no session once it has passed; an answer that arrives a millisecond
// before it is taken, and a device that keeps silent gives no reply once it has passed.
TEST_P(hart_ip_link_against, a_silent_server_gives_no_session_and_a_mute_device_no_reply) {
    // Each blocking call runs on a thread of its own while the test moves the clock; until then
    // it waits.
    auto waiting = [](const auto& pending) { return pending.wait_for(0s) != std::future_status::ready; };
    auto ready = [](const auto& pending) { return pending.wait_for(2s) == std::future_status::ready; };
    {
        scripted_server silent(GetParam(), [](const hip::message&) { return std::vector<bytes>{}; });
        auto initiating = std::async(std::launch::async, [&] { hart::hart_ip_link link(options(silent.port())); });
        const simulator_test::free_clock_on_failure unstick(clock);
        EXPECT_TRUE(eventually([&] { return silent.heard() == 1; }));
        EXPECT_TRUE(waiting(initiating));
        clock.advance(reply_timeout);
        ASSERT_TRUE(ready(initiating));
        EXPECT_THROW(initiating.get(), hart::hart_ip_error);
    }

    // The first PDU is answered once the test lets it, the later ones never.
    const bytes frame{0x86, 0x81, 0x02, 0x00, 0x00, 0x03, 0x01, 0x02, 0x00, 0x00, 0x00};
    std::promise<void> let_answer;
    const std::shared_future<void> answer_let = let_answer.get_future().share();
    scripted_server mute(GetParam(), granting([&, pdus = 0](const hip::message& in) mutable -> std::vector<bytes> {
        if (++pdus > 1) return {};
        answer_let.wait();
        return {message_bytes(hip::message_type::response, in.id, in.sequence, frame)};
    }));
    hart::hart_ip_link link(options(mute.port()));
    auto transfer = std::async(std::launch::async, [&] { return link.transfer(request); });
    const simulator_test::free_clock_on_failure unstick(clock);
    EXPECT_TRUE(eventually([&] { return mute.heard() == 2; }));  // the session initiate and the PDU
    clock.advance(reply_timeout - 1ms);
    let_answer.set_value();
    ASSERT_TRUE(ready(transfer));
    EXPECT_TRUE(transfer.get().reply);

    transfer = std::async(std::launch::async, [&] { return link.transfer(request); });
    EXPECT_TRUE(eventually([&] { return mute.heard() == 3; }));
    EXPECT_TRUE(waiting(transfer));
    clock.advance(reply_timeout);
    ASSERT_TRUE(ready(transfer));
    const hart::exchange got = transfer.get();
    EXPECT_FALSE(got.reply);
    EXPECT_DOUBLE_EQ(got.wire_time.count(), hart::exchange_time(request.size(), std::nullopt).count());
}

TEST_P(hart_ip_link_against, answers_with_other_sequence_numbers_are_skipped) {
    const bytes wanted_frame{0x86, 0x81, 0x02, 0x00, 0x00, 0x03, 0x01, 0x02, 0x00, 0x00, 0x00};
    scripted_server server(GetParam(), granting([&](const hip::message& in) {
        return std::vector<bytes>{
            message_bytes(hip::message_type::response, in.id, static_cast<std::uint16_t>(in.sequence - 1), bytes{0x86, 0xFF}),
            message_bytes(hip::message_type::publish, in.id, in.sequence, bytes{0x81, 0xFF}),
            message_bytes(hip::message_type::response, in.id, in.sequence, wanted_frame),
        };
    }));
    hart::hart_ip_link link(options(server.port()));
    const hart::exchange got = link.transfer(request);
    ASSERT_TRUE(got.reply);
    // With the five preambles the link puts back.
    EXPECT_EQ(*got.reply, (bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x86, 0x81, 0x02, 0x00, 0x00, 0x03, 0x01, 0x02, 0x00, 0x00, 0x00}));
}

TEST_P(hart_ip_link_against, refusals_of_a_pdu_carry_their_meaning) {
    struct case_ {
        hip::message_type type;
        std::uint8_t status;
        const char* text;
    };
    for (const case_& c : {case_{hip::message_type::nak, hip::status::access_restricted, "NAK, access restricted (status 16)"},
                           case_{hip::message_type::error, hip::status::invalid_selection, "error, invalid selection (status 2)"},
                           case_{hip::message_type::response, hip::status::too_few_data_bytes, "too few data bytes (status 5)"}}) {
        scripted_server server(GetParam(), granting([&](const hip::message& in) {
            return std::vector<bytes>{message_bytes(c.type, in.id, in.sequence, {}, c.status)};
        }));
        hart::hart_ip_link link(options(server.port()));
        try {
            (void)link.transfer(request);
            ADD_FAILURE() << c.text << ": no exception";
        } catch (const hart::hart_ip_error& refusal) {
            EXPECT_EQ(refusal.type(), c.type);
            EXPECT_EQ(refusal.status(), c.status);
            EXPECT_NE(std::string(refusal.what()).find(c.text), std::string::npos) << refusal.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(transport, hart_ip_link_against, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "udp" : "tcp"; });

}  // namespace

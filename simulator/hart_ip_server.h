// The simulated transmitter, or the simulated I/O system with its sub-devices, served over HART-IP
// version 1, on TCP and UDP: sessions, keep-alives and token-passing PDUs answered by what it
// serves (a hart::responder) exactly as the in-process link does.
// HART-IP version 1 has no authentication or encryption: it listens on loopback unless told
// otherwise.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hart/hart_ip.h"
#include "hart/link.h"
#include "platform/socket.h"

namespace simulator {

struct hart_ip_server_options {
    std::string listen_address = "127.0.0.1";
    std::uint16_t port = hart::hart_ip::default_port;  // TCP and UDP alike; 0: a free port for each
    bool tcp = true;
    bool udp = true;
    // Sessions at once, over TCP and UDP together; one more is refused with status 15.
    std::size_t max_sessions = 4;
    // A client's inactivity timer is granted within these bounds (status 8 when moved to one).
    std::chrono::milliseconds min_inactivity{10};
    std::chrono::milliseconds max_inactivity{std::chrono::minutes(10)};
    // A TCP connection that has not initiated a session by then is closed.
    std::chrono::milliseconds initiate_timeout{std::chrono::seconds(10)};
    // TCP connections waiting for their session initiate, apart from those in a session (at least
    // 1): one more closes the oldest of them, so that idle connections cannot keep out a client
    // that initiates a session.
    std::size_t max_waiting_connections = 4;
    // A reply the peer does not take within this time ends its connection.
    std::chrono::milliseconds send_timeout{std::chrono::seconds(2)};
    // A server that goes silent: after answering this many token-passing PDUs (of all sessions
    // together) it answers nothing more, as a gateway that hangs does; connections stay open.
    std::optional<std::size_t> silent_after_pdus;
    // Where the session timers and the initiate timeout read the time: the steady clock, or a
    // clock that a test moves (the server looks at it again within each wait's slice).
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Serves until stop() or destruction. Threads: one accepting TCP connections, one per connection,
// one for UDP. Connections are bounded: those in a session by max_sessions, those still waiting
// for their session initiate by max_waiting_connections (a new connection closes the oldest
// waiting one). Every wait is a bounded slice, so stop() returns promptly whatever the peers do,
// and a timer runs out within a slice of its deadline on the options' clock.
//
// Answers, all repeating the request's message id and sequence number:
// - session initiate: status 0 (8 when the timer was moved into bounds), 5 for a short body, 2 for
//   a master type other than 0 or 1, 15 when all sessions are in use (TCP: then closed), 16 when
//   this connection or UDP sender already has a session;
// - keep-alive: status 0; session close: status 0, then the session (and TCP connection) ends;
// - token-passing PDU: the served device's reply frame without preambles; an empty body when it
//   keeps silent;
// - any of these without a session: a NAK with status 16; an unknown message id: an error message
//   with status 2. Messages other than requests are ignored.
// A session idle for its timer is closed (TCP: the connection too), and so is a TCP connection
// without a session at its initiate timeout; both are judged by the time a message arrives, so
// that one arriving after the deadline finds the session or connection already closed. A
// malformed TCP stream ends its connection; a malformed UDP datagram is dropped. A header of
// another version is first answered with status 14 (version not supported), repeating its id and
// sequence number.
class hart_ip_server {
public:
    // `target` (a simulator::device or a simulator::gateway) must outlive the server; edits to it
    // are serialised by lock_device().
    hart_ip_server(hart::responder& target, hart_ip_server_options options = {});
    ~hart_ip_server();
    hart_ip_server(const hart_ip_server&) = delete;
    hart_ip_server& operator=(const hart_ip_server&) = delete;

    // Closes every session and connection and joins every thread.
    void stop();

    std::uint16_t tcp_port() const noexcept { return tcp_port_; }
    std::uint16_t udp_port() const noexcept { return udp_port_; }
    std::size_t session_count() const;
    // The lock of what it serves, held while a PDU is answered: hold it to read or edit the
    // device (or the gateway and its sub-devices) while the server runs.
    std::unique_lock<std::mutex> lock_device() { return std::unique_lock(device_mutex_); }

private:
    struct session_state {
        bool open = false;
        std::chrono::milliseconds timer{};
        std::chrono::steady_clock::time_point deadline{};
    };
    // Where a TCP connection stands: only a waiting one may be closed to make room.
    enum class phase { waiting, answering, in_session, closed_for_room };
    struct connection {
        std::thread thread;
        std::atomic<bool> done{false};
        std::atomic<phase> stage{phase::waiting};
    };

    // The answer to one message, if any; `end` set when the connection ends after it. The caller
    // sets the session's deadline from the time the message arrived.
    std::optional<hart::hart_ip::message> handle(session_state& session, const hart::hart_ip::message& in, bool& end);
    bool open_session();
    void close_session(session_state& session);
    void accept_loop();
    // Closes the oldest waiting connections until one more fits; under connections_mutex_.
    void make_room_for_waiting();
    void serve_connection(platform::socket peer, connection& self);
    void udp_loop();

    hart::responder& device_;
    hart_ip_server_options options_;
    std::mutex device_mutex_;
    mutable std::mutex sessions_mutex_;
    std::size_t sessions_ = 0;
    std::size_t pdus_answered_ = 0;  // under device_mutex_
    std::atomic<bool> stopping_{false};
    platform::socket listener_;
    platform::socket datagrams_;
    std::uint16_t tcp_port_ = 0;
    std::uint16_t udp_port_ = 0;
    std::thread acceptor_;
    std::thread udp_thread_;
    std::mutex connections_mutex_;
    std::list<std::unique_ptr<connection>> connections_;
};

}  // namespace simulator

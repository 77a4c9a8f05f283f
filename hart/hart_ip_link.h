// A link to a HART device over HART-IP version 1 (TCP or UDP): a HART-IP device, a gateway or
// the simulated transmitter's server. One session per link, as a primary master.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "hart/hart_ip.h"
#include "hart/link.h"
#include "platform/socket.h"

namespace hart {

class pcap_writer;

// A HART-IP failure: the peer refused (an error or NAK message, or a status other than success),
// answered what cannot be read, or the connection broke. what() says it for a person, e.g.
// "session initiate refused: all available sessions in use (status 15)".
class hart_ip_error : public std::runtime_error {
public:
    hart_ip_error(const std::string& text, std::optional<hart_ip::message_type> type = std::nullopt,
                  std::optional<hart_ip::message_id> id = std::nullopt, std::uint8_t status = 0)
        : std::runtime_error(text), type_(type), id_(id), status_(status) {}
    // The answering message's type, id and status, when a message was the cause.
    std::optional<hart_ip::message_type> type() const noexcept { return type_; }
    std::optional<hart_ip::message_id> id() const noexcept { return id_; }
    std::uint8_t status() const noexcept { return status_; }

private:
    std::optional<hart_ip::message_type> type_;
    std::optional<hart_ip::message_id> id_;
    std::uint8_t status_;
};

struct hart_ip_link_options {
    std::string host = "127.0.0.1";
    std::uint16_t port = hart_ip::default_port;
    bool udp = false;
    // Asked of the server at session initiate; the server may grant another (inactivity_timer()).
    std::chrono::milliseconds inactivity_timer{std::chrono::seconds(60)};
    // How long one exchange waits for its answer (and the connection for TCP's handshake).
    std::chrono::milliseconds reply_timeout{std::chrono::seconds(2)};
    // Preambles put before a reply frame, which HART-IP carries without them: the reply then reads
    // as on the loop (5, the simulated transmitter's default response preambles).
    int reply_preambles = 5;
    // A pcap capture of the session when not empty (see pcap_writer): made before connecting,
    // in its place once the link is closed, also when the constructor fails.
    std::string capture_file;
    // The capture's size limit; later packets are dropped.
    std::uint64_t capture_limit_bytes = std::uint64_t{64} << 20;
    // Where the reply timeouts and the keep-alives read the time: the steady clock, or a clock that
    // a test moves (the link looks at it again within each wait's slice of 20 ms). Socket sends and
    // TCP's handshake are bounded by the steady clock whatever this is.
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Connects and initiates the session in its constructor (hart_ip_error or platform::socket_error
// when that fails, std::runtime_error when the capture cannot be made); closes the session in
// close() or else its destructor. Each transfer is one attempt: the request's frame (preambles
// dropped) in a token-passing PDU, then a bounded wait for the response with the same sequence
// number (others are skipped). No answer within the reply timeout, counted from the sending and
// judged by the time an answer arrives, or an answer with an empty body (the device kept silent),
// is an exchange without reply; an error or NAK message, or a response with a status other than
// success, throws hart_ip_error. Nothing is retried here: whether a request may be sent again is
// the caller's decision (a read may, a write whose reply was lost may not).
//
// A keep-alive goes out whenever the link was idle for a third of the granted timer, from a
// thread of its own, so that the session survives pauses between transfers.
class hart_ip_link final : public link {
public:
    explicit hart_ip_link(hart_ip_link_options options);
    // Closes as close() does when that was not done, without throwing.
    ~hart_ip_link() override;
    hart_ip_link(const hart_ip_link&) = delete;
    hart_ip_link& operator=(const hart_ip_link&) = delete;

    // Ends the session (session close, a short wait for its answer) and then the capture, which
    // takes its file's place now: std::runtime_error naming the file when the capture could not
    // be written. Transfers after it throw hart_ip_error. Later calls do nothing. Not while a
    // transfer runs on another thread.
    void close();

    // The wire time is what the same frames would take on a HART loop (exchange_time), not the
    // network's.
    exchange transfer(std::span<const std::uint8_t> request) override;

    // The timer the server granted, and the status of its session initiate response (0, or 8 when
    // it moved the timer).
    std::chrono::milliseconds inactivity_timer() const noexcept { return granted_timer_; }
    std::uint8_t initiate_status() const noexcept { return initiate_status_; }
    // The sequence number of the last token-passing PDU sent (the last transfer's).
    std::uint16_t last_pdu_sequence() const;
    // Keep-alives sent so far.
    std::size_t keep_alives_sent() const;
    // Whether the capture reached its limit and later packets were dropped.
    bool capture_cut() const;

private:
    // Sends a request and waits for the response with its sequence number; nothing on timeout.
    std::optional<hart_ip::message> request(hart_ip::message_id id, bytes body, std::chrono::milliseconds timeout);
    void send_message(const hart_ip::message& content);
    // The next message within the time left, or nothing.
    std::optional<hart_ip::message> receive_message(std::chrono::steady_clock::time_point deadline);
    void keep_alive_loop();

    hart_ip_link_options options_;
    platform::socket socket_;
    std::unique_ptr<pcap_writer> capture_;
    hart_ip::reassembler stream_;
    std::deque<hart_ip::message> pending_;  // reassembled but not yet looked at
    mutable std::mutex io_mutex_;           // one exchange on the socket at a time
    std::uint16_t next_sequence_ = 1;
    std::uint16_t last_pdu_sequence_ = 0;
    std::chrono::milliseconds granted_timer_{};
    std::uint8_t initiate_status_ = 0;
    std::size_t keep_alives_ = 0;
    std::chrono::steady_clock::time_point last_activity_;
    bool broken_ = false;  // the connection failed: no keep-alives, no session close
    bool closed_ = false;  // close() ran: no more requests

    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
    bool stopping_ = false;
    std::thread keep_alive_thread_;
};

}  // namespace hart

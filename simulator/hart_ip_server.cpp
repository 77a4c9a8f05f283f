// The HART-IP server of the simulated transmitter.
#include "simulator/hart_ip_server.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace simulator {

namespace hart_ip = hart::hart_ip;

namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest a thread waits before it looks at the stop flag and the clock again.
constexpr milliseconds slice{20};

hart_ip::message answer_to(const hart_ip::message& request, hart_ip::message_type type, std::uint8_t status, hart::bytes body = {}) {
    return {type, request.id, status, request.sequence, std::move(body)};
}

std::span<const std::uint8_t> without_preambles(std::span<const std::uint8_t> frame) {
    std::size_t skip = 0;
    while (skip < frame.size() && frame[skip] == hart::preamble) ++skip;
    return frame.subspan(skip);
}

// One wait's slice before `deadline`, rounded up so that a wait never ends before it.
milliseconds wait_before(clock::time_point deadline, clock::time_point now) {
    return std::clamp(std::chrono::ceil<milliseconds>(deadline - now), milliseconds(0), slice);
}

}  // namespace

hart_ip_server::hart_ip_server(hart::responder& target, hart_ip_server_options options) : device_(target), options_(std::move(options)) {
    options_.max_waiting_connections = std::max<std::size_t>(options_.max_waiting_connections, 1);
    if (options_.tcp) {
        listener_ = platform::socket::listen_tcp(options_.listen_address, options_.port);
        tcp_port_ = listener_.local_port();
    }
    if (options_.udp) {
        datagrams_ = platform::socket::bind_udp(options_.listen_address, options_.port);
        udp_port_ = datagrams_.local_port();
    }
    if (options_.tcp) acceptor_ = std::thread([this] { accept_loop(); });
    if (options_.udp) udp_thread_ = std::thread([this] { udp_loop(); });
}

hart_ip_server::~hart_ip_server() { stop(); }

// Safe to repeat, as the destructor does: joined threads are no longer joinable. The caller must
// not hold lock_device(), since a thread blocked on that mutex in handle() could never be joined.
void hart_ip_server::stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    if (udp_thread_.joinable()) udp_thread_.join();
    // The acceptor has ended, so the list can no longer grow. Joining under this lock cannot
    // deadlock because connection threads never take it.
    std::lock_guard lock(connections_mutex_);
    for (auto& each : connections_)
        if (each->thread.joinable()) each->thread.join();
    connections_.clear();
    // Closed only after the threads that use these sockets have ended.
    listener_.close();
    datagrams_.close();
}

std::size_t hart_ip_server::session_count() const {
    std::lock_guard lock(sessions_mutex_);
    return sessions_;
}

// Test and increment share one lock, so two clients cannot both take the last place: at 3 of 4,
// the first makes it 4 and the second is refused.
bool hart_ip_server::open_session() {
    std::lock_guard lock(sessions_mutex_);
    if (sessions_ >= options_.max_sessions) return false;
    ++sessions_;
    return true;
}

// The open flag makes a second call harmless: serve_connection calls this on its way out even when
// handle() has already closed the session. The flag needs no lock, as each session belongs to one
// thread; only the count is shared.
void hart_ip_server::close_session(session_state& session) {
    if (!session.open) return;
    session.open = false;
    std::lock_guard lock(sessions_mutex_);
    --sessions_;
}

std::optional<hart_ip::message> hart_ip_server::handle(session_state& session, const hart_ip::message& in, bool& end) {
    using hart_ip::message_id;
    using hart_ip::message_type;
    namespace status = hart_ip::status;
    if (in.type != message_type::request) return std::nullopt;
    if (options_.silent_after_pdus) {
        std::lock_guard lock(device_mutex_);
        if (pdus_answered_ >= *options_.silent_after_pdus) return std::nullopt;
    }
    switch (in.id) {
        case message_id::session_initiate: {
            if (session.open) return answer_to(in, message_type::response, status::access_restricted);
            const auto body = hart_ip::decode_session_initiate(in.body);
            if (!body) return answer_to(in, message_type::response, status::too_few_data_bytes);
            if (body->master_type > hart_ip::primary_master) return answer_to(in, message_type::response, status::invalid_selection);
            if (!open_session()) {
                end = true;
                return answer_to(in, message_type::response, status::sessions_in_use);
            }
            const milliseconds asked(body->inactivity_close_ms);
            const milliseconds granted = std::clamp(asked, options_.min_inactivity, options_.max_inactivity);
            session.open = true;
            session.timer = granted;
            const hart_ip::session_initiate echo{body->master_type, static_cast<std::uint32_t>(granted.count())};
            return answer_to(in, message_type::response, granted == asked ? status::success : status::set_to_nearest,
                             hart_ip::encode_session_initiate(echo));
        }
        case message_id::session_close:
            if (!session.open) return answer_to(in, message_type::nak, status::access_restricted);
            close_session(session);
            end = true;
            return answer_to(in, message_type::response, status::success);
        case message_id::keep_alive:
            if (!session.open) return answer_to(in, message_type::nak, status::access_restricted);
            return answer_to(in, message_type::response, status::success);
        case message_id::token_passing_pdu: {
            if (!session.open) return answer_to(in, message_type::nak, status::access_restricted);
            std::optional<hart::bytes> reply;
            {
                std::lock_guard lock(device_mutex_);
                reply = device_.answer(without_preambles(in.body));
                ++pdus_answered_;
            }
            hart::bytes body;
            if (reply) {
                const auto frame = without_preambles(*reply);
                body.assign(frame.begin(), frame.end());
            }
            return answer_to(in, message_type::response, status::success, std::move(body));
        }
    }
    return answer_to(in, message_type::error, status::invalid_selection);
}

void hart_ip_server::accept_loop() {
    // Connections closed to make room finish within a slice; until they have, more connections
    // wait in the listener's backlog rather than in threads.
    const std::size_t most_threads = options_.max_sessions + 2 * options_.max_waiting_connections;
    while (!stopping_) {
        bool full = false;
        {
            // Released before the sleep and the accept below, so the lock is not held while
            // waiting.
            std::lock_guard lock(connections_mutex_);
            // Finished connections are joined here, so that their number stays bounded.
            for (auto each = connections_.begin(); each != connections_.end();) {
                if ((*each)->done) {
                    (*each)->thread.join();
                    each = connections_.erase(each);
                } else {
                    ++each;
                }
            }
            // With the default options the bound is 4 + 2 * 4 = 12 threads.
            full = connections_.size() >= most_threads;
        }
        if (full) {
            std::this_thread::sleep_for(slice);
            continue;
        }
        std::optional<platform::socket> peer;
        try {
            peer = listener_.accept(slice);
        } catch (const platform::socket_error&) {
            std::this_thread::sleep_for(slice);  // out of descriptors, say: try again later
            continue;
        }
        if (!peer) continue;
        std::lock_guard lock(connections_mutex_);
        // Done before the new connection is appended, so it cannot be chosen itself.
        make_room_for_waiting();
        // In the list before its thread starts, since the thread keeps a reference to it. The
        // entry is erased only after that thread is joined.
        connections_.push_back(std::make_unique<connection>());
        connection& self = *connections_.back();
        self.thread = std::thread([this, &self, taken = std::move(*peer)]() mutable { serve_connection(std::move(taken), self); });
    }
}

// Only marks connections; their own threads see the mark and close. With a limit of 4 and 4
// waiting, the oldest is marked, 3 remain and the new one makes 4 again.
void hart_ip_server::make_room_for_waiting() {
    auto is_waiting = [](const std::unique_ptr<connection>& each) { return !each->done && each->stage == phase::waiting; };
    auto waiting = static_cast<std::size_t>(std::ranges::count_if(connections_, is_waiting));
    // Oldest first: the list is in the order of acceptance. A connection that is answering a
    // message at this moment is passed over.
    for (auto each = connections_.begin(); each != connections_.end() && waiting >= options_.max_waiting_connections; ++each) {
        phase expected = phase::waiting;
        // The exchange succeeds only if the connection is still waiting at this instant, so one
        // that began answering since the count is left alone.
        if (!(*each)->done && (*each)->stage.compare_exchange_strong(expected, phase::closed_for_room)) --waiting;
    }
}

void hart_ip_server::serve_connection(platform::socket peer, connection& self) {
    session_state session;
    hart_ip::reassembler stream;
    // The initiate timeout until a session is open, then the session's timer.
    clock::time_point deadline = options_.now() + options_.initiate_timeout;
    std::array<std::uint8_t, 512> buffer;
    bool end = false;
    try {
        while (!stopping_ && !end && self.stage != phase::closed_for_room) {
            const auto now = options_.now();
            if (now >= deadline) break;
            const auto got = peer.receive(buffer, wait_before(deadline, now));
            if (!got) continue;
            if (*got == 0) break;  // the client closed the connection
            // Bytes that arrive after the deadline find the connection closed.
            const auto arrived = options_.now();
            if (arrived >= deadline) break;
            auto fed = stream.feed(std::span(buffer).first(*got));
            for (const hart_ip::message& in : fed.messages) {
                // A connection without a session may not be closed for room while it is answered.
                phase expected = phase::waiting;
                if (!session.open && !self.stage.compare_exchange_strong(expected, phase::answering)) {
                    end = true;
                    break;
                }
                const auto reply = handle(session, in, end);
                // Only a complete message from an established session keeps it alive, from its
                // arrival on; the deadline is set before the answer goes out.
                if (session.open) deadline = session.deadline = arrived + session.timer;
                if (reply) peer.send_all(hart_ip::encode(*reply), options_.send_timeout);
                self.stage = session.open ? phase::in_session : phase::waiting;
                if (end) break;
            }
            if (fed.error) {
                // Another version is told which one is spoken here before the connection ends.
                if (const auto refusal = hart_ip::version_refusal(stream.rejected_header()))
                    peer.send_all(hart_ip::encode(*refusal), options_.send_timeout);
                break;
            }
        }
    } catch (const platform::socket_error&) {
        // A reset or a peer that does not read: the connection ends, the server goes on.
    }
    close_session(session);
    peer.close();
    self.done = true;
}

void hart_ip_server::udp_loop() {
    std::vector<std::pair<platform::socket_address, session_state>> sessions;
    std::array<std::uint8_t, hart_ip::max_message_bytes + 1> buffer;
    // Sessions idle for their timer end.
    auto end_idle = [&](clock::time_point now) {
        std::erase_if(sessions, [&](auto& entry) {
            if (entry.second.deadline > now) return false;
            close_session(entry.second);
            return true;
        });
    };
    while (!stopping_) {
        end_idle(options_.now());
        platform::socket_address sender;
        std::optional<std::size_t> got;
        try {
            got = datagrams_.receive_from(buffer, sender, slice);
        } catch (const platform::socket_error&) {
            continue;
        }
        if (!got) continue;
        // A datagram that arrives after its sender's timer ran out finds no session.
        const auto arrived = options_.now();
        end_idle(arrived);
        const auto read = hart_ip::decode(std::span(buffer).first(*got));
        const auto* in = std::get_if<hart_ip::message>(&read);
        if (!in) {
            // Another version is told which one is spoken here; anything else malformed, or
            // larger than any message, is dropped.
            const auto refusal = hart_ip::version_refusal(std::span(buffer).first(*got));
            if (refusal && *got <= hart_ip::max_message_bytes) {
                try {
                    datagrams_.send_to(hart_ip::encode(*refusal), sender);
                } catch (const platform::socket_error&) {
                }
            }
            continue;
        }
        const auto known = std::ranges::find_if(sessions, [&](const auto& entry) { return entry.first == sender; });
        const bool was_known = known != sessions.end();
        session_state fresh;
        session_state& session = was_known ? known->second : fresh;
        bool end = false;
        const auto reply = handle(session, *in, end);
        if (session.open) session.deadline = arrived + session.timer;
        // Only senders with an open session are remembered: the table stays as small as the limit.
        if (!was_known && session.open) sessions.emplace_back(sender, session);
        if (was_known && !session.open) sessions.erase(known);
        if (!reply) continue;
        try {
            datagrams_.send_to(hart_ip::encode(*reply), sender);
        } catch (const platform::socket_error&) {
        }
    }
    for (auto& entry : sessions) close_session(entry.second);
}

}  // namespace simulator

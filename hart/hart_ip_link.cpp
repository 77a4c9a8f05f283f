// The HART-IP client link.
#include "hart/hart_ip_link.h"

#include <algorithm>
#include <array>

#include "hart/pcap_writer.h"

namespace hart {
namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest a wait for an answer or a keep-alive runs before the link looks at its clock again.
constexpr milliseconds wait_slice{20};

// Builds the text from the answer's own id and status, so a status is explained for the message it
// came with. An error or NAK message also names its type, because the status alone would not tell
// it from an ordinary response.
std::string refusal_text(const std::string& what, const hart_ip::message& answer) {
    std::string text = what + " refused: ";
    if (answer.type == hart_ip::message_type::error || answer.type == hart_ip::message_type::nak)
        text += std::string(hart_ip::type_name(answer.type)) + ", ";
    return text + hart_ip::status_text(answer.id, answer.status) + " (status " + std::to_string(answer.status) + ")";
}

[[noreturn]] void refuse(const std::string& what, const hart_ip::message& answer) {
    throw hart_ip_error(refusal_text(what, answer), answer.type, answer.id, answer.status);
}

// An address that is neither IPv4 nor IPv6 keeps the endpoint's default address; only its port is
// filled in.
pcap_writer::endpoint endpoint_of(const platform::socket_address& address) {
    pcap_writer::endpoint end;
    end.port = address.port();
    if (const auto ipv4 = address.ipv4()) end.ipv4 = *ipv4;
    else if (const auto ipv6 = address.ipv6()) end.ipv6 = *ipv6;
    return end;
}

}  // namespace

hart_ip_link::hart_ip_link(hart_ip_link_options options) : options_(std::move(options)) {
    // Made first, so that a capture that cannot be made stops the run before anything is sent.
    if (!options_.capture_file.empty()) capture_ = std::make_unique<pcap_writer>(options_.capture_file, options_.capture_limit_bytes);
    try {
        socket_ = options_.udp ? platform::socket::connect_udp(options_.host, options_.port)
                               : platform::socket::connect_tcp(options_.host, options_.port, options_.reply_timeout);
        // Both addresses are known only once the socket is connected, and begin() has to run
        // before the first request, because send_message() records into the capture.
        if (capture_)
            capture_->begin(options_.udp ? pcap_writer::transport::udp : pcap_writer::transport::tcp, endpoint_of(socket_.local_address()),
                            endpoint_of(socket_.peer_address()));
        // The initiate body carries the timer as 32 unsigned bits. Without the clamp the cast
        // would wrap: -1 ms would be asked for as 4294967295 ms instead of 0.
        const auto timer = static_cast<std::uint32_t>(std::clamp<milliseconds::rep>(options_.inactivity_timer.count(), 0, UINT32_MAX));
        const auto answer = request(hart_ip::message_id::session_initiate,
                                    hart_ip::encode_session_initiate({hart_ip::primary_master, timer}), options_.reply_timeout);
        if (!answer) throw hart_ip_error("no answer to the session initiate from " + options_.host + " port " + std::to_string(options_.port));
        // Status 8 still opens the session, only with another timer than the one asked for, so it
        // counts as success here.
        if (answer->type != hart_ip::message_type::response ||
            (answer->status != hart_ip::status::success && answer->status != hart_ip::status::set_to_nearest))
            refuse("session initiate", *answer);
        const auto granted = hart_ip::decode_session_initiate(answer->body);
        // A response body too short to hold a timer leaves the requested one in force.
        granted_timer_ = granted ? milliseconds(granted->inactivity_close_ms) : options_.inactivity_timer;
        initiate_status_ = answer->status;
        // Started last: the loop reads granted_timer_ without a lock, so it must be final by now,
        // and no later step can throw while the thread runs. A granted timer of 0 means no
        // keep-alives, hence no thread.
        if (granted_timer_.count() > 0) keep_alive_thread_ = std::thread([this] { keep_alive_loop(); });
    } catch (const std::exception& failure) {
        // The capture of a session that failed to start is what explains it: it is kept, and a
        // capture that cannot be written is said beside the failure.
        std::string capture_failure;
        // Has its own try so that a failure to write the capture cannot replace the failure being
        // handled.
        try {
            if (capture_) capture_->close();
        } catch (const std::exception& unwritten) {
            capture_failure = unwritten.what();
        }
        // Rethrows the original exception with its own type, so a platform::socket_error from
        // connecting reaches the caller as one.
        if (capture_failure.empty()) throw;
        // Joining the two texts needs a new exception. It takes over type, id and status if the
        // failure was a hart_ip_error; any other failure leaves them empty, with status 0.
        const auto* refusal = dynamic_cast<const hart_ip_error*>(&failure);
        throw hart_ip_error(std::string(failure.what()) + "; " + capture_failure, refusal ? refusal->type() : std::nullopt,
                            refusal ? refusal->id() : std::nullopt, refusal ? refusal->status() : 0);
    }
}

hart_ip_link::~hart_ip_link() {
    try {
        close();
    } catch (const std::exception&) {
        // Only the capture's failure comes here; whoever needed it called close().
    }
}

// The order matters: the keep-alive thread ends first so that nothing follows the session close,
// then the session is closed, then requests are barred, and the capture is finished last so that
// it holds the closing exchange.
void hart_ip_link::close() {
    if (closed_) return;
    {
        // The loop holds this mutex from testing stopping_ until it waits, so the notification
        // cannot fall between the two.
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    // Joined with no mutex held, because the loop needs both to finish. This may wait for a
    // keep-alive already under way.
    if (keep_alive_thread_.joinable()) keep_alive_thread_.join();
    try {
        // A short wait: the session ends either way when the socket closes (TCP) or the timer runs out.
        if (!broken_) (void)request(hart_ip::message_id::session_close, {}, std::min(options_.reply_timeout, milliseconds(500)));
    } catch (const std::exception&) {
    }
    {
        // Set only after the session close, which request() would otherwise refuse, and before the
        // capture is closed, so that a later close() returns at once even if that throws.
        std::lock_guard lock(io_mutex_);
        closed_ = true;
    }
    if (capture_) capture_->close();
}

// Locked because the keep-alive thread may be recording into the capture at the same time.
bool hart_ip_link::capture_cut() const {
    std::lock_guard lock(io_mutex_);
    return capture_ && capture_->cut();
}

std::uint16_t hart_ip_link::last_pdu_sequence() const {
    std::lock_guard lock(io_mutex_);
    return last_pdu_sequence_;
}

std::size_t hart_ip_link::keep_alives_sent() const {
    std::lock_guard lock(io_mutex_);
    return keep_alives_;
}

exchange hart_ip_link::transfer(std::span<const std::uint8_t> request_frame) {
    std::size_t skip = 0;
    while (skip < request_frame.size() && request_frame[skip] == preamble) ++skip;
    const auto frame = request_frame.subspan(skip);
    const auto answer = request(hart_ip::message_id::token_passing_pdu, bytes(frame.begin(), frame.end()), options_.reply_timeout);
    exchange result;
    if (answer) {
        // Thrown outside request(), so a refusal does not mark the link broken and the next
        // transfer can go ahead.
        if (answer->type != hart_ip::message_type::response || answer->status != hart_ip::status::success)
            refuse("token-passing PDU", *answer);
        if (!answer->body.empty()) {
            std::size_t answer_skip = 0;
            while (answer_skip < answer->body.size() && answer->body[answer_skip] == preamble) ++answer_skip;
            // Preambles the server did send were skipped above, so the reply has exactly the
            // configured number: 2 preambles and 12 frame bytes become 5 + 12 = 17 bytes. A
            // negative setting counts as 0.
            bytes reply(static_cast<std::size_t>(std::max(options_.reply_preambles, 0)), preamble);
            reply.insert(reply.end(), answer->body.begin() + static_cast<std::ptrdiff_t>(answer_skip), answer->body.end());
            result.reply = std::move(reply);
        }
    }
    result.wire_time = exchange_time(request_frame.size(), result.reply ? std::optional(result.reply->size()) : std::nullopt);
    return result;
}

// Holds io_mutex_ for the whole exchange, so a transfer and a keep-alive never interleave; one
// waits until the other has its answer or times out.
std::optional<hart_ip::message> hart_ip_link::request(hart_ip::message_id id, bytes body, milliseconds timeout) {
    std::lock_guard lock(io_mutex_);
    if (broken_) throw hart_ip_error("the HART-IP connection to " + options_.host + " is broken");
    if (closed_) throw hart_ip_error("the HART-IP session with " + options_.host + " is closed");
    // Wraps from 65535 to 0. A number is used up even when its request fails.
    const std::uint16_t sequence = next_sequence_++;
    if (id == hart_ip::message_id::token_passing_pdu) last_pdu_sequence_ = sequence;
    try {
        // Read before the request goes out: the timeout counts from the sending, which no answer
        // can precede.
        last_activity_ = options_.now();
        const auto deadline = last_activity_ + timeout;
        // A body too large for encode() throws std::length_error, which passes both handlers
        // below: nothing was sent, so the link stays usable.
        send_message({hart_ip::message_type::request, id, 0, sequence, std::move(body)});
        while (auto answer = receive_message(deadline)) {
            // A late answer to an earlier request, or a publish message: not this one's.
            if (answer->sequence == sequence && answer->type != hart_ip::message_type::request &&
                answer->type != hart_ip::message_type::publish)
                return answer;
        }
    } catch (const platform::socket_error& failure) {
        // Nothing resets this flag. Later requests throw at the top, and the keep-alive loop ends
        // when it sees it.
        broken_ = true;
        throw hart_ip_error(std::string("HART-IP connection to ") + options_.host + " failed: " + failure.what());
    } catch (const hart_ip_error&) {
        broken_ = true;
        throw;
    }
    // A timeout alone does not break the link.
    return std::nullopt;
}

void hart_ip_link::send_message(const hart_ip::message& content) {
    const bytes wire = hart_ip::encode(content);
    socket_.send_all(wire, options_.reply_timeout);
    // Recorded after the send, so a message whose sending threw is not in the capture.
    if (capture_) capture_->record_sent(wire);
}

std::optional<hart_ip::message> hart_ip_link::receive_message(clock::time_point deadline) {
    // The extra byte lets an oversized datagram show itself: cut to exactly 1024 bytes, it could
    // pass for a whole message.
    std::array<std::uint8_t, hart_ip::max_message_bytes + 1> buffer;
    for (;;) {
        // Read again after every wait: what arrives after the deadline stays for a later request
        // (which skips it by its sequence number).
        const auto now = options_.now();
        if (now >= deadline) return std::nullopt;
        if (!pending_.empty()) {
            hart_ip::message next = std::move(pending_.front());
            pending_.pop_front();
            return next;
        }
        // Rounded up, so that a wait never ends before the deadline.
        const auto got = socket_.receive(buffer, std::min(wait_slice, std::chrono::ceil<milliseconds>(deadline - now)));
        if (!got) continue;
        const auto data = std::span(buffer).first(*got);
        if (options_.udp) {
            // One datagram, one message; one that cannot be read is dropped.
            auto read = hart_ip::decode(data);
            if (auto* message = std::get_if<hart_ip::message>(&read)) {
                if (capture_) capture_->record_received(data);
                pending_.push_back(std::move(*message));
            }
            continue;
        }
        // Zero bytes mean the end of a TCP stream. UDP has been dealt with above, where an empty
        // datagram is merely unreadable.
        if (*got == 0) throw hart_ip_error("the HART-IP server " + options_.host + " closed the connection");
        auto fed = stream_.feed(data);
        for (auto& message : fed.messages) {
            // Encoded anew because a read may hold part of a message or several, while the capture
            // takes one packet per message. This must come before the move empties the message.
            if (capture_) capture_->record_received(hart_ip::encode(message));
            pending_.push_back(std::move(message));
        }
        if (fed.error)
            throw hart_ip_error("unreadable HART-IP stream from " + options_.host + ": " + std::string(hart_ip::error_text(*fed.error)));
    }
}

void hart_ip_link::keep_alive_loop() {
    // A granted 60 s gives a keep-alive after 20 s of idling. The minimum keeps a timer below 3 ms
    // from giving a period of 0.
    const auto period = std::max(granted_timer_ / 3, milliseconds(1));
    std::unique_lock stop_lock(stop_mutex_);
    while (!stopping_) {
        clock::time_point due;
        {
            // Taken while stop_mutex_ is held, so code holding io_mutex_ must never lock
            // stop_mutex_, or the two threads could deadlock.
            std::lock_guard lock(io_mutex_);
            if (broken_) return;
            due = last_activity_ + period;
        }
        const auto now = options_.now();
        if (now < due) {
            // Releases stop_mutex_ while waiting. An early or spurious wake-up does no harm, since
            // the loop works everything out again.
            stop_signal_.wait_for(stop_lock, std::min(wait_slice, std::chrono::ceil<milliseconds>(due - now)));
            continue;
        }
        // Released during the exchange so that close() can set stopping_ without waiting for the
        // answer.
        stop_lock.unlock();
        try {
            (void)request(hart_ip::message_id::keep_alive, {}, std::min(options_.reply_timeout, period));
            // Locked only now because request() takes the same non-recursive mutex itself.
            // Keep-alives that got no answer are counted too.
            std::lock_guard lock(io_mutex_);
            ++keep_alives_;
        } catch (const std::exception&) {
            // The next transfer reports the broken connection.
        }
        stop_lock.lock();
    }
}

}  // namespace hart

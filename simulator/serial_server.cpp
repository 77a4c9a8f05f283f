// The device served on a pseudo-terminal.
#include "simulator/serial_server.h"

#include <algorithm>
#include <array>

#include "hart/serial_reader.h"

namespace simulator {
namespace {

using std::chrono::milliseconds;

// The longest a read waits before the server looks at its stop flag and the reader's gaps again.
constexpr milliseconds serve_slice{10};
// A host that takes nothing from the line for this long loses the reply.
constexpr milliseconds reply_send_timeout{1000};

}  // namespace

serial_server::serial_server(hart::responder& target, serial_server_options options) : target_(target), options_(std::move(options)) {
    platform::pty_pair pair = platform::open_pty();
    port_ = std::move(pair.device_side);
    path_ = std::move(pair.path);
    thread_ = std::thread([this] { serve(); });
}

serial_server::~serial_server() { stop(); }

void serial_server::stop() {
    {
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_signal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void serial_server::vanish() {
    stop();
    port_.close();
}

bool serial_server::pause(milliseconds time) {
    std::unique_lock lock(stop_mutex_);
    return !stop_signal_.wait_for(lock, time, [this] { return stopping_; });
}

void serial_server::serve() {
    hart::serial_reader reader(hart::frame_kind::request);
    std::array<platform::serial_byte, 64> buffer;
    while (pause(milliseconds(0))) {
        std::size_t got = 0;
        try {
            got = port_.read(buffer, serve_slice);
        } catch (const platform::serial_error&) {
            return;  // the device side failed: nothing more can be served
        }
        const auto now = hart::serial_clock::now();
        // A request cut by a gap, or damaged, is dropped; the next reader starts afresh.
        if (reader.wait(now).status != hart::serial_read_status::nothing_yet) reader = hart::serial_reader(hart::frame_kind::request);
        for (std::size_t index = 0; index < got; ++index) {
            reader.feed(buffer[index], now);
            if (!reader.done()) continue;
            if (reader.result().status == hart::serial_read_status::complete) answer(reader.result().frame);
            reader = hart::serial_reader(hart::frame_kind::request);
        }
    }
}

void serial_server::answer(const hart::bytes& request) {
    std::unique_lock device(device_mutex_);
    ++requests_seen_;
    const serial_server_options now = options_;
    if (now.echo) send(request);
    if (now.silent) return;
    const std::optional<hart::bytes> reply = target_.answer(request);
    device.unlock();
    if (!reply || !pause(now.turnaround)) return;
    hart::bytes wire = now.noise;
    const std::size_t sent = now.cut_reply_after ? std::min(*now.cut_reply_after, reply->size()) : reply->size();
    wire.insert(wire.end(), reply->begin(), reply->begin() + static_cast<std::ptrdiff_t>(sent));
    send(wire);
}

void serial_server::send(const hart::bytes& wire) {
    try {
        port_.write_all(wire, reply_send_timeout);
    } catch (const platform::serial_error&) {
        // A host that does not read, or a port that went away: the reply is lost, as on a loop.
    }
}

}  // namespace simulator

// A device served on a pseudo-terminal, as a HART modem and its transmitter look to a host on a
// serial port: requests read off the line with the serial reader, answered after a turnaround,
// and the ways modems and lines misbehave (echo, noise, cut replies, silence, a port that goes
// away) on request. Linux only: elsewhere the constructor throws platform::serial_error.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hart/frame.h"
#include "hart/link.h"
#include "platform/serial_port.h"

namespace simulator {

struct serial_server_options {
    std::chrono::milliseconds turnaround{20};  // from the request's last character to the reply
    bool echo = false;                         // the request sent back at once, as some modems do
    hart::bytes noise;                         // sent just before the reply's preambles
    std::optional<std::size_t> cut_reply_after;  // only this many bytes of each reply, then nothing
    bool silent = false;                       // requests read and counted, nothing answered
};

// Serves on a thread of its own until stop() or destruction; every wait is a bounded slice, so
// both return promptly whatever the host does. A request cut by a gap is dropped, as a device
// drops a frame it did not get whole.
class serial_server {
public:
    // Opens the pseudo-terminal pair; `target` must outlive the server.
    explicit serial_server(hart::responder& target, serial_server_options options = {});
    ~serial_server();
    serial_server(const serial_server&) = delete;
    serial_server& operator=(const serial_server&) = delete;

    void stop();

    // The port a host opens ("/dev/pts/7").
    const std::string& path() const noexcept { return path_; }
    // The device's lock, held while a request is answered: hold it to read or edit the device, or
    // to change options(), while the server runs.
    std::unique_lock<std::mutex> lock_device() { return std::unique_lock(device_mutex_); }
    serial_server_options& options() noexcept { return options_; }
    // Closes the device side now, as an unplugged adapter goes: the host's port then fails. The
    // server answers nothing more.
    void vanish();
    // Complete requests read so far, answered or not.
    std::size_t requests_seen() const noexcept { return requests_seen_; }

private:
    void serve();
    void answer(const hart::bytes& request);
    void send(const hart::bytes& wire);
    // Waits `time` unless the server is told to end first; false then.
    bool pause(std::chrono::milliseconds time);

    hart::responder& target_;
    serial_server_options options_;
    platform::serial_port port_;
    std::string path_;
    std::mutex device_mutex_;
    std::atomic<std::size_t> requests_seen_{0};
    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
    bool stopping_ = false;  // under stop_mutex_
    std::thread thread_;
};

}  // namespace simulator

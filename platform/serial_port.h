// Serial ports (a HART modem's) and pseudo-terminals, as owners: termios on Linux, the Win32
// communications functions on Windows. Every wait is bounded by the timeout given; failures throw
// serial_error naming the port, with the system's reason.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class serial_error : public std::runtime_error {
public:
    serial_error(const std::string& message, int code, bool vanished = false)
        : std::runtime_error(message), code_(code), vanished_(vanished) {}
    int code() const noexcept { return code_; }           // errno, or GetLastError() on Windows
    bool vanished() const noexcept { return vanished_; }  // the port went away (adapter unplugged, pty closed)

private:
    int code_;
    bool vanished_;
};

// One received character; `damaged`: it came with a parity or framing error.
struct serial_byte {
    std::uint8_t value = 0;
    bool damaged = false;
};

enum class serial_parity { none, odd, even };

struct pty_pair;

// 1200 bit/s 8O1: a HART modem's.
struct serial_settings {
    unsigned baud = 1200;
    int data_bits = 8;
    serial_parity parity = serial_parity::odd;
    int stop_bits = 1;
};

// Linux marks a damaged character X as 0xFF 0x00 X and a received 0xFF as 0xFF 0xFF (PARMRK);
// this turns the marked bytes back into serial_bytes. A mark may be split between two reads, so
// the decoder keeps what it has seen of one. A 0xFF followed by anything else (which the kernel
// does not send) is taken as a plain 0xFF.
class parity_mark_decoder {
public:
    void feed(std::span<const std::uint8_t> raw, std::vector<serial_byte>& out);
    void reset() noexcept { seen_ = mark::none; }

private:
    enum class mark { none, escape, damaged_next };  // nothing, 0xFF, 0xFF 0x00
    mark seen_ = mark::none;
};

class serial_port {
public:
    serial_port() noexcept = default;
    serial_port(serial_port&& other) noexcept;
    serial_port& operator=(serial_port&& other) noexcept;
    serial_port(const serial_port&) = delete;
    serial_port& operator=(const serial_port&) = delete;
    ~serial_port();

    // Opens and configures the port (raw, no echo, no flow control, not as the controlling
    // terminal; parity checked and damaged characters marked) and locks it against a second user:
    // flock on Linux, an exclusive open on Windows. A port in use: "PORT is in use by another
    // program".
    static serial_port open(const std::string& path, const serial_settings& settings = {});

    bool valid() const noexcept { return handle_ != no_handle; }
    void close() noexcept;
    const std::string& path() const noexcept { return path_; }

    // Whether the port has modem lines, so that RTS can be set (a pseudo-terminal has none).
    bool has_modem_lines() const;
    void set_rts(bool on);
    // Writes every byte within `timeout`; otherwise throws.
    void write_all(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout);
    // Returns when the last byte written has left.
    void drain();
    // Drops what arrived and was not read yet.
    void discard_input();
    // What arrived within `timeout`, at most buffer.size() characters; 0: nothing came. The port
    // gone: serial_error with vanished() set.
    std::size_t read(std::span<serial_byte> buffer, std::chrono::milliseconds timeout);

private:
    friend pty_pair open_pty();
    static constexpr std::intptr_t no_handle = -1;

    std::intptr_t handle_ = no_handle;  // the descriptor, or the HANDLE on Windows
    // A pseudo-terminal's device side holds its host side open too, so that it sees no hang-up
    // while no host has the port open; -1 otherwise.
    std::intptr_t held_ = no_handle;
    std::string path_;
    bool marks_damage_ = false;  // the input carries parity marks (Linux, a port opened by open())
    parity_mark_decoder marks_;
    std::vector<serial_byte> decoded_;
};

// A pseudo-terminal pair: `device_side` is where a served device reads requests and answers;
// `path` is the port a host opens with serial_port::open ("/dev/pts/7"). On Windows: serial_error
// "pseudo-terminals are not available on Windows".
struct pty_pair {
    serial_port device_side;
    std::string path;
};
pty_pair open_pty();

}  // namespace platform

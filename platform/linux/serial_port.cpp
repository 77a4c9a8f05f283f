// Serial ports on Linux: termios with parity marks (PARMRK), flock against a second user, poll for
// every wait; pseudo-terminals through posix_openpt.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "../serial_port.h"

namespace platform {
namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string reason(int error) { return std::generic_category().message(error); }

// What an error says about the port: a hang-up (the other side of a pty closed, an adapter
// unplugged) shows as EIO, ENXIO or ENODEV.
bool is_gone(int error) noexcept { return error == EIO || error == ENXIO || error == ENODEV; }

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    if (is_gone(error)) throw serial_error(path + " is gone (" + what + ": " + reason(error) + ")", error, true);
    throw serial_error("cannot " + what + " " + path + ": " + reason(error), error);
}

[[noreturn]] void fail_gone(const std::string& path) { throw serial_error(path + " is gone (hung up)", EIO, true); }

int fd_of(std::intptr_t handle) noexcept { return static_cast<int>(handle); }

struct baud_code {
    unsigned baud;
    speed_t code;
};
constexpr baud_code baud_codes[] = {
    {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},     {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
};

tcflag_t size_flag(int data_bits, const std::string& path) {
    switch (data_bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: throw serial_error("cannot configure " + path + ": " + std::to_string(data_bits) + " data bits", EINVAL);
    }
}

void configure(int fd, const std::string& path, const serial_settings& settings) {
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) {
        if (errno == ENOTTY) throw serial_error(path + " is not a serial port", errno);
        fail("configure", path, errno);
    }
    cfmakeraw(&mode);
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | ISTRIP | IGNBRK | BRKINT | IXON | IXOFF | IXANY);
    mode.c_iflag |= INPCK | PARMRK;
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    mode.c_cflag |= size_flag(settings.data_bits, path) | CLOCAL | CREAD;
    if (settings.parity != serial_parity::none) mode.c_cflag |= PARENB;
    if (settings.parity == serial_parity::odd) mode.c_cflag |= PARODD;
    if (settings.stop_bits == 2) mode.c_cflag |= CSTOPB;
    else if (settings.stop_bits != 1) throw serial_error("cannot configure " + path + ": " + std::to_string(settings.stop_bits) + " stop bits", EINVAL);
    const auto* speed = std::find_if(std::begin(baud_codes), std::end(baud_codes), [&](const baud_code& c) { return c.baud == settings.baud; });
    if (speed == std::end(baud_codes)) throw serial_error("cannot configure " + path + ": " + std::to_string(settings.baud) + " bit/s", EINVAL);
    cfsetispeed(&mode, speed->code);
    cfsetospeed(&mode, speed->code);
    // Reads never block in the kernel: poll does the waiting.
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &mode) == 0) return;
    const int error = errno;
    // A pseudo-terminal has no parity: the kernel drops PARENB and glibc reports that as EINVAL.
    // Everything else taken, the port is used without it (no parity errors can arise there).
    termios taken{};
    const tcflag_t kept = CSIZE | CREAD | CLOCAL | CSTOPB;
    if (error == EINVAL && (mode.c_cflag & PARENB) && tcgetattr(fd, &taken) == 0 && !(taken.c_cflag & PARENB) &&
        (taken.c_cflag & kept) == (mode.c_cflag & kept) && cfgetospeed(&taken) == speed->code && taken.c_iflag == mode.c_iflag)
        return;
    fail("configure", path, error);
}

// Waits for `events`; false on timeout. A hang-up without data throws serial_error (vanished).
bool wait_for(int fd, short events, milliseconds timeout, const std::string& path) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, static_cast<int>(std::max<milliseconds::rep>(timeout.count(), 0)));
        if (result > 0) {
            if (entry.revents & (POLLHUP | POLLERR | POLLNVAL) && !(entry.revents & events & POLLIN)) fail_gone(path);
            return true;
        }
        if (result == 0) return false;
        if (errno != EINTR) fail("wait on", path, errno);
    }
}

void close_fd(std::intptr_t& handle) noexcept {
    if (handle != -1) ::close(fd_of(handle));
    handle = -1;
}

}  // namespace

serial_port serial_port::open(const std::string& path, const serial_settings& settings) {
    serial_port port;
    port.path_ = path;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("open", path, errno);
    port.handle_ = fd;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) throw serial_error(path + " is in use by another program", errno);
        fail("lock", path, errno);
    }
    configure(fd, path, settings);
    port.marks_damage_ = true;
    tcflush(fd, TCIOFLUSH);
    return port;
}

void serial_port::close() noexcept {
    close_fd(handle_);
    close_fd(held_);
    marks_.reset();
}

bool serial_port::has_modem_lines() const {
    int lines = 0;
    if (ioctl(fd_of(handle_), TIOCMGET, &lines) == 0) return true;
    if (is_gone(errno)) fail("read the modem lines of", path_, errno);
    return false;
}

void serial_port::set_rts(bool on) {
    const int line = TIOCM_RTS;
    if (ioctl(fd_of(handle_), on ? TIOCMBIS : TIOCMBIC, &line) != 0) fail(on ? "raise RTS on" : "drop RTS on", path_, errno);
}

void serial_port::write_all(std::span<const std::uint8_t> data, milliseconds timeout) {
    const int fd = fd_of(handle_);
    const auto deadline = clock::now() + timeout;
    while (!data.empty()) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - clock::now());
        if (left.count() <= 0 || !wait_for(fd, POLLOUT, left, path_)) throw serial_error("cannot write to " + path_ + ": timed out", ETIMEDOUT);
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            fail("write to", path_, errno);
        }
        data = data.subspan(static_cast<std::size_t>(written));
    }
}

void serial_port::drain() {
    while (tcdrain(fd_of(handle_)) != 0)
        if (errno != EINTR) fail("drain", path_, errno);
}

void serial_port::discard_input() {
    if (tcflush(fd_of(handle_), TCIFLUSH) != 0) fail("discard the input of", path_, errno);
    marks_.reset();
}

std::size_t serial_port::read(std::span<serial_byte> buffer, milliseconds timeout) {
    if (buffer.empty()) return 0;
    const int fd = fd_of(handle_);
    const auto deadline = clock::now() + timeout;
    std::array<std::uint8_t, 256> raw;
    for (;;) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - clock::now());
        if (!wait_for(fd, POLLIN, std::max(left, milliseconds(0)), path_)) return 0;
        // As many raw bytes as characters wanted: marks only make the raw form longer.
        const ssize_t got = ::read(fd, raw.data(), std::min(raw.size(), buffer.size()));
        if (got == 0) fail_gone(path_);  // a hung-up terminal reads as the end of a file
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                if (left.count() <= 0) return 0;
                continue;
            }
            fail("read from", path_, errno);
        }
        const auto bytes = std::span(raw).first(static_cast<std::size_t>(got));
        if (!marks_damage_) {
            std::transform(bytes.begin(), bytes.end(), buffer.begin(), [](std::uint8_t value) { return serial_byte{value, false}; });
            return bytes.size();
        }
        decoded_.clear();
        marks_.feed(bytes, decoded_);
        // Only part of a mark came: wait for the rest within the time left.
        if (decoded_.empty() && left.count() > 0) continue;
        std::copy(decoded_.begin(), decoded_.end(), buffer.begin());
        return decoded_.size();
    }
}

pty_pair open_pty() {
    pty_pair pair;
    serial_port& device = pair.device_side;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) fail("open", "a pseudo-terminal", errno);
    device.handle_ = master;
    if (grantpt(master) != 0 || unlockpt(master) != 0) fail("unlock", "a pseudo-terminal", errno);
    std::array<char, 128> name{};
    if (ptsname_r(master, name.data(), name.size()) != 0) fail("name", "a pseudo-terminal", errno);
    pair.path = name.data();
    device.path_ = pair.path + " (device side)";
    // The device side reads what the host writes as it comes: no echo, no line editing, no marks.
    termios mode{};
    if (tcgetattr(master, &mode) != 0) fail("configure", device.path_, errno);
    cfmakeraw(&mode);
    if (tcsetattr(master, TCSANOW, &mode) != 0) fail("configure", device.path_, errno);
    // Held open so that the device side sees no hang-up before a host opens the port or after it
    // closes it; raw, so that nothing written to the device side echoes back before a host
    // configures the port.
    const int held = ::open(pair.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) fail("open", pair.path, errno);
    device.held_ = held;
    if (tcgetattr(held, &mode) != 0) fail("configure", pair.path, errno);
    cfmakeraw(&mode);
    if (tcsetattr(held, TCSANOW, &mode) != 0) fail("configure", pair.path, errno);
    return pair;
}

}  // namespace platform

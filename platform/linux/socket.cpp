// TCP and UDP sockets on Linux: BSD sockets, poll for every wait.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <system_error>

#include "../socket.h"

namespace platform {
namespace {

// The numeric error goes into the exception next to the message, so a caller can tell ETIMEDOUT
// from ECONNREFUSED without parsing text.
[[noreturn]] void fail(const std::string& what, int error) {
    throw socket_error(what + ": " + std::generic_category().message(error), error);
}

// Owns the list getaddrinfo allocates. The address pointers inside it are used by connect and
// bind, so it has to outlive those calls, and the destructor frees it when one of them throws.
struct resolved {
    addrinfo* list = nullptr;
    ~resolved() {
        if (list) freeaddrinfo(list);
    }
};

// Fills `out` with candidate addresses, IPv4 or IPv6. With an empty host the null node name means
// the wildcard address when `passive` is set and the loopback address when it is not.
void resolve(resolved& out, const std::string& host, std::uint16_t port, socket_kind kind, bool passive) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Fixing the socket type gives one entry per address; otherwise each address would be listed
    // again for stream, datagram and raw sockets.
    hints.ai_socktype = kind == socket_kind::tcp ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const std::string service = std::to_string(port);
    const int result = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &out.list);
    // The code stored here is a getaddrinfo result (EAI_*), not an errno value as in the errors
    // raised through fail.
    if (result != 0) throw socket_error("cannot resolve " + host + ": " + gai_strerror(result), result);
}

int open_socket(const addrinfo& info) {
    // Close-on-exec is set in the same call, so a program started by another thread at this moment
    // cannot inherit the descriptor.
    const int fd = ::socket(info.ai_family, info.ai_socktype | SOCK_CLOEXEC, info.ai_protocol);
    if (fd < 0) fail("cannot open a socket", errno);
    return fd;
}

// Waits for `events`; false on timeout.
bool wait_for(int fd, short events, milliseconds timeout) {
    pollfd entry{fd, events, 0};
    for (;;) {
        // poll takes a negative timeout as "wait forever", so a deadline that has already passed
        // is clamped to 0, which checks once and returns.
        const int result = ::poll(&entry, 1, static_cast<int>(std::max<milliseconds::rep>(timeout.count(), 0)));
        // poll also wakes for errors and hang-ups, so true means "try the call now", not that it
        // will succeed; the caller's next system call reports the failure.
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) fail("cannot wait on a socket", errno);
    }
}

// Stores the raw sockaddr bytes with their count; port, ipv4, ipv6 and text decode them later.
socket_address address_of(const sockaddr* address, socklen_t length) {
    socket_address out;
    out.length = std::min<std::size_t>(length, out.storage.size());
    std::memcpy(out.storage.data(), address, out.length);
    return out;
}

}  // namespace

std::uint16_t socket_address::port() const noexcept {
    sockaddr_storage address{};
    // Copying into a zeroed sockaddr_storage gives correct alignment for the casts below, and a
    // length of 0 leaves family 0, which matches neither branch and yields port 0.
    std::memcpy(&address, storage.data(), std::min(length, sizeof address));
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

std::optional<std::uint32_t> socket_address::ipv4() const noexcept {
    sockaddr_storage address{};
    std::memcpy(&address, storage.data(), std::min(length, sizeof address));
    if (address.ss_family != AF_INET) return std::nullopt;
    return ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr);
}

// The 16 bytes stay in network order, first byte of the address first, with no swapping as in
// ipv4().
std::optional<std::array<std::uint8_t, 16>> socket_address::ipv6() const noexcept {
    sockaddr_storage address{};
    std::memcpy(&address, storage.data(), std::min(length, sizeof address));
    if (address.ss_family != AF_INET6) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, bytes.size());
    return bytes;
}

std::string socket_address::text() const {
    sockaddr_storage address{};
    std::memcpy(&address, storage.data(), std::min(length, sizeof address));
    char host[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(port());
    }
    // The brackets keep the colons of the address apart from the one before the port: "[::1]:80".
    // A family other than the two handled leaves host at "?", giving "[?]:0".
    if (address.ss_family == AF_INET6) inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, host, sizeof host);
    std::string text(1, '[');
    text.append(host).append("]:").append(std::to_string(port()));
    return text;
}

bool socket::valid() const noexcept { return handle_ >= 0; }

// Descriptor 0 is valid, so -1 marks the closed state. Resetting it makes a second call do nothing
// instead of closing a number the kernel has since reused.
void socket::close() noexcept {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

// Tries the resolved addresses in order and returns the first that connects. The timeout applies
// to each one: two silent addresses with 5000 ms can take 10 seconds. If all fail, the last error
// is thrown.
socket socket::connect_tcp(const std::string& host, std::uint16_t port, milliseconds timeout) {
    resolved found;
    resolve(found, host, port, socket_kind::tcp, false);
    int last_error = ECONNREFUSED;
    for (const addrinfo* info = found.list; info; info = info->ai_next) {
        socket candidate(open_socket(*info));
        const int fd = static_cast<int>(candidate.handle_);
        const int flags = fcntl(fd, F_GETFL);
        // A blocking connect would ignore the caller's timeout, so the socket is non-blocking
        // until the connection is made.
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int result = ::connect(fd, info->ai_addr, info->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            if (!wait_for(fd, POLLOUT, timeout)) {
                last_error = ETIMEDOUT;
                continue;
            }
            // A writable socket only says the attempt has ended. SO_ERROR tells how, and copying
            // it to errno lets the check below treat late and immediate failures alike.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            result = error == 0 ? 0 : -1;
            errno = error;
        }
        if (result != 0) {
            last_error = errno;
            continue;
        }
        // Restores the flags saved before the connect, so the caller gets a blocking socket again.
        fcntl(fd, F_SETFL, flags);
        return candidate;
    }
    fail("cannot connect to " + host + " port " + std::to_string(port), last_error);
}

// Connecting a datagram socket sends nothing: it fixes the peer for later sends and drops
// datagrams from other senders. Success therefore does not show that anyone is listening.
socket socket::connect_udp(const std::string& host, std::uint16_t port) {
    resolved found;
    resolve(found, host, port, socket_kind::udp, false);
    socket out(open_socket(*found.list));
    if (::connect(static_cast<int>(out.handle_), found.list->ai_addr, found.list->ai_addrlen) != 0)
        fail("cannot address " + host + " port " + std::to_string(port), errno);
    return out;
}

// Binds the first resolved address only. With port 0 the kernel picks a free port, which
// local_address() then reports.
socket socket::listen_tcp(const std::string& address, std::uint16_t port, int backlog) {
    resolved found;
    resolve(found, address, port, socket_kind::tcp, true);
    socket out(open_socket(*found.list));
    const int fd = static_cast<int>(out.handle_);
    const int on = 1;
    // Has to precede bind. It lets a restarted server take its port again while old connections
    // are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, found.list->ai_addr, found.list->ai_addrlen) != 0)
        fail("cannot listen on " + address + " port " + std::to_string(port), errno);
    if (::listen(fd, backlog) != 0) fail("cannot listen on " + address + " port " + std::to_string(port), errno);
    return out;
}

socket socket::bind_udp(const std::string& address, std::uint16_t port) {
    resolved found;
    resolve(found, address, port, socket_kind::udp, true);
    socket out(open_socket(*found.list));
    if (::bind(static_cast<int>(out.handle_), found.list->ai_addr, found.list->ai_addrlen) != 0)
        fail("cannot bind to " + address + " port " + std::to_string(port), errno);
    return out;
}

// Returns nullopt when no connection arrives in time, so a caller can poll in a loop; errors other
// than the three listed below throw.
std::optional<socket> socket::accept(milliseconds timeout) {
    const int fd = static_cast<int>(handle_);
    if (!wait_for(fd, POLLIN, timeout)) return std::nullopt;
    const int accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) {
        // The connection went away between the wait and the accept: nothing to take.
        if (errno == EAGAIN || errno == ECONNABORTED || errno == EINTR) return std::nullopt;
        fail("cannot accept a connection", errno);
    }
    return socket(accepted);
}

// Returns only when the kernel has taken all bytes. On a timeout or error part of the data may
// already be on its way, and the exception does not say how much.
void socket::send_all(std::span<const std::uint8_t> data, milliseconds timeout) {
    const int fd = static_cast<int>(handle_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!data.empty()) {
        // The time left is recomputed on each pass, so one timeout covers the whole buffer however
        // many partial sends it takes.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!wait_for(fd, POLLOUT, left)) throw socket_error("cannot send: timed out", ETIMEDOUT);
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process. MSG_DONTWAIT stops a large send from blocking past the deadline.
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            fail("cannot send", errno);
        }
        // send may take less than offered: 1000 bytes with 600 accepted leaves the last 400 for
        // the next pass.
        data = data.subspan(static_cast<std::size_t>(sent));
    }
}

// Nullopt means nothing arrived yet, while 0 on a TCP socket with a non-empty buffer means the
// peer has finished sending. Callers must keep the two apart.
std::optional<std::size_t> socket::receive(std::span<std::uint8_t> buffer, milliseconds timeout) {
    const int fd = static_cast<int>(handle_);
    for (;;) {
        if (!wait_for(fd, POLLIN, timeout)) return std::nullopt;
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EINTR) return std::nullopt;
        fail("cannot receive", errno);
    }
}

// Takes one datagram per call; a part that does not fit in the buffer is lost. `from` is written
// only when a datagram was received.
std::optional<std::size_t> socket::receive_from(std::span<std::uint8_t> buffer, socket_address& from, milliseconds timeout) {
    const int fd = static_cast<int>(handle_);
    if (!wait_for(fd, POLLIN, timeout)) return std::nullopt;
    sockaddr_storage sender{};
    socklen_t length = sizeof sender;
    const ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &length);
    if (got < 0) {
        // EAGAIN after a wakeup; ECONNREFUSED reports an earlier datagram's ICMP error.
        if (errno == EAGAIN || errno == EINTR || errno == ECONNREFUSED) return std::nullopt;
        fail("cannot receive", errno);
    }
    from = address_of(reinterpret_cast<const sockaddr*>(&sender), length);
    return static_cast<std::size_t>(got);
}

void socket::send_to(std::span<const std::uint8_t> data, const socket_address& to) {
    sockaddr_storage address{};
    std::memcpy(&address, to.storage.data(), std::min(to.length, sizeof address));
    if (::sendto(static_cast<int>(handle_), data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                 static_cast<socklen_t>(to.length)) < 0)
        fail("cannot send to " + to.text(), errno);
}

socket_address socket::local_address() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("cannot read a socket's address", errno);
    return address_of(reinterpret_cast<const sockaddr*>(&address), length);
}

socket_address socket::peer_address() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("cannot read a socket's peer", errno);
    return address_of(reinterpret_cast<const sockaddr*>(&address), length);
}

}  // namespace platform

// TCP and UDP sockets on Windows: Winsock 2 (started once per process), select for every wait.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

#include "../socket.h"

namespace platform {
namespace {

// Gives Winsock sockets timeouts by waiting with select before accepting, receiving or sending a
// stream. Name lookups go through resolve(), which also starts Winsock, so the functions that
// create sockets from a host or address need no setup by the caller. When accepting or receiving,
// a timeout or a passing condition comes back as nullopt and the caller may try again; other
// failures are thrown as socket_error with the Windows code. Addresses are kept as raw bytes and
// copied into a sockaddr_storage before a field is read.
[[noreturn]] void fail(const std::string& what, int error) {
    throw socket_error(what + ": " + std::system_category().message(error), error);
}

// Winsock is started on first use and left running until the process ends.
void start_winsock() {
    static std::once_flag once;
    // If WSAStartup fails, the exception leaves the flag unset, so the next caller tries again.
    std::call_once(once, [] {
        WSADATA data;
        const int result = WSAStartup(MAKEWORD(2, 2), &data);
        if (result != 0) fail("cannot start Winsock", result);
    });
}

// INVALID_SOCKET has all bits set, so as a signed handle it is -1, the value that valid() and
// close() test for.
SOCKET handle_of(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

struct resolved {
    addrinfo* list = nullptr;
    ~resolved() {
        if (list) freeaddrinfo(list);
    }
};

// AF_UNSPEC lets the list hold both IPv4 and IPv6 addresses. An empty host is passed as null: with
// passive set that means the wildcard address for binding, otherwise the loopback address. out
// must come in empty, since its list pointer is overwritten.
void resolve(resolved& out, const std::string& host, std::uint16_t port, socket_kind kind, bool passive) {
    start_winsock();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = kind == socket_kind::tcp ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const std::string service = std::to_string(port);
    const int result = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &out.list);
    if (result != 0) fail("cannot resolve " + host, result);
}

SOCKET open_socket(const addrinfo& info) {
    const SOCKET handle = ::socket(info.ai_family, info.ai_socktype, info.ai_protocol);
    if (handle == INVALID_SOCKET) fail("cannot open a socket", WSAGetLastError());
    return handle;
}

// Waits until the socket is readable (or writable); false on timeout.
bool wait_for(SOCKET handle, bool write, milliseconds timeout) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(handle, &set);
    // Winsock reports a failed non-blocking connect through the error set; without it
    // connect_tcp() would wait out the whole timeout on a refused connection. A true result can
    // therefore also mean an error, which the caller's next call has to pick up.
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(handle, &errors);
    // A negative timeout becomes 0, which polls once. 1500 ms splits into 1 second and 500000
    // microseconds.
    const auto count = std::max<milliseconds::rep>(timeout.count(), 0);
    timeval limit{static_cast<long>(count / 1000), static_cast<long>(count % 1000 * 1000)};
    const int result = ::select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &limit);
    if (result == SOCKET_ERROR) fail("cannot wait on a socket", WSAGetLastError());
    return result > 0;
}

void set_blocking(SOCKET handle, bool blocking) {
    u_long mode = blocking ? 0 : 1;
    ioctlsocket(handle, FIONBIO, &mode);
}

socket_address address_of(const sockaddr* address, int length) {
    socket_address out;
    out.length = std::min<std::size_t>(static_cast<std::size_t>(length), out.storage.size());
    std::memcpy(out.storage.data(), address, out.length);
    return out;
}

// The copy gives the bytes the alignment that the casts to sockaddr_in and sockaddr_in6 need. The
// rest stays zero, so an address of length 0 has family 0 and matches neither.
sockaddr_storage storage_of(const socket_address& address) {
    sockaddr_storage out{};
    std::memcpy(&out, address.storage.data(), std::min(address.length, sizeof out));
    return out;
}

}  // namespace

// Ports are stored high byte first: 0x1F 0x90 is 8080. An address of another family has port 0.
std::uint16_t socket_address::port() const noexcept {
    const sockaddr_storage address = storage_of(*this);
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

std::optional<std::uint32_t> socket_address::ipv4() const noexcept {
    const sockaddr_storage address = storage_of(*this);
    if (address.ss_family != AF_INET) return std::nullopt;
    return ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr);
}

std::optional<std::array<std::uint8_t, 16>> socket_address::ipv6() const noexcept {
    const sockaddr_storage address = storage_of(*this);
    if (address.ss_family != AF_INET6) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, bytes.size());
    return bytes;
}

std::string socket_address::text() const {
    sockaddr_storage address = storage_of(*this);
    char host[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(address).sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(port());
    }
    if (address.ss_family == AF_INET6) inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(address).sin6_addr, host, sizeof host);
    std::string text(1, '[');
    text.append(host).append("]:").append(std::to_string(port()));
    return text;
}

bool socket::valid() const noexcept { return handle_ != -1; }

void socket::close() noexcept {
    if (handle_ != -1) ::closesocket(handle_of(handle_));
    // The reset keeps a second close() from closing a handle number that Windows may have given to
    // another socket.
    handle_ = -1;
}

// Tries the resolved addresses in turn and returns the first that connects. The timeout applies to
// each address, so two silent ones at 3000 ms can take 6000 ms. If none connects, the error of the
// last attempt is thrown.
socket socket::connect_tcp(const std::string& host, std::uint16_t port, milliseconds timeout) {
    resolved found;
    resolve(found, host, port, socket_kind::tcp, false);
    int last_error = WSAECONNREFUSED;
    for (const addrinfo* info = found.list; info; info = info->ai_next) {
        socket candidate(static_cast<std::intptr_t>(open_socket(*info)));
        const SOCKET handle = handle_of(candidate.handle_);
        // A blocking connect can't be given the timeout, so the socket is non-blocking until the
        // connection stands. WSAEWOULDBLOCK then means only that the attempt is under way.
        set_blocking(handle, false);
        if (::connect(handle, info->ai_addr, static_cast<int>(info->ai_addrlen)) != 0) {
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK) {
                last_error = error;
                continue;
            }
            if (!wait_for(handle, true, timeout)) {
                last_error = WSAETIMEDOUT;
                continue;
            }
            int status = 0;
            int length = sizeof status;
            // Readiness alone doesn't prove success: SO_ERROR holds the outcome of the attempt, 0
            // if it connected.
            getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&status), &length);
            if (status != 0) {
                last_error = status;
                continue;
            }
        }
        // Later calls do their waiting in wait_for(), on a blocking socket.
        set_blocking(handle, true);
        return candidate;
    }
    fail("cannot connect to " + host + " port " + std::to_string(port), last_error);
}

socket socket::connect_udp(const std::string& host, std::uint16_t port) {
    resolved found;
    resolve(found, host, port, socket_kind::udp, false);
    socket out(static_cast<std::intptr_t>(open_socket(*found.list)));
    // On a datagram socket connect sends nothing. It fixes the peer, so that send and recv work
    // without an address and datagrams from others are filtered out.
    if (::connect(handle_of(out.handle_), found.list->ai_addr, static_cast<int>(found.list->ai_addrlen)) != 0)
        fail("cannot address " + host + " port " + std::to_string(port), WSAGetLastError());
    return out;
}

socket socket::listen_tcp(const std::string& address, std::uint16_t port, int backlog) {
    resolved found;
    resolve(found, address, port, socket_kind::tcp, true);
    socket out(static_cast<std::intptr_t>(open_socket(*found.list)));
    const SOCKET handle = handle_of(out.handle_);
    // No other program may take over the port while it is served.
    const BOOL on = TRUE;
    setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    if (::bind(handle, found.list->ai_addr, static_cast<int>(found.list->ai_addrlen)) != 0)
        fail("cannot listen on " + address + " port " + std::to_string(port), WSAGetLastError());
    if (::listen(handle, backlog) != 0) fail("cannot listen on " + address + " port " + std::to_string(port), WSAGetLastError());
    return out;
}

socket socket::bind_udp(const std::string& address, std::uint16_t port) {
    resolved found;
    resolve(found, address, port, socket_kind::udp, true);
    socket out(static_cast<std::intptr_t>(open_socket(*found.list)));
    const SOCKET handle = handle_of(out.handle_);
    // An ICMP "port unreachable" for an earlier datagram would otherwise fail the next receive.
    BOOL report = FALSE;
    DWORD returned = 0;
    // If this has no effect, receive_from() still turns WSAECONNRESET into nullopt.
    WSAIoctl(handle, _WSAIOW(IOC_VENDOR, 12), &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    if (::bind(handle, found.list->ai_addr, static_cast<int>(found.list->ai_addrlen)) != 0)
        fail("cannot bind to " + address + " port " + std::to_string(port), WSAGetLastError());
    return out;
}

std::optional<socket> socket::accept(milliseconds timeout) {
    const SOCKET handle = handle_of(handle_);
    if (!wait_for(handle, false, timeout)) return std::nullopt;
    const SOCKET accepted = ::accept(handle, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        // The waiting client can be gone by the time accept runs, which counts as no connection,
        // not as a failure of the listener.
        if (error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAEINTR) return std::nullopt;
        fail("cannot accept a connection", error);
    }
    return socket(static_cast<std::intptr_t>(accepted));
}

void socket::send_all(std::span<const std::uint8_t> data, milliseconds timeout) {
    const SOCKET handle = handle_of(handle_);
    // Fixed once for the whole buffer: with 1000 ms, of which 400 are used, the next wait gets
    // 600. Once it has passed, wait_for() polls with 0, and a socket that isn't ready ends the
    // send.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!data.empty()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!wait_for(handle, true, left)) throw socket_error("cannot send: timed out", WSAETIMEDOUT);
        const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 1 << 16));
        const int sent = ::send(handle, reinterpret_cast<const char*>(data.data()), chunk, 0);
        if (sent == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK || error == WSAEINTR) continue;
            fail("cannot send", error);
        }
        // send may take less than the chunk, so the span moves on by what it took.
        data = data.subspan(static_cast<std::size_t>(sent));
    }
}

// nullopt means that nothing usable arrived in time. On a TCP socket, 0 for a non-empty buffer
// means that the peer has finished sending or reset the connection.
std::optional<std::size_t> socket::receive(std::span<std::uint8_t> buffer, milliseconds timeout) {
    const SOCKET handle = handle_of(handle_);
    if (!wait_for(handle, false, timeout)) return std::nullopt;
    const int got = ::recv(handle, reinterpret_cast<char*>(buffer.data()), static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 16)), 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    const int error = WSAGetLastError();
    // A datagram longer than the buffer is dropped as too long; a reset UDP peer reports here too.
    if (error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEMSGSIZE || error == WSAECONNRESET) {
        // SO_TYPE tells the two cases apart: a reset stream is over and reads as 0, like an
        // orderly close, while on UDP the reset concerns an earlier datagram and receiving can go
        // on.
        if (error == WSAECONNRESET) {
            int type = 0;
            int length = sizeof type;
            getsockopt(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length);
            if (type == SOCK_STREAM) return std::size_t{0};
        }
        return std::nullopt;
    }
    fail("cannot receive", error);
}

std::optional<std::size_t> socket::receive_from(std::span<std::uint8_t> buffer, socket_address& from, milliseconds timeout) {
    const SOCKET handle = handle_of(handle_);
    if (!wait_for(handle, false, timeout)) return std::nullopt;
    sockaddr_storage sender{};
    // length goes in as the room available and comes back as the size of the sender's address;
    // from is written only when a datagram was received.
    int length = sizeof sender;
    const int got = ::recvfrom(handle, reinterpret_cast<char*>(buffer.data()), static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 16)), 0,
                               reinterpret_cast<sockaddr*>(&sender), &length);
    if (got == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEMSGSIZE || error == WSAECONNRESET) return std::nullopt;
        fail("cannot receive", error);
    }
    from = address_of(reinterpret_cast<const sockaddr*>(&sender), length);
    return static_cast<std::size_t>(got);
}

// Sends the span as a single datagram, without waiting for readiness first.
void socket::send_to(std::span<const std::uint8_t> data, const socket_address& to) {
    const sockaddr_storage address = storage_of(to);
    if (::sendto(handle_of(handle_), reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), 0,
                 reinterpret_cast<const sockaddr*>(&address), static_cast<int>(to.length)) == SOCKET_ERROR)
        fail("cannot send to " + to.text(), WSAGetLastError());
}

// After binding to port 0 this tells which port Windows picked.
socket_address socket::local_address() const {
    sockaddr_storage address{};
    int length = sizeof address;
    if (getsockname(handle_of(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("cannot read a socket's address", WSAGetLastError());
    return address_of(reinterpret_cast<const sockaddr*>(&address), length);
}

// Needs a connected socket; on others getpeername fails and this throws.
socket_address socket::peer_address() const {
    sockaddr_storage address{};
    int length = sizeof address;
    if (getpeername(handle_of(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("cannot read a socket's peer", WSAGetLastError());
    return address_of(reinterpret_cast<const sockaddr*>(&address), length);
}

}  // namespace platform

// TCP and UDP sockets with timeouts, as owners: BSD sockets on Linux, Winsock on Windows. Every
// wait is bounded by the timeout given; failures throw socket_error with the system's reason.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

class socket_error : public std::runtime_error {
public:
    socket_error(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }  // errno, or the WSA error on Windows

private:
    int code_;
};

// An IPv4 or IPv6 address with its port, as the system stores it.
struct socket_address {
    std::array<std::byte, 128> storage{};  // a sockaddr_storage
    std::size_t length = 0;

    std::uint16_t port() const noexcept;
    // The IPv4 address (host order), or nothing for IPv6.
    std::optional<std::uint32_t> ipv4() const noexcept;
    // The IPv6 address (network order), or nothing for IPv4.
    std::optional<std::array<std::uint8_t, 16>> ipv6() const noexcept;
    std::string text() const;  // "127.0.0.1:5094", "[::1]:5094"
    bool operator==(const socket_address& other) const noexcept;
};

enum class socket_kind { tcp, udp };

using milliseconds = std::chrono::milliseconds;

class socket {
public:
    socket() noexcept = default;
    socket(socket&& other) noexcept;
    socket& operator=(socket&& other) noexcept;
    socket(const socket&) = delete;
    socket& operator=(const socket&) = delete;
    ~socket();

    // A TCP connection to `host` (a name or a numeric address) within `timeout`.
    static socket connect_tcp(const std::string& host, std::uint16_t port, milliseconds timeout);
    // A UDP socket that sends to and receives from `host` only.
    static socket connect_udp(const std::string& host, std::uint16_t port);
    // A listening TCP socket on `address` (numeric or a name; port 0: any free port).
    static socket listen_tcp(const std::string& address, std::uint16_t port, int backlog = 16);
    // A UDP socket bound to `address` and `port` (0: any free port).
    static socket bind_udp(const std::string& address, std::uint16_t port);

    bool valid() const noexcept;
    void close() noexcept;

    // The next connection within `timeout`, or nothing.
    std::optional<socket> accept(milliseconds timeout);
    // Sends all bytes (TCP) or one datagram (UDP, connected) within `timeout`; otherwise throws.
    void send_all(std::span<const std::uint8_t> data, milliseconds timeout);
    // What arrived within `timeout` (at most buffer.size() bytes; one datagram on UDP), or
    // nothing. 0 bytes on TCP: the peer closed the connection.
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer, milliseconds timeout);
    // UDP: one datagram and its sender within `timeout`, or nothing.
    std::optional<std::size_t> receive_from(std::span<std::uint8_t> buffer, socket_address& from, milliseconds timeout);
    void send_to(std::span<const std::uint8_t> data, const socket_address& to);

    socket_address local_address() const;
    socket_address peer_address() const;
    std::uint16_t local_port() const { return local_address().port(); }

private:
    explicit socket(std::intptr_t handle) noexcept : handle_(handle) {}
    std::intptr_t handle_ = -1;  // the descriptor, or the SOCKET on Windows; -1 when none
};

}  // namespace platform

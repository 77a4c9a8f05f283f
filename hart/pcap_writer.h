// A capture of one HART-IP session as a client saw it, in the classic pcap format (Ethernet,
// microsecond timestamps), so that Wireshark or tshark can decode it. The packets' Ethernet, IPv4
// or IPv6, and TCP or UDP headers are synthesised around the HART-IP messages: each message is
// one TCP segment or one datagram, a TCP capture opens with the three-way handshake and ends with
// FIN.
//
// The capture goes to a hidden temporary file beside its target (".NAME.<8 hex>.tmp", the form
// of the project's other atomic saves) and takes the target's place only when it is closed, so
// that a run never leaves a half-written file under the name asked for, and the target is never
// opened itself (a FIFO or device there cannot block or swallow it). The file is bounded: once
// the next packet would take it beyond its limit, that packet and every later one are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace hart {

class pcap_writer {
public:
    enum class transport { tcp, udp };
    struct endpoint {
        std::uint32_t ipv4 = 0x7F000001;                    // host order; used when ipv6 is empty
        std::optional<std::array<std::uint8_t, 16>> ipv6;  // network order
        std::uint16_t port = 0;
    };

    static constexpr std::uint64_t default_limit_bytes = std::uint64_t{64} << 20;

    // Makes the temporary file beside `path` (through symbolic links, beside the file they reach)
    // and writes the capture's header. std::runtime_error naming `path` when `path` exists and is
    // no regular file, or the temporary file cannot be made.
    explicit pcap_writer(const std::string& path, std::uint64_t limit_bytes = default_limit_bytes);
    // Closes as close() does when that was not done, without throwing.
    ~pcap_writer();
    pcap_writer(const pcap_writer&) = delete;
    pcap_writer& operator=(const pcap_writer&) = delete;

    // The session's two ends, once connected; a TCP capture then starts with the handshake.
    // Packets recorded before are dropped. An IPv6 end makes every packet IPv6 (an IPv4 end
    // then appears as its IPv4-mapped address).
    void begin(transport kind, endpoint client, endpoint server);

    void record_sent(std::span<const std::uint8_t> message) { record(true, message, flag_push_ack); }
    void record_received(std::span<const std::uint8_t> message) { record(false, message, flag_push_ack); }

    // Ends a TCP capture with FIN and puts the capture in the target's place. A write that failed
    // on the way (the first one stopped the capture) or a failed rename throws std::runtime_error
    // ("cannot write the capture PATH: REASON"), and the temporary file is removed. Later calls do
    // nothing.
    void close();

    // Whether the limit dropped packets.
    bool cut() const noexcept { return cut_; }
    std::uint64_t limit_bytes() const noexcept { return limit_; }

private:
    static constexpr std::uint8_t flag_fin = 0x01;
    static constexpr std::uint8_t flag_syn = 0x02;
    static constexpr std::uint8_t flag_push_ack = 0x18;
    static constexpr std::uint8_t flag_ack = 0x10;

    // One packet from the client (`from_client`) or the server, written at once.
    void record(bool from_client, std::span<const std::uint8_t> payload, std::uint8_t tcp_flags);
    // Appends to the temporary file within the limit; false when the bytes were not written.
    bool write(std::span<const std::uint8_t> bytes);

    std::string path_;       // as given, for messages
    std::string target_;     // the file that takes the capture: `path_` with its links followed
    std::string temporary_;
    std::FILE* file_ = nullptr;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
    bool cut_ = false;
    std::optional<std::string> failure_;  // the reason of the first write that failed
    bool begun_ = false;
    transport kind_ = transport::tcp;
    endpoint client_;
    endpoint server_;
    bool ipv6_ = false;
    std::uint32_t client_next_ = 1000;  // the next TCP sequence number of each side
    std::uint32_t server_next_ = 5000;
    std::uint16_t ip_id_ = 1;
};

}  // namespace hart

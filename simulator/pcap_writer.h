// A capture of one HART-IP session as a client saw it, in the classic pcap format (Ethernet,
// microsecond timestamps), so that Wireshark or tshark can decode it. The packets' Ethernet, IPv4
// and TCP or UDP headers are synthesised around the HART-IP messages: each message is one TCP
// segment or one datagram, a TCP capture opens with the three-way handshake and ends with FIN.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace simulator {

class pcap_writer {
public:
    enum class transport { tcp, udp };
    struct endpoint {
        std::uint32_t ipv4 = 0x7F000001;  // host order
        std::uint16_t port = 0;
    };

    // Creates (or replaces) the file and writes its header; std::runtime_error when it cannot.
    pcap_writer(const std::string& path, transport kind, endpoint client, endpoint server);
    ~pcap_writer();
    pcap_writer(const pcap_writer&) = delete;
    pcap_writer& operator=(const pcap_writer&) = delete;

    void record_sent(std::span<const std::uint8_t> message) { record(true, message, flag_push_ack); }
    void record_received(std::span<const std::uint8_t> message) { record(false, message, flag_push_ack); }

private:
    static constexpr std::uint8_t flag_fin = 0x01;
    static constexpr std::uint8_t flag_syn = 0x02;
    static constexpr std::uint8_t flag_push_ack = 0x18;
    static constexpr std::uint8_t flag_ack = 0x10;

    // One packet from the client (`from_client`) or the server; written at once.
    void record(bool from_client, std::span<const std::uint8_t> payload, std::uint8_t tcp_flags);

    std::ofstream file_;
    transport kind_;
    endpoint client_;
    endpoint server_;
    std::uint32_t client_next_ = 1000;  // the next TCP sequence number of each side
    std::uint32_t server_next_ = 5000;
    std::uint16_t ip_id_ = 1;
};

}  // namespace simulator

// The pcap capture of a HART-IP session.
#include "simulator/pcap_writer.h"

#include <chrono>
#include <stdexcept>
#include <vector>

namespace simulator {
namespace {

using byte_vector = std::vector<std::uint8_t>;

// pcap's own headers are in the writer's byte order (little-endian here, as the magic says).
void put_le(byte_vector& out, std::uint32_t value, int size) {
    // Shifting by 8 * i puts the lowest byte first, so the value 2 in two bytes becomes 02 00. A
    // size above 4 would shift a 32-bit value by its full width, which is undefined.
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Network headers are big-endian.
void put_be(byte_vector& out, std::uint32_t value, int size) {
    // Counts down so that the highest of the requested bytes goes first: port 5094 (0x13E6)
    // becomes 13 E6. Bits above the requested size are dropped silently.
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The Internet checksum (one's complement of the one's complement sum of 16-bit words).
std::uint16_t checksum(std::span<const std::uint8_t> data, std::uint32_t sum = 0) {
    // Carries gather in the upper half of the 32-bit sum and are folded back in below. The fold
    // has to loop because it can carry again: 0x1FFFF gives 0x10000, then 1.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero, so AB adds 0xAB00.
    if (data.size() % 2) sum += static_cast<std::uint32_t>(data.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

constexpr std::uint8_t protocol_tcp = 6;
constexpr std::uint8_t protocol_udp = 17;

}  // namespace

pcap_writer::pcap_writer(const std::string& path, transport kind, endpoint client, endpoint server)
    : file_(path, std::ios::binary | std::ios::trunc), kind_(kind), client_(client), server_(server) {
    if (!file_) throw std::runtime_error("cannot write the capture " + path);
    byte_vector header;
    put_le(header, 0xA1B2C3D4, 4);  // microsecond timestamps
    put_le(header, 2, 2);
    put_le(header, 4, 2);
    put_le(header, 0, 4);       // time zone
    put_le(header, 0, 4);       // accuracy
    put_le(header, 65535, 4);   // snapshot length
    put_le(header, 1, 4);       // Ethernet
    file_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // With the initial counters, the client's SYN carries 1000, the server's SYN-ACK 5000
    // acknowledging 1001, and the client's ACK 1001 acknowledging 5001. Data therefore starts at
    // 1001 and 5001.
    if (kind_ == transport::tcp) {
        record(true, {}, flag_syn);
        record(false, {}, flag_syn | flag_ack);
        record(true, {}, flag_ack);
    }
    file_.flush();
}

pcap_writer::~pcap_writer() {
    // The closing exchange needs the counters as the last message left them. It is skipped once a
    // write has failed.
    if (kind_ == transport::tcp && file_) {
        record(true, {}, flag_fin | flag_ack);
        record(false, {}, flag_fin | flag_ack);
        record(true, {}, flag_ack);
    }
}

void pcap_writer::record(bool from_client, std::span<const std::uint8_t> payload, std::uint8_t tcp_flags) {
    const endpoint& source = from_client ? client_ : server_;
    const endpoint& target = from_client ? server_ : client_;
    const bool tcp = kind_ == transport::tcp;

    byte_vector transport_header;
    if (tcp) {
        // A reference, so that the addition after the header advances the sender's own counter.
        // The acknowledgement is the other side's counter, as if each packet had arrived before
        // the next was sent.
        std::uint32_t& sequence = from_client ? client_next_ : server_next_;
        const std::uint32_t acknowledged = from_client ? server_next_ : client_next_;
        const bool syn_or_fin = tcp_flags & (flag_syn | flag_fin);
        put_be(transport_header, source.port, 2);
        put_be(transport_header, target.port, 2);
        put_be(transport_header, sequence, 4);
        // The first SYN acknowledges nothing.
        put_be(transport_header, tcp_flags == flag_syn ? 0 : acknowledged, 4);
        // The upper four bits hold the header length in 32-bit words: 5 x 4 = 20 bytes.
        transport_header.push_back(5 << 4);  // 20-byte header
        transport_header.push_back(tcp_flags);
        put_be(transport_header, 65535, 2);  // window
        put_be(transport_header, 0, 2);      // checksum, below
        put_be(transport_header, 0, 2);      // urgent pointer
        // Advanced only after the header is built, since the header carries the number of the
        // segment's first byte. SYN and FIN each use up one number: 8 bytes sent at 1001 make the
        // next 1009, while a bare ACK moves nothing.
        sequence += static_cast<std::uint32_t>(payload.size()) + (syn_or_fin ? 1 : 0);
    } else {
        put_be(transport_header, source.port, 2);
        put_be(transport_header, target.port, 2);
        put_be(transport_header, static_cast<std::uint32_t>(8 + payload.size()), 2);
        put_be(transport_header, 0, 2);  // checksum, below
    }
    const std::size_t segment_length = transport_header.size() + payload.size();

    // The checksum over the pseudo header (addresses, protocol, length), the header and payload.
    std::uint32_t pseudo = (source.ipv4 >> 16) + (source.ipv4 & 0xFFFF) + (target.ipv4 >> 16) + (target.ipv4 & 0xFFFF) +
                           (tcp ? protocol_tcp : protocol_udp) + static_cast<std::uint32_t>(segment_length);
    // The sum must be taken while the checksum field is still zero; the result is then patched
    // into this copy.
    byte_vector segment = transport_header;
    segment.insert(segment.end(), payload.begin(), payload.end());
    std::uint16_t sum = checksum(segment, pseudo);
    // In UDP over IPv4 a zero checksum means that none was computed. 0xFFFF is the same value in
    // one's complement, so it still verifies.
    if (!tcp && sum == 0) sum = 0xFFFF;
    // The checksum follows 16 bytes of ports, numbers, flags and window in TCP, and 6 bytes of
    // ports and length in UDP.
    const std::size_t at = tcp ? 16 : 6;
    segment[at] = static_cast<std::uint8_t>(sum >> 8);
    segment[at + 1] = static_cast<std::uint8_t>(sum);

    byte_vector ip;
    // Version 4 and a header of five 32-bit words, that is 20 bytes without options.
    ip.push_back(0x45);
    ip.push_back(0);
    put_be(ip, static_cast<std::uint32_t>(20 + segment_length), 2);
    put_be(ip, ip_id_++, 2);
    put_be(ip, 0x4000, 2);  // don't fragment
    ip.push_back(64);       // time to live
    ip.push_back(tcp ? protocol_tcp : protocol_udp);
    put_be(ip, 0, 2);
    put_be(ip, source.ipv4, 4);
    put_be(ip, target.ipv4, 4);
    // Covers the IP header alone, with its checksum bytes 10 and 11 still zero; the payload is
    // protected by the transport checksum.
    const std::uint16_t ip_sum = checksum(ip);
    ip[10] = static_cast<std::uint8_t>(ip_sum >> 8);
    ip[11] = static_cast<std::uint8_t>(ip_sum);

    // Locally administered MAC addresses, one per side.
    byte_vector packet{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(from_client ? 2 : 1),
                       0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(from_client ? 1 : 2), 0x08, 0x00};
    packet.insert(packet.end(), ip.begin(), ip.end());
    packet.insert(packet.end(), segment.begin(), segment.end());

    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
    byte_vector record_header;
    // The time is split into whole seconds and the remaining microseconds: 5250000 becomes 5 and
    // 250000.
    put_le(record_header, static_cast<std::uint32_t>(micros / 1000000), 4);
    put_le(record_header, static_cast<std::uint32_t>(micros % 1000000), 4);
    // The captured length, then the length on the wire. They are equal because no packet is
    // shortened, and a reader uses the first to find the next record.
    put_le(record_header, static_cast<std::uint32_t>(packet.size()), 4);
    put_le(record_header, static_cast<std::uint32_t>(packet.size()), 4);
    file_.write(reinterpret_cast<const char*>(record_header.data()), static_cast<std::streamsize>(record_header.size()));
    file_.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
    file_.flush();  // a capture cut short by a crash still opens
}

}  // namespace simulator

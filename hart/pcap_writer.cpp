// The pcap capture of a HART-IP session.
#include "hart/pcap_writer.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace hart {
namespace {

namespace fs = std::filesystem;
using byte_vector = std::vector<std::uint8_t>;

// pcap's own headers are in the writer's byte order (little-endian here, as the magic says).
void put_le(byte_vector& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Network headers are big-endian.
void put_be(byte_vector& out, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The one's complement sum of 16-bit words, carries folded in.
std::uint32_t add_words(std::span<const std::uint8_t> data, std::uint32_t sum) {
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (data.size() % 2) sum += static_cast<std::uint32_t>(data.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
}

// The Internet checksum (one's complement of the one's complement sum of 16-bit words).
std::uint16_t checksum(std::span<const std::uint8_t> data, std::uint32_t sum = 0) { return static_cast<std::uint16_t>(~add_words(data, sum)); }

constexpr std::uint8_t protocol_tcp = 6;
constexpr std::uint8_t protocol_udp = 17;

// An end's address as IPv6: its own, or its IPv4 address mapped (::ffff:a.b.c.d).
std::array<std::uint8_t, 16> ipv6_of(const pcap_writer::endpoint& end) {
    if (end.ipv6) return *end.ipv6;
    std::array<std::uint8_t, 16> mapped{};
    mapped[10] = mapped[11] = 0xFF;
    for (int i = 0; i < 4; ++i) mapped[static_cast<std::size_t>(12 + i)] = static_cast<std::uint8_t>(end.ipv4 >> (24 - 8 * i));
    return mapped;
}

std::string reason_of(std::error_code code) {
    std::string text = code.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}
std::string errno_reason(int error) { return reason_of(std::error_code(error, std::generic_category())); }

// The file a write through `path` reaches: symbolic links followed (relative targets from the
// link's folder), as far as the system would follow them.
fs::path file_reached(const fs::path& path) {
    fs::path current = path;
    for (int followed = 0; followed < 40; ++followed) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(current, failure))) break;
        const fs::path to = fs::read_symlink(current, failure);
        if (failure) break;
        current = to.is_absolute() ? to : current.parent_path() / to;
    }
    return current;
}

}  // namespace

pcap_writer::pcap_writer(const std::string& path, std::uint64_t limit_bytes) : path_(path), limit_(limit_bytes) {
    const auto refuse = [&](const std::string& reason) { throw std::runtime_error("cannot write the capture " + path_ + ": " + reason); };
    if (path_.empty()) refuse("no file named");
    const fs::path target = file_reached(path_);
    target_ = target.string();
    std::error_code failure;
    const fs::file_status status = fs::status(target, failure);
    if (fs::is_directory(status)) refuse("it is a directory");
    if (fs::exists(status) && !fs::is_regular_file(status)) refuse("it is not a regular file");

    std::random_device random;
    const fs::path folder = target.parent_path();
    // Appended, not added: GCC 12's optimiser warns falsely about a sum of texts here.
    std::string stem = ".";
    stem.append(target.filename().string(), 0, 200).append(".");
    for (int attempt = 0; !file_; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const fs::path temporary = folder / (stem + suffix + ".tmp");
        if (fs::exists(fs::symlink_status(temporary, failure))) {
            if (attempt == 100) refuse("cannot create a temporary file in the folder " + (folder.empty() ? std::string(".") : folder.string()));
            continue;
        }
        temporary_ = temporary.string();
        file_ = std::fopen(temporary_.c_str(), "wb");
        if (!file_) refuse("cannot create a temporary file in the folder " + (folder.empty() ? std::string(".") : folder.string()) + ": " + errno_reason(errno));
    }

    byte_vector header;
    put_le(header, 0xA1B2C3D4, 4);  // microsecond timestamps
    put_le(header, 2, 2);
    put_le(header, 4, 2);
    put_le(header, 0, 4);       // time zone
    put_le(header, 0, 4);       // accuracy
    put_le(header, 65535, 4);   // snapshot length
    put_le(header, 1, 4);       // Ethernet
    if (!write(header)) {
        const std::string reason = failure_.value_or("cut at once");
        std::fclose(file_);
        file_ = nullptr;
        fs::remove(temporary_, failure);
        refuse(reason);
    }
}

pcap_writer::~pcap_writer() {
    try {
        close();
    } catch (const std::exception&) {
        // The temporary file is gone; whoever needed the failure called close().
    }
}

void pcap_writer::begin(transport kind, endpoint client, endpoint server) {
    kind_ = kind;
    client_ = client;
    server_ = server;
    ipv6_ = client.ipv6 || server.ipv6;
    begun_ = true;
    if (kind_ == transport::tcp) {
        record(true, {}, flag_syn);
        record(false, {}, flag_syn | flag_ack);
        record(true, {}, flag_ack);
    }
}

void pcap_writer::close() {
    if (!file_) return;
    if (begun_ && kind_ == transport::tcp) {
        record(true, {}, flag_fin | flag_ack);
        record(false, {}, flag_fin | flag_ack);
        record(true, {}, flag_ack);
    }
    if (std::fclose(file_) != 0 && !failure_) failure_ = errno_reason(errno);
    file_ = nullptr;
    std::error_code failure;
    if (!failure_) {
        // A replaced capture keeps the old file's permissions.
        const fs::file_status old = fs::status(target_, failure);
        if (fs::is_regular_file(old)) fs::permissions(temporary_, old.permissions(), failure);
        fs::rename(temporary_, target_, failure);
        if (failure) failure_ = reason_of(failure);
    }
    if (failure_) {
        fs::remove(temporary_, failure);
        throw std::runtime_error("cannot write the capture " + path_ + ": " + *failure_);
    }
}

bool pcap_writer::write(std::span<const std::uint8_t> bytes) {
    if (!file_ || failure_ || cut_) return false;
    if (written_ + bytes.size() > limit_) {
        cut_ = true;
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        failure_ = errno_reason(errno);
        return false;
    }
    written_ += bytes.size();
    return true;
}

void pcap_writer::record(bool from_client, std::span<const std::uint8_t> payload, std::uint8_t tcp_flags) {
    if (!begun_ || !file_ || failure_ || cut_) return;
    const endpoint& source = from_client ? client_ : server_;
    const endpoint& target = from_client ? server_ : client_;
    const bool tcp = kind_ == transport::tcp;
    const std::uint8_t protocol = tcp ? protocol_tcp : protocol_udp;

    byte_vector transport_header;
    if (tcp) {
        std::uint32_t& sequence = from_client ? client_next_ : server_next_;
        const std::uint32_t acknowledged = from_client ? server_next_ : client_next_;
        const bool syn_or_fin = tcp_flags & (flag_syn | flag_fin);
        put_be(transport_header, source.port, 2);
        put_be(transport_header, target.port, 2);
        put_be(transport_header, sequence, 4);
        // The first SYN acknowledges nothing.
        put_be(transport_header, tcp_flags == flag_syn ? 0 : acknowledged, 4);
        transport_header.push_back(5 << 4);  // 20-byte header
        transport_header.push_back(tcp_flags);
        put_be(transport_header, 65535, 2);  // window
        put_be(transport_header, 0, 2);      // checksum, below
        put_be(transport_header, 0, 2);      // urgent pointer
        sequence += static_cast<std::uint32_t>(payload.size()) + (syn_or_fin ? 1 : 0);
    } else {
        put_be(transport_header, source.port, 2);
        put_be(transport_header, target.port, 2);
        put_be(transport_header, static_cast<std::uint32_t>(8 + payload.size()), 2);
        put_be(transport_header, 0, 2);  // checksum, below
    }
    const std::size_t segment_length = transport_header.size() + payload.size();
    byte_vector segment = transport_header;
    segment.insert(segment.end(), payload.begin(), payload.end());

    // The IP header, and the pseudo header that the TCP and UDP checksums cover: both addresses,
    // the protocol and the segment's length (IPv4, RFC 793/768; IPv6, RFC 8200 section 8.1).
    byte_vector ip;
    std::uint32_t pseudo = 0;
    if (ipv6_) {
        const auto from = ipv6_of(source), to = ipv6_of(target);
        put_be(ip, 0x60000000, 4);  // version 6, traffic class and flow label 0
        put_be(ip, static_cast<std::uint32_t>(segment_length), 2);
        ip.push_back(protocol);     // next header
        ip.push_back(64);           // hop limit
        ip.insert(ip.end(), from.begin(), from.end());
        ip.insert(ip.end(), to.begin(), to.end());
        pseudo = add_words(std::span(ip).subspan(8, 32), protocol + static_cast<std::uint32_t>(segment_length));
    } else {
        ip.push_back(0x45);
        ip.push_back(0);
        put_be(ip, static_cast<std::uint32_t>(20 + segment_length), 2);
        put_be(ip, ip_id_++, 2);
        put_be(ip, 0x4000, 2);  // don't fragment
        ip.push_back(64);       // time to live
        ip.push_back(protocol);
        put_be(ip, 0, 2);
        put_be(ip, source.ipv4, 4);
        put_be(ip, target.ipv4, 4);
        const std::uint16_t ip_sum = checksum(ip);
        ip[10] = static_cast<std::uint8_t>(ip_sum >> 8);
        ip[11] = static_cast<std::uint8_t>(ip_sum);
        pseudo = add_words(std::span(ip).subspan(12, 8), protocol + static_cast<std::uint32_t>(segment_length));
    }
    std::uint16_t sum = checksum(segment, pseudo);
    if (!tcp && sum == 0) sum = 0xFFFF;  // 0 would mean "no checksum"
    const std::size_t at = tcp ? 16 : 6;
    segment[at] = static_cast<std::uint8_t>(sum >> 8);
    segment[at + 1] = static_cast<std::uint8_t>(sum);

    // Locally administered MAC addresses, one per side, then the EtherType.
    byte_vector packet{0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(from_client ? 2 : 1),
                       0x02, 0, 0, 0, 0, static_cast<std::uint8_t>(from_client ? 1 : 2)};
    put_be(packet, ipv6_ ? 0x86DD : 0x0800, 2);
    packet.insert(packet.end(), ip.begin(), ip.end());
    packet.insert(packet.end(), segment.begin(), segment.end());

    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
    byte_vector whole;
    put_le(whole, static_cast<std::uint32_t>(micros / 1000000), 4);
    put_le(whole, static_cast<std::uint32_t>(micros % 1000000), 4);
    put_le(whole, static_cast<std::uint32_t>(packet.size()), 4);
    put_le(whole, static_cast<std::uint32_t>(packet.size()), 4);
    whole.insert(whole.end(), packet.begin(), packet.end());
    // One write per packet, flushed: the temporary file holds whole packets while the session runs.
    (void)write(whole);
}

}  // namespace hart

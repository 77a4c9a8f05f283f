// A device reached over HART-IP (--hart-ip): a device, a gateway or another qrv410 serving the
// simulated transmitter. The connection and its session, the device found on it as a HART host
// finds one, and what the online commands report of the session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "hart/link.h"
#include "refhost/method_services.h"
#include "host_operations/json_model.h"

namespace hart {
class hart_ip_link;
}

namespace host_operations {

struct network_options {
    std::optional<std::string> hart_ip;  // HOST[:PORT]
    bool udp = false;
    std::optional<std::string> pcap;
    std::optional<int> pcap_limit_mib;   // the capture's limit (64 MiB when not given)
    std::optional<int> polling_address;  // find the device by command 0 there (0 when neither is given)
    std::optional<std::string> tag;      // find the device by command 11 with this tag
    int reply_timeout_ms = 2000;
};


// The HART-IP options beside those of the simulated device: --device (`device_file`) or
// --device-set (`device_sets`) with --hart-ip, or a HART-IP option without it, is a usage_error.
// So is a --pcap that names no file, or something other than a regular file (a folder, FIFO,
// device or socket): a capture is a regular file or a new one. Nothing is opened.
void check_network_options(const network_options& options, bool device_file, bool device_sets);

inline constexpr int default_pcap_limit_mib = 64;
inline constexpr int max_pcap_limit_mib = 1 << 20;  // 1 TiB

// What one token-passing PDU carried, as its HART-IP messages tell it.
struct pdu_record {
    std::uint16_t sequence = 0;
    std::uint8_t command = 0;
    std::size_t request_bytes = 0;           // the request message's byte count, header included
    std::optional<std::size_t> reply_bytes;  // the response message's; nothing: it carried no HART reply
    std::optional<int> response_code;        // the HART reply's, when it carried one
};

// The HART-IP session of one run. A failure of the network (a refusal, a broken connection) ends
// the session for the run: the transfer that met it and every later one come back without reply,
// and failure() says what happened, so the host's own handling of silence applies (a read is
// tried again, a write is not, the run stops) and the command reports why.
//
// With --pcap the session is captured into a temporary file beside FILE that takes FILE's place
// when the session ends (close(), or the destructor on a run that failed before): at most
// --pcap-limit MiB, later packets dropped and the cut reported. A capture that could not be
// written (a full disk, a failed rename) is a failure of the run, named by failure_text().
class network_device final : public hart::link {
public:
    // Makes the capture's temporary file, connects and initiates the session; a wrong option is a
    // usage_error, a failure to connect or to make the capture a host_failure.
    explicit network_device(const network_options& options);
    ~network_device() override;
    network_device(const network_device&) = delete;
    network_device& operator=(const network_device&) = delete;

    hart::exchange transfer(std::span<const std::uint8_t> request) override;

    // Finds the device by command 0 at the polling address, or by command 11 with the tag (read
    // requests: sent up to three times), logging each exchange in `log` as the host's; returns
    // its unique address, by which the host then addresses it. A device that does not answer
    // ends the session as a network failure does ("no device found by ..."): nothing.
    std::optional<hart::address> find_device(std::vector<refhost::exchange_record>& log);

    // Ends the session and puts the capture in its file's place; a transfer after it fails as on
    // a broken session. A capture that could not be written is kept in capture_failure(). Before the
    // report is made: the report then tells the capture's outcome. Later calls do nothing.
    void close();

    const std::optional<std::string>& failure() const noexcept { return failure_; }
    const std::optional<std::string>& capture_failure() const noexcept { return capture_failure_; }
    // The failures as a command reports them: "HART-IP 127.0.0.1:5094 over TCP: ...", and "cannot
    // write the capture FILE: ..."; nothing without one.
    std::optional<std::string> failure_text() const;
    // {"peer", "transport", "inactivity_timer_ms", "found_by", "device", "pdus": [...],
    // "keep_alives", "capture", "failure"}; "capture" is null without --pcap, else {"file",
    // "limit_mib", "cut" ("capture cut at N MiB", or null), "failure"}.
    json report() const;
    // The same as text lines.
    void print(std::ostream& out) const;

private:
    // "capture cut at N MiB" when the limit dropped packets.
    std::optional<std::string> capture_cut_text() const;
    json capture_json() const;

    network_options options_;
    std::string peer_;
    std::unique_ptr<hart::hart_ip_link> link_;
    std::vector<pdu_record> pdus_;
    std::string found_by_;
    std::optional<hart::address> found_;
    std::string identity_;  // "manufacturer 0x9E, device type 212, device id 100001"

    std::optional<std::string> failure_;
    bool closed_ = false;
    std::optional<std::string> capture_failure_;
};

}  // namespace host_operations

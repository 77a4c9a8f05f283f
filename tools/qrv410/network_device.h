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

#include <CLI/CLI.hpp>

#include "refhost/method_services.h"
#include "simulator/link.h"
#include "tools/qrv410/json_model.h"

namespace simulator {
class hart_ip_link;
}

namespace qrv410 {

struct network_options {
    std::optional<std::string> hart_ip;  // HOST[:PORT]
    bool udp = false;
    std::optional<std::string> pcap;
    std::optional<int> polling_address;  // find the device by command 0 there (0 when neither is given)
    std::optional<std::string> tag;      // find the device by command 11 with this tag
    int reply_timeout_ms = 2000;
};

// --hart-ip, --udp, --pcap, --polling-address, --tag and --reply-timeout.
void declare_network_options(CLI::App& command, network_options& options);

// The HART-IP options beside those of the simulated device: --device (`device_file`) or
// --device-set (`device_sets`) with --hart-ip, or a HART-IP option without it, is a usage_error.
void check_network_options(const network_options& options, bool device_file, bool device_sets);

// Preambles before a request, as the host sends them.
inline constexpr int host_request_preambles = 5;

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
class network_device final : public simulator::link {
public:
    // Connects and initiates the session; a wrong option is a usage_error, a failure to connect a
    // host_failure.
    explicit network_device(const network_options& options);
    ~network_device() override;
    network_device(const network_device&) = delete;
    network_device& operator=(const network_device&) = delete;

    simulator::exchange transfer(std::span<const std::uint8_t> request) override;

    // Finds the device by command 0 at the polling address, or by command 11 with the tag (read
    // requests: sent up to three times), logging each exchange in `log` as the host's; returns
    // its unique address, by which the host then addresses it. A device that does not answer
    // ends the session as a network failure does ("no device found by ..."): nothing.
    std::optional<simulator::address> find_device(std::vector<refhost::exchange_record>& log);

    const std::optional<std::string>& failure() const noexcept { return failure_; }
    // The failure as a command reports it: "HART-IP 127.0.0.1:5094 over TCP: ..."; nothing without one.
    std::optional<std::string> failure_text() const;
    // {"peer", "transport", "inactivity_timer_ms", "found_by", "device", "pdus": [...],
    // "keep_alives", "failure"}
    json report() const;
    // The same as text lines.
    void print(std::ostream& out) const;

private:
    network_options options_;
    std::string peer_;
    std::unique_ptr<simulator::hart_ip_link> link_;
    std::vector<pdu_record> pdus_;
    std::string found_by_;
    std::optional<simulator::address> found_;
    std::string identity_;  // "manufacturer 0x9E, device type 212, device id 100001"

    std::optional<std::string> failure_;
};

}  // namespace qrv410

// A device reached over the network or a wire: over HART-IP (--hart-ip: a device, a sub-device
// behind an I/O system such as a gateway or multiplexer, or another qrv410 serving the simulated
// transmitter), or through a HART modem on a serial port (--serial). The connection, the device
// found on it as a HART host finds one, and what the online commands report of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "hart/io_system.h"
#include "hart/link.h"
#include "refhost/method_services.h"
#include "host_operations/json_model.h"

namespace hart {
class hart_ip_link;
class serial_link;
class command77_link;
}

namespace host_operations {

struct network_options {
    std::optional<std::string> hart_ip;  // HOST[:PORT]
    std::optional<std::string> serial;   // PORT: a HART modem's serial port
    std::string rts_control = "auto";    // with --serial: auto, always or none
    bool udp = false;
    std::optional<std::string> pcap;
    std::optional<int> pcap_limit_mib;   // the capture's limit (64 MiB when not given)
    std::optional<int> polling_address;  // find the device by command 0 there (0 when neither is given)
    std::optional<std::string> tag;      // find the device by command 11 with this tag (behind an I/O system: by command 84)
    std::optional<std::string> device_id;  // behind an I/O system: the sub-device with this device id (decimal or 0x hex)
    std::string sub_device_access = "direct";  // a sub-device reached by its unique address ("direct") or by command 77 ("77")
    // How long to wait for each answer: over HART-IP 2000 ms by default; over a modem for the start
    // of a reply, the slave time-out and an allowance for the modem and a USB adapter by default.
    std::optional<int> reply_timeout_ms;

    // Whether a device beyond this process is to be reached.
    bool remote() const noexcept { return hart_ip || serial; }
    // Whether any of these options was given.
    bool any_given() const noexcept {
        return remote() || udp || pcap || pcap_limit_mib || polling_address || tag || device_id || reply_timeout_ms || rts_control != "auto" ||
               sub_device_access != "direct";
    }
};


// The connection options beside those of the simulated device: --device (`device_file`) or
// --device-set (`device_sets`) with --hart-ip or --serial, both of these, or an option of one of
// them without it, is a usage_error; so is a --device-id that is no device id, or --polling-address
// with --device-id or --tag.
// So is a --pcap that names no file, or something other than a regular file (a folder, FIFO,
// device or socket): a capture is a regular file or a new one. Nothing is opened.
void check_network_options(const network_options& options, bool device_file, bool device_sets);

// What a command 0 or 11 reply names (HART 5 and 7 alike in these bytes): bytes 1 and 2
// (manufacturer and device type; HART 7: the expanded device type, whose high byte is the
// manufacturer's for a legacy device) and the device id in bytes 9 to 11. The reply holds 12 data
// bytes at least.
std::uint32_t identity_device_id(const hart::reply& identity);
hart::address identity_address(const hart::reply& identity);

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

// The connection of one run (a HART-IP session, or a serial port). A failure of the network or
// the port (a refusal, a broken connection, an adapter unplugged) ends the session for the run: the transfer that met it and every later one come back without reply,
// and failure() says what happened, so the host's own handling of silence applies (a read is
// tried again, a write is not, the run stops) and the command reports why.
//
// With --pcap the session is captured into a temporary file beside FILE that takes FILE's place
// when the session ends (close(), or the destructor on a run that failed before): at most
// --pcap-limit MiB, later packets dropped and the cut reported. A capture that could not be
// written (a full disk, a failed rename) is a failure of the run, named by failure_text().
class network_device final : public hart::link {
public:
    // Makes the capture's temporary file, connects and initiates the session (or opens the serial
    // port); a wrong option is a usage_error, a failure to connect, to open the port or to make the
    // capture a host_failure.
    explicit network_device(const network_options& options);
    ~network_device() override;
    network_device(const network_device&) = delete;
    network_device& operator=(const network_device&) = delete;

    hart::exchange transfer(std::span<const std::uint8_t> request) override;

    // Finds the device by command 0 at the polling address, or by command 11 with the tag (read
    // requests: sent up to three times), logging each exchange in `log` as the host's; returns
    // its unique address, by which the host then addresses it. Over HART-IP with --device-id or
    // --tag, the peer is asked whether it is an I/O system (command 74) and the sub-device is
    // found in its identity summaries (command 84); with --sub-device-access 77 every later
    // request then goes to it wrapped in command 77. A peer that is an I/O system, reached without
    // either option, is refused: its sub-devices are named by scan. A device that does not answer
    // ends the session as a network failure does ("no device found by ..."): nothing.
    std::optional<hart::address> find_device(std::vector<refhost::exchange_record>& log);

    // Ends the session and puts the capture in its file's place; a transfer after it fails as on
    // a broken session. A capture that could not be written is kept in capture_failure(). Before the
    // report is made: the report then tells the capture's outcome. Later calls do nothing.
    void close();

    const std::optional<std::string>& failure() const noexcept { return failure_; }
    // The key of report() in a command's JSON: "hart_ip" or "serial".
    const char* report_key() const noexcept { return options_.serial ? "serial" : "hart_ip"; }
    bool over_serial() const noexcept { return options_.serial.has_value(); }
    const std::optional<std::string>& capture_failure() const noexcept { return capture_failure_; }
    // The wall time of every exchange so far, as measured: a real device's pace, beside the time
    // the exchanges take on a 1200 bit/s loop as computed.
    double measured_time_ms() const noexcept { return std::chrono::duration<double, std::milli>(measured_).count(); }
    // "measured: 310.5 ms over HART-IP", "measured: 2.10 s through the modem": beside the time on
    // the loop.
    std::string measured_text() const;
    // Where the chosen sub-device sits, for the failures of a run ("the sub-device on card 1,
    // channel 2 of the I/O system at 127.0.0.1:5094 over TCP"); nothing for a device of its own.
    std::optional<std::string> place_text() const;
    // The failures as a command reports them: "HART-IP 127.0.0.1:5094 over TCP: ...", "serial port
    // /dev/ttyUSB0: ...", and "cannot write the capture FILE: ..."; nothing without one.
    std::optional<std::string> failure_text() const;
    // Over HART-IP: {"peer", "transport", "inactivity_timer_ms", "found_by", "device",
    // "sub_device", "pdus": [...], "keep_alives", "capture", "failure"}; "capture" is null without
    // --pcap, else {"file", "limit_mib", "cut" ("capture cut at N MiB", or null), "failure"};
    // "sub_device" only when one behind an I/O system was chosen: {"card", "channel", "access",
    // "io_system_refusal"}. Over a modem: {"port", "rts", "reply_timeout_ms", "found_by",
    // "device", "failure"}.
    json report() const;
    // The same as text lines.
    void print(std::ostream& out) const;

    // One read request to `to`, sent as the host sends reads (up to three times; once when not
    // `resend_when_lost`) and logged in `log`: the reply taken when it succeeded, or nothing with
    // `why` set ("no reply", "response 2"). Used to find a device and by scan.
    std::optional<hart::reply> ask(const hart::address& to, std::uint8_t command, std::span<const std::uint8_t> data,
                                   std::vector<refhost::exchange_record>& log, std::string& why, bool resend_when_lost = true);

    // Whether the device that sent the command 0 reply `identity` is an I/O system: only a HART 7
    // device may be one, and it is asked command 74 (logged in `log`); its capabilities, or
    // nothing for a device of its own.
    std::optional<hart::io_system::capabilities> io_system_capabilities(const hart::reply& identity, std::vector<refhost::exchange_record>& log);

    // From now on requests go to the sub-device on `card` and `channel` of the I/O system at
    // `io_system` wrapped in command 77; route_direct() ends that (scan reaches several).
    void route_through_77(const hart::address& io_system, int card, int channel);
    void route_direct();

private:
    // Where the sub-device chosen behind an I/O system sits, and how it is reached.
    struct sub_device_place {
        int card = 0;
        int channel = 0;
        std::string access;  // "direct" or "77"
    };

    // "capture cut at N MiB" when the limit dropped packets.
    std::optional<std::string> capture_cut_text() const;
    json capture_json() const;
    std::string rts_text() const;
    std::optional<hart::address> find_sub_device(const hart::address& io_system, std::uint16_t devices_detected,
                                                 std::vector<refhost::exchange_record>& log);

    network_options options_;
    std::string peer_;
    std::unique_ptr<hart::hart_ip_link> hart_ip_;    // over HART-IP
    std::unique_ptr<hart::link> carrier_;            // the PDUs recorded over hart_ip_, or the serial link
    hart::serial_link* serial_ = nullptr;            // the serial link under carrier_, over a modem
    std::unique_ptr<hart::command77_link> wrapped_;  // requests through command 77, when set
    std::optional<std::string> rts_notice_;
    bool keys_rts_ = false;
    std::chrono::milliseconds reply_timeout_{};
    std::vector<pdu_record> pdus_;
    std::string found_by_;
    std::optional<hart::address> found_;
    std::string identity_;  // "manufacturer 0x9E, device type 212, device id 100001"
    std::optional<sub_device_place> sub_device_;
    std::optional<std::string> io_system_refusal_;  // the last refusal of command 77 by the I/O system

    std::chrono::steady_clock::duration measured_{};
    std::optional<std::string> failure_;
    bool closed_ = false;
    std::optional<std::string> capture_failure_;
};

}  // namespace host_operations

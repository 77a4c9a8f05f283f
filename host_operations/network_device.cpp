// The HART-IP session of a run and the device found on it.
#include "host_operations/network_device.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <variant>

#include "hart/frame.h"
#include "hart/hart_ip_link.h"
#include "hart/io_system.h"
#include "hart/resend.h"
#include "hart/serial_link.h"
#include "hart/sub_device_link.h"
#include "hart/values.h"
#include "platform/serial_port.h"
#include "platform/socket.h"
#include "host_operations/errors.h"
#include "host_operations/exchange_text.h"
#include "host_operations/literals.h"

namespace host_operations {
namespace {

// Added to each PDU's length in pdu_recorder, so the recorded byte counts are those of whole
// HART-IP messages.
constexpr std::size_t header_bytes = hart::hart_ip::header_bytes;

// Bounds the host name before it is copied into the peer text and the messages.
constexpr std::size_t max_host_length = 253;

struct host_and_port {
    std::string host;
    std::uint16_t port = hart::hart_ip::default_port;
};

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT"; an IPv6 address without brackets has no port.
host_and_port split_host(const std::string& given) {
    host_and_port result;
    std::optional<std::string> port_text;
    // For "[::1]:5095" the closing bracket is at index 4, so the host is the three characters
    // "::1" and the rest is ":5095".
    if (given.starts_with('[')) {
        const std::size_t close = given.find(']');
        if (close == std::string::npos) throw usage_error("--hart-ip " + quoted_input(given) + ": the IPv6 address has no closing ']'");
        result.host = given.substr(1, close - 1);
        const std::string rest = given.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) throw usage_error("--hart-ip " + quoted_input(given) + ": expected HOST[:PORT]");
        if (!rest.empty()) port_text = rest.substr(1);
    } else if (const std::size_t colon = given.find(':'); colon != std::string::npos && given.find(':', colon + 1) == std::string::npos) {
        result.host = given.substr(0, colon);
        port_text = given.substr(colon + 1);
    } else {
        result.host = given;
    }
    if (result.host.empty()) throw usage_error("--hart-ip " + quoted_input(given) + ": no host");
    // Longer is no host name (a DNS name has at most 253 characters) and would only be echoed.
    if (result.host.size() > max_host_length)
        throw usage_error("--hart-ip " + quoted_input(given) + ": a host name has at most " + std::to_string(max_host_length) + " characters");
    // A colon with nothing after it still sets port_text, to an empty string, and is refused below
    // instead of falling back to the default port.
    if (port_text) {
        unsigned port = 0;
        const char* first = port_text->data();
        const char* last = first + port_text->size();
        auto [end, error] = std::from_chars(first, last, port);
        // from_chars takes no sign or leading blank, and comparing `end` with `last` refuses
        // trailing characters: "80x" stops at the x. The range test comes before the narrowing to
        // 16 bits.
        if (first == last || error != std::errc() || end != last || port == 0 || port > 65535)
            throw usage_error("--hart-ip " + quoted_input(given) + ": the port is a number from 1 to 65535");
        result.port = static_cast<std::uint16_t>(port);
    }
    return result;
}

// HART-IP messages carry the frame without its preambles, so the recorded sizes leave them out: a
// 14-byte frame that starts with 5 preambles counts as 9. A frame of nothing but preambles gives
// 0.
std::size_t without_preambles(std::span<const std::uint8_t> frame) {
    std::size_t skip = 0;
    while (skip < frame.size() && frame[skip] == hart::preamble) ++skip;
    return frame.size() - skip;
}

// The mask keeps two hex digits, so the text is four characters and fits the buffer: 5 gives
// "0x05".
std::string hex_byte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

std::string identity_text(unsigned manufacturer, unsigned device_type, unsigned device_id) {
    return "manufacturer " + hex_byte(manufacturer) + ", device type " + std::to_string(device_type) + ", device id " + std::to_string(device_id);
}

// A capture replaces a regular file or makes a new one. Anything else is refused by its status
// alone, without opening it: a FIFO would block the run, a device swallow the capture.
void check_capture_file(const std::string& file) {
    const std::string kinds = "; a capture is written to a regular file or a new one";
    if (file.empty()) throw usage_error("--pcap \"\" names no file" + kinds);
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(file, failure);
    const std::string named = "--pcap " + quoted_input(file);
    if (std::filesystem::is_directory(status)) throw usage_error(named + " is a directory" + kinds);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw usage_error(named + " is not a regular file (a FIFO, device or socket)" + kinds);
    // A missing file (or folder) is a new one; whether it can be made is known when it is made.
    if (failure && status.type() != std::filesystem::file_type::not_found) {
        std::string reason = failure.message();
        // The system's reason follows a colon within the message, so a leading capital is lowered:
        // "Permission denied" becomes "permission denied".
        if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
        throw usage_error(named + ": " + reason + kinds);
    }
}

// Each token-passing PDU of the HART-IP link, recorded as its messages tell it; also those a
// command-77 wrapping sends, since the record is of what went on the wire.
class pdu_recorder final : public hart::link {
public:
    // Holds references only: the link and the list of records belong to network_device and must
    // outlive the recorder.
    pdu_recorder(hart::hart_ip_link& link, std::vector<pdu_record>& records) : link_(link), records_(records) {}

    hart::exchange transfer(std::span<const std::uint8_t> request) override {
        pdu_record record;
        // Read outside the try, so a request that cannot be parsed throws before anything is sent
        // and leaves no record.
        record.command = hart::read(request).content.command;
        record.request_bytes = header_bytes + without_preambles(request);
        // Remembered so that the catch below can tell whether this request got as far as using a
        // new sequence number.
        const std::uint16_t sequence_before = link_.last_pdu_sequence();
        try {
            hart::exchange result = link_.transfer(request);
            record.sequence = link_.last_pdu_sequence();
            // A transfer without a reply is still recorded, with the reply size and response code
            // left empty; report writes these as null.
            if (result.reply) {
                record.reply_bytes = header_bytes + without_preambles(*result.reply);
                const auto read = hart::read_reply(*result.reply);
                // With the communication-error flag set, the first status byte holds error bits
                // and no response code, so none is recorded.
                if (const auto* reply = std::get_if<hart::reply>(&read); reply && !reply->comm_error) record.response_code = reply->first_status;
            }
            records_.push_back(record);
            return result;
        } catch (...) {
            // Listed when it went out (a refusal answers a PDU; a broken connection may not have
            // taken it).
            record.sequence = link_.last_pdu_sequence();
            // If the number was 6 before and is 7 now, the PDU went out and is listed; if it is
            // still 6, it is not. The exception is passed on either way, for
            // network_device::transfer to handle.
            if (record.sequence != sequence_before) records_.push_back(record);
            throw;
        }
    }

private:
    hart::hart_ip_link& link_;
    std::vector<pdu_record>& records_;
};

// Serves as the check of the option as well as its conversion: check_network_options calls it just
// for the throw.
hart::rts_control rts_control_of(const std::string& typed) {
    if (typed == "auto") return hart::rts_control::automatic;
    if (typed == "always") return hart::rts_control::always;
    if (typed == "none") return hart::rts_control::none;
    throw usage_error("--rts-control " + quoted_input(typed) + ": auto, always or none");
}

// A device id as typed: decimal, or hex after 0x; 24 bits.
std::uint32_t device_id_of(const std::string& typed) {
    // The prefix is skipped by hand because from_chars does not accept one: "0x1F" is read as 1F
    // in base 16 and gives 31. A bare "0x" leaves no digits and is refused as empty.
    const bool hex = typed.starts_with("0x") || typed.starts_with("0X");
    const char* first = typed.data() + (hex ? 2 : 0);
    const char* last = typed.data() + typed.size();
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
    // A value too big for 32 bits is refused through `error`, one that only exceeds 24 bits by the
    // comparison: 0x1000000 parses but is refused.
    if (first == last || error != std::errc() || end != last || id > 0xFFFFFF)
        throw usage_error("--device-id " + quoted_input(typed) + ": a device id is a number from 0 to 16777215 (0xFFFFFF)");
    return id;
}

// The shortest identity reply that can be used: the device id ends at byte 11. Callers compare the
// reply's size with this before they use identity_device_id or identity_address.
constexpr std::size_t identity_bytes = 12;
// Index in the identity data of the universal revision, which io_system_capabilities compares with
// 7.
constexpr std::size_t universal_revision_at = 4;

}  // namespace

// The id is in bytes 9 to 11, high byte first: 01 02 03 gives 0x010203, which is 66051. The data
// must have at least 12 bytes; that is not checked here.
std::uint32_t identity_device_id(const hart::reply& identity) {
    const auto& d = identity.data;
    return static_cast<std::uint32_t>(d[9] << 16 | d[10] << 8 | d[11]);
}

// Builds the unique address from bytes 1 and 2 and the device id. The same 12-byte precondition
// holds.
hart::address identity_address(const hart::reply& identity) {
    return hart::address::long_form(identity.data[1], identity.data[2], identity_device_id(identity));
}

// Tests which options go together before it tests most of their values, so a misplaced option is
// reported as misplaced and not as malformed. Nothing is opened or sent; the first conflict found
// throws.
void check_network_options(const network_options& options, bool device_file, bool device_sets) {
    if (options.hart_ip && options.serial) throw usage_error("--hart-ip and --serial are two ways to reach a device: give one");
    const char* reached = options.serial ? "; with --serial the device is the one on the modem's loop"
                                         : "; with --hart-ip the device is the one reached over the network";
    if (options.remote() && device_file) throw usage_error(std::string("--device keeps the simulated device") + reached);
    if (options.remote() && device_sets) throw usage_error(std::string("--device-set changes the simulated device") + reached);
    if (!options.hart_ip && (options.udp || options.pcap)) throw usage_error("--udp and --pcap go with --hart-ip");
    if (!options.remote() && (options.polling_address || options.tag || options.reply_timeout_ms))
        throw usage_error("--polling-address, --tag and --reply-timeout go with --hart-ip or --serial");
    if (!options.hart_ip && (options.device_id || options.sub_device_access != "direct"))
        throw usage_error("--device-id and --sub-device-access go with --hart-ip: they choose a sub-device behind an I/O system");
    if (!options.serial && options.rts_control != "auto") throw usage_error("--rts-control goes with --serial");
    // Called for its refusal only; the constructor converts the text again when it fills the link
    // options.
    rts_control_of(options.rts_control);
    if (options.sub_device_access != "direct" && options.sub_device_access != "77")
        throw usage_error("--sub-device-access " + quoted_input(options.sub_device_access) + ": direct or 77");
    // Wrapping in command 77 needs a card and a channel, which are known only once find_sub_device
    // has matched a device id or a tag.
    if (options.sub_device_access == "77" && !options.device_id && !options.tag)
        throw usage_error("--sub-device-access 77 needs the sub-device: --device-id ID or --tag TAG");
    if (options.polling_address && options.tag) throw usage_error("--polling-address and --tag are two ways to find the device: give one");
    if (options.device_id && options.tag) throw usage_error("--device-id and --tag are two ways to choose the sub-device: give one");
    if (options.device_id && options.polling_address)
        throw usage_error("--device-id chooses a sub-device behind the I/O system at polling address 0: --polling-address does not go with it");
    // Parsed here to refuse a malformed id before any connection is made; the search parses it
    // again.
    if (options.device_id) device_id_of(*options.device_id);
    if (options.pcap) check_capture_file(*options.pcap);
}

// Opens the serial port or the HART-IP session and sets carrier_, through which requests then go;
// the device itself is looked for later, by find_device. Link errors leave as host_failure, bad
// options as usage_error.
network_device::network_device(const network_options& options) : options_(options) {
    // The two false arguments skip the tests about the simulated device, whose options are not
    // known here.
    check_network_options(options, false, false);
    if (options.serial) {
        // On a serial loop the tag is asked for with command 11, which holds 8 characters.
        if (options.tag && options.tag->size() > 8) throw usage_error("--tag " + quoted_input(*options.tag) + ": a tag has at most 8 characters");
        peer_ = "serial port " + *options.serial;
        hart::serial_link_options link_options;
        link_options.port = *options.serial;
        link_options.rts = rts_control_of(options.rts_control);
        if (options.reply_timeout_ms) link_options.reply_timeout = std::chrono::milliseconds(*options.reply_timeout_ms);
        try {
            auto link = std::make_unique<hart::serial_link>(link_options);
            // A plain pointer to the link, which carrier_ comes to own below. Moving the
            // unique_ptr does not move the link, so the pointer holds until close resets both.
            serial_ = link.get();
            // Copied out of the link because print and report may run after close has destroyed
            // it.
            rts_notice_ = link->rts_notice();
            keys_rts_ = link->keys_rts();
            reply_timeout_ = link_options.reply_timeout;
            carrier_ = std::move(link);
        } catch (const platform::serial_error& failure) {
            throw host_failure(E_FAIL, peer_ + ": " + failure.what());
        }
        return;
    }
    const host_and_port where = split_host(options.hart_ip.value_or("127.0.0.1"));
    // A sub-device behind an I/O system may have a HART 7 long tag of 32 characters.
    const std::size_t longest_tag = options.device_id || !options.tag ? 8 : 32;
    if (options.tag && options.tag->size() > longest_tag)
        throw usage_error("--tag " + quoted_input(*options.tag) + ": a tag has at most 32 characters (8 for a HART 5 device)");
    // An IPv6 host gets its brackets back, so that the port can be told from the address:
    // "[::1]:5095 over TCP".
    peer_ = (where.host.find(':') != std::string::npos ? "[" + where.host + "]" : where.host) + ":" + std::to_string(where.port) +
            (options.udp ? " over UDP" : " over TCP");
    hart::hart_ip_link_options link_options;
    link_options.host = where.host;
    link_options.port = where.port;
    link_options.udp = options.udp;
    link_options.reply_timeout = std::chrono::milliseconds(options.reply_timeout_ms.value_or(2000));
    link_options.capture_file = options.pcap.value_or("");
    // Mebibytes to bytes, widened to 64 bits before the shift so that large limits do not
    // overflow: 10 becomes 10485760.
    link_options.capture_limit_bytes = static_cast<std::uint64_t>(options.pcap_limit_mib.value_or(default_pcap_limit_mib)) << 20;
    reply_timeout_ = link_options.reply_timeout;
    try {
        hart_ip_ = std::make_unique<hart::hart_ip_link>(link_options);
    } catch (const hart::hart_ip_error& failure) {
        throw host_failure(E_FAIL, "HART-IP " + peer_ + ": " + failure.what());
    } catch (const platform::socket_error& failure) {
        throw host_failure(E_FAIL, "HART-IP " + peer_ + ": " + failure.what());
    } catch (const std::exception& failure) {
        // The capture file that could not be made: nothing was sent.
        throw host_failure(E_FAIL, failure.what());
    }
    // The recorder sits directly on the link and below any command-77 wrapping. What it sees is
    // therefore what is sent, including the wrapping command itself.
    carrier_ = std::make_unique<pdu_recorder>(*hart_ip_, pdus_);
}

network_device::~network_device() = default;

// May be called more than once; later calls do nothing. It does not throw for a link that fails to
// close: the error is kept for failure_text, report and print.
void network_device::close() {
    if (closed_) return;
    closed_ = true;
    if (!hart_ip_) {
        // The port is released now, for the next run; later transfers fail as on a broken link.
        wrapped_.reset();
        carrier_.reset();
        serial_ = nullptr;
        return;
    }
    try {
        // The HART-IP link is closed but not destroyed: report, print and capture_cut_text still
        // read its timer, keep-alive count and capture state.
        hart_ip_->close();
    } catch (const std::exception& failure) {
        capture_failure_ = failure.what();
    }
}

// Never lets a link error out as an exception. The first failure is kept in failure_, and from
// then on each request is answered with an empty exchange without touching the link, so callers
// see a missing reply and look at failure_ for the reason.
hart::exchange network_device::transfer(std::span<const std::uint8_t> request) {
    hart::exchange result;
    // On a serial run close has released the carrier; a request after that fails with this text
    // instead of using a null pointer.
    if (!failure_ && !carrier_) failure_ = "the connection was closed";
    if (!failure_) {
        const auto sent = std::chrono::steady_clock::now();
        try {
            // The wrapping is used when route_through_77 has set one; it passes its own request on
            // to the same carrier.
            result = wrapped_ ? wrapped_->transfer(request) : carrier_->transfer(request);
            measured_ += std::chrono::steady_clock::now() - sent;
            // The last refusal seen is kept, and later transfers without one do not clear it, so
            // the report can still show it.
            if (wrapped_ && wrapped_->last_refusal()) io_system_refusal_ = *wrapped_->last_refusal();
            return result;
        } catch (const std::exception& failure) {
            // Time spent on a failed transfer counts as measured too, such as the wait before a
            // connection broke.
            measured_ += std::chrono::steady_clock::now() - sent;
            failure_ = failure.what();
        }
    }
    result = {};
    // Nothing was answered, so the nominal wire time is that of the request alone.
    result.wire_time = hart::exchange_time(request.size(), std::nullopt);
    return result;
}

std::string network_device::measured_text() const {
    return "measured: " + wire_time_text(measured_time_ms()) + (over_serial() ? " through the modem" : " over HART-IP");
}

// Sends one command and gives back the reply only when its response code is success. Otherwise the
// result is empty and `why` holds the reason; on success `why` is left as it was.
std::optional<hart::reply> network_device::ask(const hart::address& to, std::uint8_t command, std::span<const std::uint8_t> data,
                                               std::vector<refhost::exchange_record>& log, std::string& why, bool resend_when_lost) {
    const hart::bytes request = hart::encode_request(to, command, data, hart::master_request_preambles);
    // Sent through this object's own transfer, so failures and measured time are kept there. The
    // callback logs each attempt, lost ones included, and answers false once the connection has
    // failed, since a further attempt could not reach the device.
    const hart::sent_request sent = hart::send_request(*this, request, to, command, resend_when_lost, [&](int attempt, const hart::exchange& exchanged) {
        log.push_back({"", command, attempt, request, exchanged.reply, exchanged.wire_time});
        return !failure_;
    });
    // Tested first: a broken connection also leaves no reply taken, and would otherwise be
    // reported as "no reply".
    if (failure_) {
        why = *failure_;
        return std::nullopt;
    }
    if (!sent.taken) {
        why = sent.refused.empty() ? "no reply" : sent.refused;
        return std::nullopt;
    }
    if (sent.taken->first_status == hart::response::busy) {
        why = "busy";
        return std::nullopt;
    }
    // Anything but plain success is refused here, so callers can decode the data without looking
    // at the status again.
    if (sent.taken->first_status != hart::response::success) {
        why = "response " + std::to_string(sent.taken->first_status);
        return std::nullopt;
    }
    return sent.taken;
}

// Empty means that the peer is to be treated as an ordinary device: its universal revision is
// below 7, or it did not answer the capabilities command with success.
std::optional<hart::io_system::capabilities> network_device::io_system_capabilities(const hart::reply& identity,
                                                                                   std::vector<refhost::exchange_record>& log) {
    if (identity.data.size() < identity_bytes || identity.data[universal_revision_at] < 7) return std::nullopt;
    // Receives the reason for a refusal and is dropped: not answering this command is an expected
    // outcome and not a failure to report.
    std::string not_io_system;
    const std::optional<hart::reply> answered = ask(identity_address(identity), hart::io_system::read_capabilities, {}, log, not_io_system);
    return answered ? hart::io_system::decode_capabilities(answered->data) : std::nullopt;
}

// Expects an open carrier, to which the wrapping keeps a reference. From here on transfer wraps
// each request for this card and channel until route_direct or close drops the wrapping.
void network_device::route_through_77(const hart::address& io_system, int card, int channel) {
    wrapped_ = std::make_unique<hart::command77_link>(*carrier_, io_system, static_cast<std::uint8_t>(card), static_cast<std::uint8_t>(channel));
}

// Requests go to the carrier unwrapped again, as is needed to address the I/O system itself.
void network_device::route_direct() { wrapped_.reset(); }

// Searches in two stages. Over HART-IP with a device id or a tag, the peer is first asked whether
// it is an I/O system, and if so its sub-devices are searched. Otherwise, or when a tag was given
// and the peer is no I/O system, the device is asked for directly with command 11 or command 0. On
// success found_ and identity_ are set; when nothing is found, failure_ says how the search was
// made and why it ended.
std::optional<hart::address> network_device::find_device(std::vector<refhost::exchange_record>& log) {
    std::string why;
    const bool choose_sub_device = options_.hart_ip && (options_.device_id || options_.tag);
    if (choose_sub_device) {
        found_by_ = options_.device_id ? "command 84 of the I/O system, device id " + *options_.device_id
                                       : "command 84 of the I/O system, tag \"" + *options_.tag + "\"";
        // The peer at polling address 0, asked once: an I/O system answers there. A device of its
        // own elsewhere is then found by its tag as on a loop.
        const hart::address polled = hart::address::short_form(0);
        const std::optional<hart::reply> peer = ask(polled, 0, {}, log, why, false);
        // A broken connection ends the search at once; the text is rebuilt so that it names the
        // search as well as the cause.
        if (failure_) {
            failure_ = "no device found by " + found_by_ + ": " + *failure_;
            return std::nullopt;
        }
        if (peer && peer->data.size() >= identity_bytes) {
            const hart::address peer_address = identity_address(*peer);
            // An I/O system settles the matter: the result of the sub-device search is final, and
            // command 11 is not tried after it.
            if (const auto capabilities = io_system_capabilities(*peer, log)) return find_sub_device(peer_address, capabilities->devices_detected, log);
            if (options_.device_id) {
                // No I/O system: the peer itself is the device, when its id is the one asked for.
                const auto& d = peer->data;
                const std::uint32_t id = identity_device_id(*peer);
                // Compared as numbers, so "0x1F" and "31" name the same device.
                if (id == device_id_of(*options_.device_id)) {
                    found_ = peer_address;
                    identity_ = identity_text(d[1], d[2], id);
                    return found_;
                }
                failure_ = "no device found by " + found_by_ + ": the peer is no I/O system (it does not answer command 74) and is device id " +
                           std::to_string(id);
                return std::nullopt;
            }
        } else if (options_.device_id) {
            failure_ = "no device found by " + found_by_ + ": command 0 at polling address 0: " + why;
            return std::nullopt;
        }
    }
    hart::address to;
    std::uint8_t command = 0;
    hart::bytes data;
    // Reached only over HART-IP, since the constructor limits a serial tag to 8 characters. Such a
    // long tag can belong only to a sub-device, and the peer turned out not to be an I/O system.
    if (options_.tag && options_.tag->size() > 8) {
        failure_ = "no device found by the tag \"" + *options_.tag + "\": the peer is no I/O system, and a device's own tag has at most 8 characters";
        return std::nullopt;
    }
    if (options_.tag) {
        to = hart::address::long_form(0, 0, 0);  // broadcast: the device with the tag answers
        command = 11;
        // Packed ASCII takes 6 bits a character, so the 8 characters become 6 data bytes.
        data = hart::pack_ascii(*options_.tag, 8);
        found_by_ = "command 11 with tag \"" + *options_.tag + "\"";
    } else {
        const int polling = options_.polling_address.value_or(0);
        to = hart::address::short_form(static_cast<std::uint8_t>(polling));
        found_by_ = "command 0 at polling address " + std::to_string(polling);
    }
    const std::optional<hart::reply> reply = ask(to, command, data, log, why);
    // The reply must be long enough for the address and the id to be read from it; a shorter one
    // is reported further down with its byte count.
    if (reply && reply->data.size() >= identity_bytes) {
        const auto& d = reply->data;
        const hart::address address = identity_address(*reply);
        // An I/O system's own commands are not the transmitter's.
        if (const auto capabilities = options_.hart_ip ? io_system_capabilities(*reply, log) : std::nullopt) {
            // The count includes the I/O system itself, so 5 detected devices are 4 sub-devices. A
            // count of 0 is kept at 0 instead of going negative.
            failure_ = "the peer is an I/O system with " + std::to_string(capabilities->devices_detected > 0 ? capabilities->devices_detected - 1 : 0) +
                       " sub-devices: choose one with --device-id ID or --tag TAG (qrv410 scan --hart-ip " + *options_.hart_ip + " lists them)";
            return std::nullopt;
        }
        found_ = address;
        identity_ = identity_text(d[1], d[2], identity_device_id(*reply));
        return *found_;
    }
    // A reply got this far with a success code but too few bytes, so `why` was not set by ask and
    // is filled in here.
    if (reply) why = "response " + std::to_string(reply->first_status) + " with " + std::to_string(reply->data.size()) + " data bytes";
    failure_ = "no device found by " + found_by_ + ": " + (failure_ ? *failure_ : why);
    return std::nullopt;
}

// Reads the summaries one by one and stops at the first match. The requests are addressed to the
// I/O system, so the routing through command 77 is set only after the match.
std::optional<hart::address> network_device::find_sub_device(const hart::address& io_system, std::uint16_t devices_detected,
                                                             std::vector<refhost::exchange_record>& log) {
    // By device id when one is given, else by tag.
    const bool by_id = options_.device_id.has_value();
    const std::uint32_t wanted_id = by_id ? device_id_of(*options_.device_id) : 0;
    // Index 0 is the I/O system itself.
    for (std::uint16_t index = 1; index < devices_detected; ++index) {
        std::string why;
        const hart::bytes request = hart::io_system::encode_summary_request(index);
        const std::optional<hart::reply> reply = ask(io_system, hart::io_system::read_sub_device_summary, request, log, why);
        const auto summary = reply ? hart::io_system::decode_summary(reply->data) : std::nullopt;
        // One summary that is missing or cannot be read ends the search. Skipping it could lead to
        // the claim that no sub-device matches when the unread one does.
        if (!summary) {
            failure_ = "no device found by " + found_by_ + ": command 84 for sub-device " + std::to_string(index) + ": " +
                       (reply ? std::string("a summary that cannot be read") : why);
            return std::nullopt;
        }
        // A tag must equal the long tag exactly, case and length included.
        if (by_id ? summary->device_id != wanted_id : summary->long_tag != *options_.tag) continue;
        // Only the low byte is shown as the device type: 0x2606 gives 6. The address on the next
        // line is made from the full expanded type.
        const auto device_type = static_cast<std::uint8_t>(summary->expanded_device_type & 0xFF);
        found_ = hart::io_system::long_address_of(summary->expanded_device_type, summary->device_id);
        identity_ = identity_text(summary->manufacturer, device_type, summary->device_id) + ", card " + std::to_string(summary->card) + ", channel " +
                    std::to_string(summary->channel);
        sub_device_ = sub_device_place{summary->card, summary->channel, options_.sub_device_access};
        // With "direct" access no wrapping is set, and requests go to the sub-device's own long
        // address.
        if (options_.sub_device_access == "77") route_through_77(io_system, summary->card, summary->channel);
        return found_;
    }
    failure_ = "no device found by " + found_by_ + ": none of the I/O system's " + std::to_string(devices_detected > 0 ? devices_detected - 1 : 0) +
               " sub-devices has it";
    return std::nullopt;
}

// Joins the connection's failure and the capture's, either of which may occur alone. Only the
// connection's part is led by the peer's name; with both, a semicolon separates them.
std::optional<std::string> network_device::failure_text() const {
    if (!failure_ && !capture_failure_) return std::nullopt;
    std::string text = failure_ ? (options_.serial ? peer_ : "HART-IP " + peer_) + ": " + *failure_ : std::string();
    if (capture_failure_) text += (text.empty() ? "" : "; ") + *capture_failure_;
    return text;
}

// Empty until find_sub_device has matched, so a device reached directly gets no place text.
std::optional<std::string> network_device::place_text() const {
    if (!sub_device_) return std::nullopt;
    return "the sub-device on card " + std::to_string(sub_device_->card) + ", channel " + std::to_string(sub_device_->channel) +
           " of the I/O system at " + peer_;
}

std::optional<std::string> network_device::capture_cut_text() const {
    // On a serial run there is no HART-IP link and so no capture to ask about.
    if (!hart_ip_ || !hart_ip_->capture_cut()) return std::nullopt;
    return "capture cut at " + std::to_string(options_.pcap_limit_mib.value_or(default_pcap_limit_mib)) + " MiB";
}

// The notice is tested first: a port without modem lines is described as such whatever
// --rts-control asked for.
std::string network_device::rts_text() const {
    if (rts_notice_) return "not keyed (no modem lines)";
    return keys_rts_ ? "keyed for each request" : "not keyed (--rts-control none)";
}

// Can be called after close, since it reads only kept values and the HART-IP link that close
// leaves in place.
json network_device::report() const {
    // The serial form must return before the lines below, which use hart_ip_ without a test; it is
    // null on a serial run.
    if (options_.serial)
        return json{{"port", *options_.serial},
                    {"rts", rts_text()},
                    {"reply_timeout_ms", reply_timeout_.count()},
                    {"found_by", found_by_},
                    {"device", found_ ? json(identity_) : json(nullptr)},
                    {"failure", failure_ ? json(*failure_) : json(nullptr)}};
    json pdus = json::array();
    for (const pdu_record& pdu : pdus_)
        pdus.push_back(json{{"sequence_number", pdu.sequence},
                            {"command", pdu.command},
                            {"request_byte_count", pdu.request_bytes},
                            {"response_byte_count", pdu.reply_bytes ? json(*pdu.reply_bytes) : json(nullptr)},
                            {"response_code", pdu.response_code ? json(*pdu.response_code) : json(nullptr)}});
    json document{{"peer", peer_},
                  {"transport", options_.udp ? "UDP" : "TCP"},
                  {"inactivity_timer_ms", hart_ip_->inactivity_timer().count()},
                  {"found_by", found_by_},
                  {"device", found_ ? json(identity_) : json(nullptr)}};
    // Present only for a sub-device behind an I/O system; a reader must not expect the key in
    // other reports.
    if (sub_device_)
        document["sub_device"] = json{{"card", sub_device_->card},
                                      {"channel", sub_device_->channel},
                                      {"access", sub_device_->access == "77" ? "command 77" : "unique address"},
                                      {"io_system_refusal", io_system_refusal_ ? json(*io_system_refusal_) : json(nullptr)}};
    document["pdus"] = std::move(pdus);
    document["keep_alives"] = hart_ip_->keep_alives_sent();
    document["capture"] = capture_json();
    document["failure"] = failure_ ? json(*failure_) : json(nullptr);
    return document;
}

// Null without --pcap, so "no capture" differs from a capture without trouble, which is an object
// whose "cut" and "failure" are null.
json network_device::capture_json() const {
    if (!options_.pcap) return nullptr;
    const std::optional<std::string> cut = capture_cut_text();
    return json{{"file", *options_.pcap},
                {"limit_mib", options_.pcap_limit_mib.value_or(default_pcap_limit_mib)},
                {"cut", cut ? json(*cut) : json(nullptr)},
                {"failure", capture_failure_ ? json(*capture_failure_) : json(nullptr)}};
}

// The same facts as report, as lines for a reader. Optional lines appear only when there is
// something to say.
void network_device::print(std::ostream& out) const {
    if (options_.serial) {
        out << "Serial port: " << *options_.serial << ", RTS " << rts_text() << ", reply timeout " << reply_timeout_.count() << " ms\n";
        if (rts_notice_) out << "Note: " << *rts_notice_ << '\n';
        if (found_) out << "Device found by " << found_by_ << ": " << identity_ << '\n';
        if (failure_) out << "Serial failure: " << *failure_ << '\n';
        // Ends the serial form here, before hart_ip_ is used.
        return;
    }
    out << "HART-IP: " << peer_ << ", session timer " << hart_ip_->inactivity_timer().count() << " ms, " << pdus_.size() << " token-passing PDUs, "
        << hart_ip_->keep_alives_sent() << " keep-alives\n";
    if (found_) out << "Device found by " << found_by_ << ": " << identity_ << '\n';
    if (sub_device_)
        out << "Sub-device: card " << sub_device_->card << ", channel " << sub_device_->channel << " of the I/O system, reached "
            << (sub_device_->access == "77" ? "by command 77" : "by its unique address") << '\n';
    if (io_system_refusal_) out << "I/O system refusal: " << *io_system_refusal_ << '\n';
    if (failure_) out << "HART-IP failure: " << *failure_ << '\n';
    if (options_.pcap) {
        const std::optional<std::string> cut = capture_cut_text();
        out << "Capture: " << *options_.pcap << (cut ? ", " + *cut + " (the packets after it were dropped)" : std::string()) << '\n';
    }
    // Printed apart from the connection's failure, because a capture can fail in a run whose
    // exchanges all succeeded.
    if (capture_failure_) out << "Capture failure: " << *capture_failure_ << '\n';
}

}  // namespace host_operations

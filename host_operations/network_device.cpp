// The HART-IP session of a run and the device found on it.
#include "host_operations/network_device.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <variant>

#include "hart/frame.h"
#include "hart/hart_ip_link.h"
#include "hart/resend.h"
#include "hart/values.h"
#include "platform/socket.h"
#include "host_operations/errors.h"
#include "host_operations/literals.h"

namespace host_operations {
namespace {

constexpr std::size_t header_bytes = hart::hart_ip::header_bytes;

constexpr std::size_t max_host_length = 253;

struct host_and_port {
    std::string host;
    std::uint16_t port = hart::hart_ip::default_port;
};

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT"; an IPv6 address without brackets has no port.
host_and_port split_host(const std::string& given) {
    host_and_port result;
    std::optional<std::string> port_text;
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
    if (port_text) {
        unsigned port = 0;
        const char* first = port_text->data();
        const char* last = first + port_text->size();
        auto [end, error] = std::from_chars(first, last, port);
        if (first == last || error != std::errc() || end != last || port == 0 || port > 65535)
            throw usage_error("--hart-ip " + quoted_input(given) + ": the port is a number from 1 to 65535");
        result.port = static_cast<std::uint16_t>(port);
    }
    return result;
}

std::size_t without_preambles(std::span<const std::uint8_t> frame) {
    std::size_t skip = 0;
    while (skip < frame.size() && frame[skip] == hart::preamble) ++skip;
    return frame.size() - skip;
}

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
        if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
        throw usage_error(named + ": " + reason + kinds);
    }
}

}  // namespace

void check_network_options(const network_options& options, bool device_file, bool device_sets) {
    const char* reached = "; with --hart-ip the device is the one reached over the network";
    if (options.hart_ip && device_file) throw usage_error(std::string("--device keeps the simulated device") + reached);
    if (options.hart_ip && device_sets) throw usage_error(std::string("--device-set changes the simulated device") + reached);
    if (!options.hart_ip && (options.udp || options.pcap || options.polling_address || options.tag))
        throw usage_error("--udp, --pcap, --polling-address and --tag go with --hart-ip");
    if (options.pcap) check_capture_file(*options.pcap);
}

network_device::network_device(const network_options& options) : options_(options) {
    const host_and_port where = split_host(options.hart_ip.value_or("127.0.0.1"));
    if (options.polling_address && options.tag) throw usage_error("--polling-address and --tag are two ways to find the device: give one");
    if (options.tag && options.tag->size() > 8) throw usage_error("--tag " + quoted_input(*options.tag) + ": a tag has at most 8 characters");
    peer_ = (where.host.find(':') != std::string::npos ? "[" + where.host + "]" : where.host) + ":" + std::to_string(where.port) +
            (options.udp ? " over UDP" : " over TCP");
    hart::hart_ip_link_options link_options;
    link_options.host = where.host;
    link_options.port = where.port;
    link_options.udp = options.udp;
    link_options.reply_timeout = std::chrono::milliseconds(options.reply_timeout_ms);
    link_options.capture_file = options.pcap.value_or("");
    link_options.capture_limit_bytes = static_cast<std::uint64_t>(options.pcap_limit_mib.value_or(default_pcap_limit_mib)) << 20;
    try {
        link_ = std::make_unique<hart::hart_ip_link>(link_options);
    } catch (const hart::hart_ip_error& failure) {
        throw host_failure(E_FAIL, "HART-IP " + peer_ + ": " + failure.what());
    } catch (const platform::socket_error& failure) {
        throw host_failure(E_FAIL, "HART-IP " + peer_ + ": " + failure.what());
    } catch (const std::exception& failure) {
        // The capture file that could not be made: nothing was sent.
        throw host_failure(E_FAIL, failure.what());
    }
}

network_device::~network_device() = default;

void network_device::close() {
    if (closed_) return;
    closed_ = true;
    try {
        link_->close();
    } catch (const std::exception& failure) {
        capture_failure_ = failure.what();
    }
}

hart::exchange network_device::transfer(std::span<const std::uint8_t> request) {
    hart::exchange result;
    pdu_record record;
    const hart::read_frame sent = hart::read(request);
    record.command = sent.content.command;
    record.request_bytes = header_bytes + without_preambles(request);
    if (!failure_) {
        const std::uint16_t sequence_before = link_->last_pdu_sequence();
        try {
            result = link_->transfer(request);
            record.sequence = link_->last_pdu_sequence();
            if (result.reply) {
                record.reply_bytes = header_bytes + without_preambles(*result.reply);
                const auto read = hart::read_reply(*result.reply);
                if (const auto* reply = std::get_if<hart::reply>(&read); reply && !reply->comm_error) record.response_code = reply->first_status;
            }
            pdus_.push_back(record);
            return result;
        } catch (const std::exception& failure) {
            failure_ = failure.what();
            // Listed when it went out (a refusal answers a PDU; a broken connection may not have
            // taken it).
            record.sequence = link_->last_pdu_sequence();
            if (record.sequence != sequence_before) pdus_.push_back(record);
        }
    }
    result.wire_time = hart::exchange_time(request.size(), std::nullopt);
    return result;
}

std::optional<hart::address> network_device::find_device(std::vector<refhost::exchange_record>& log) {
    hart::address to;
    std::uint8_t command = 0;
    hart::bytes data;
    if (options_.tag) {
        to = hart::address::long_form(0, 0, 0);  // broadcast: the device with the tag answers
        command = 11;
        data = hart::pack_ascii(*options_.tag, 8);
        found_by_ = "command 11 with tag \"" + *options_.tag + "\"";
    } else {
        const int polling = options_.polling_address.value_or(0);
        to = hart::address::short_form(static_cast<std::uint8_t>(polling));
        found_by_ = "command 0 at polling address " + std::to_string(polling);
    }
    const hart::bytes request = hart::encode_request(to, command, data, hart::master_request_preambles);
    const hart::sent_request sent = hart::send_request(*this, request, to, command, true, [&](int attempt, const hart::exchange& exchanged) {
        log.push_back({"", command, attempt, request, exchanged.reply, exchanged.wire_time});
        return !failure_;
    });
    std::string why = sent.refused.empty() ? "no reply" : sent.refused;
    if (const hart::reply* reply = sent.taken ? &*sent.taken : nullptr) {
        if (reply->first_status == hart::response::busy) {
            why = "busy";
        } else if (reply->first_status != 0 || reply->data.size() < 12) {
            // Command 0 and 11 replies: 254, manufacturer, device type, ..., device id in bytes 9 to 11.
            why = "response " + std::to_string(reply->first_status) + " with " + std::to_string(reply->data.size()) + " data bytes";
        } else {
            const auto& d = reply->data;
            const auto device_id = static_cast<std::uint32_t>(d[9] << 16 | d[10] << 8 | d[11]);
            found_ = hart::address::long_form(d[1], d[2], device_id);
            identity_ = identity_text(d[1], d[2], device_id);
            return *found_;
        }
    }
    failure_ = "no device found by " + found_by_ + ": " + (failure_ ? *failure_ : why);
    return std::nullopt;
}

std::optional<std::string> network_device::failure_text() const {
    if (!failure_ && !capture_failure_) return std::nullopt;
    std::string text = failure_ ? "HART-IP " + peer_ + ": " + *failure_ : std::string();
    if (capture_failure_) text += (text.empty() ? "" : "; ") + *capture_failure_;
    return text;
}

std::optional<std::string> network_device::capture_cut_text() const {
    if (!link_->capture_cut()) return std::nullopt;
    return "capture cut at " + std::to_string(options_.pcap_limit_mib.value_or(default_pcap_limit_mib)) + " MiB";
}

json network_device::report() const {
    json pdus = json::array();
    for (const pdu_record& pdu : pdus_)
        pdus.push_back(json{{"sequence_number", pdu.sequence},
                            {"command", pdu.command},
                            {"request_byte_count", pdu.request_bytes},
                            {"response_byte_count", pdu.reply_bytes ? json(*pdu.reply_bytes) : json(nullptr)},
                            {"response_code", pdu.response_code ? json(*pdu.response_code) : json(nullptr)}});
    return json{{"peer", peer_},
                {"transport", options_.udp ? "UDP" : "TCP"},
                {"inactivity_timer_ms", link_->inactivity_timer().count()},
                {"found_by", found_by_},
                {"device", found_ ? json(identity_) : json(nullptr)},
                {"pdus", std::move(pdus)},
                {"keep_alives", link_->keep_alives_sent()},
                {"capture", capture_json()},
                {"failure", failure_ ? json(*failure_) : json(nullptr)}};
}

json network_device::capture_json() const {
    if (!options_.pcap) return nullptr;
    const std::optional<std::string> cut = capture_cut_text();
    return json{{"file", *options_.pcap},
                {"limit_mib", options_.pcap_limit_mib.value_or(default_pcap_limit_mib)},
                {"cut", cut ? json(*cut) : json(nullptr)},
                {"failure", capture_failure_ ? json(*capture_failure_) : json(nullptr)}};
}

void network_device::print(std::ostream& out) const {
    out << "HART-IP: " << peer_ << ", session timer " << link_->inactivity_timer().count() << " ms, " << pdus_.size() << " token-passing PDUs, "
        << link_->keep_alives_sent() << " keep-alives\n";
    if (found_) out << "Device found by " << found_by_ << ": " << identity_ << '\n';
    if (failure_) out << "HART-IP failure: " << *failure_ << '\n';
    if (options_.pcap) {
        const std::optional<std::string> cut = capture_cut_text();
        out << "Capture: " << *options_.pcap << (cut ? ", " + *cut + " (the packets after it were dropped)" : std::string()) << '\n';
    }
    if (capture_failure_) out << "Capture failure: " << *capture_failure_ << '\n';
}

}  // namespace host_operations

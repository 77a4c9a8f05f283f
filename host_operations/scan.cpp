// Scanning a connection for its devices.
#include "host_operations/scan.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "device/codes.h"
#include "hart/frame.h"
#include "hart/io_system.h"
#include "hart/values.h"
#include "host_operations/literals.h"
#include "host_operations/text_table.h"

namespace host_operations {
namespace {

// The least data a command 0 reply must carry before identity_of() may read it; both scans test
// this first.
constexpr std::size_t identity_reply_bytes = 12;

// Takes spaces and null characters off the end only; those inside the text stay, and a text of
// nothing else becomes empty.
std::string without_padding(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// The identity in a command 0 reply (HART 5 or 7 layout alike in the bytes read here).
scanned_device identity_of(const hart::reply& reply) {
    // Reads by index without checking the length, so the caller must have tested the reply against
    // identity_reply_bytes.
    const auto& d = reply.data;
    scanned_device found;
    found.manufacturer = d[1];
    found.device_type = d[2];
    found.universal_revision = d[4];
    found.device_id = identity_device_id(reply);
    // HART 7: bytes 1 and 2 are the expanded device type; the manufacturer follows later.
    if (found.universal_revision >= 7 && d.size() >= 19) {
        found.expanded_device_type = static_cast<unsigned>(d[1] << 8 | d[2]);
        found.manufacturer = static_cast<unsigned>(d[17] << 8 | d[18]);
    } else {
        // Builds the same kind of 16-bit number from the older layout, manufacturer in the high
        // byte: 0x12 and 0x34 give 0x1234. This lets unique_address() treat both layouts alike.
        found.expanded_device_type = found.manufacturer << 8 | found.device_type;
    }
    // Tested only now, because the branch above may have replaced the manufacturer.
    found.qrv410 = ::device::is_qrv410(found.manufacturer, found.device_type);
    return found;
}

hart::address unique_address(const scanned_device& found) { return hart::io_system::long_address_of(found.expanded_device_type, found.device_id); }

// A QRV 410's tag and status, by command 13 (tag, descriptor, date).
void ask_tag(network_device& connection, scanned_device& found, std::vector<refhost::exchange_record>& log) {
    std::string why;
    // The tag is the first six data bytes, packed ASCII that unpacks to eight characters. A
    // missing or short reply is noted in the device's own `problem`, so the device is still listed
    // and the scan itself is not marked as failed.
    if (const std::optional<hart::reply> reply = connection.ask(unique_address(found), 13, {}, log, why); reply && reply->data.size() >= 6) {
        found.tag = without_padding(hart::unpack_ascii(std::span(reply->data).first(6)));
        found.device_status = reply->device_status;
    } else {
        found.problem = "command 13: " + (reply ? std::string("a reply too short for a tag") : why);
    }
}

std::string place_of(const scanned_device& found) {
    // `channel` is read without a test because scan_io_system() sets it together with `card`.
    if (found.card) return "card " + std::to_string(*found.card) + ", channel " + std::to_string(*found.channel);
    if (found.polling_address) return "polling address " + std::to_string(*found.polling_address);
    return "";
}

// Every key is present for every device, with null where the value is not known, so a reader need
// not test for missing keys.
json scanned_json(const scanned_device& found) {
    const auto optional_number = [](const std::optional<int>& value) { return value ? json(*value) : json(nullptr); };
    return json{{"index", optional_number(found.index)},
                {"card", optional_number(found.card)},
                {"channel", optional_number(found.channel)},
                {"polling_address", optional_number(found.polling_address)},
                {"manufacturer", found.manufacturer},
                {"device_type", found.device_type},
                {"expanded_device_type", found.expanded_device_type},
                {"device_id", found.device_id},
                {"universal_revision", found.universal_revision},
                {"long_tag", found.long_tag ? json(*found.long_tag) : json(nullptr)},
                {"qrv410", found.qrv410},
                {"tag", found.tag ? json(*found.tag) : json(nullptr)},
                {"device_status", found.device_status ? json(*found.device_status) : json(nullptr)},
                {"device_status_names", found.device_status ? json(hart::device_status_names(*found.device_status)) : json(nullptr)},
                {"problem", found.problem ? json(*found.problem) : json(nullptr)}};
}

void scan_io_system(network_device& connection, const hart::address& io_system, unsigned devices_detected, bool through_77, scan_report& report,
                    const operation_control& control) {
    // Starts at 1 because the count includes the I/O system itself. With 4 devices detected,
    // sub-devices 1, 2 and 3 are asked; a count of 0 or 1 asks none.
    for (unsigned index = 1; index < devices_detected; ++index) {
        // Checked before each sub-device, so the exchange under way finishes and the devices found
        // so far stay in the report.
        if (control.stopping()) {
            report.stopped = true;
            return;
        }
        control.tell({"scanning", index, devices_detected - 1, "command 84, sub-device " + std::to_string(index)});
        std::string why;
        const hart::bytes request = hart::io_system::encode_summary_request(static_cast<std::uint16_t>(index));
        const std::optional<hart::reply> reply = connection.ask(io_system, hart::io_system::read_sub_device_summary, request, report.exchanges, why);
        const auto summary = reply ? hart::io_system::decode_summary(reply->data) : std::nullopt;
        // A missing and an unreadable summary both end the scan here, each with its own reason;
        // the sub-devices after it are not asked.
        if (!summary) {
            report.failure = "command 84 for sub-device " + std::to_string(index) + ": " + (reply ? std::string("a summary that cannot be read") : why);
            return;
        }
        scanned_device found;
        // Taken from the reply and not from the loop counter, so the report shows what the I/O
        // system answered.
        found.index = summary->index;
        found.card = summary->card;
        found.channel = summary->channel;
        found.manufacturer = summary->manufacturer;
        found.expanded_device_type = summary->expanded_device_type;
        // The low byte of the expanded type, so 0x1234 gives 0x34, the form is_qrv410() is given
        // for either kind of scan.
        found.device_type = summary->expanded_device_type & 0xFF;
        found.device_id = summary->device_id;
        found.universal_revision = summary->universal_revision;
        found.long_tag = summary->long_tag;
        found.qrv410 = ::device::is_qrv410(found.manufacturer, found.device_type);
        if (found.qrv410) {
            // Card and channel were set from the summary above, so both can be read. Without this
            // route the tag request goes out the direct way.
            if (through_77) connection.route_through_77(io_system, *found.card, *found.channel);
            ask_tag(connection, found, report.exchanges);
            // Must come before the next turn of the loop, whose command 84 is meant for the I/O
            // system and not for the device behind it.
            connection.route_direct();
        }
        report.devices.push_back(std::move(found));
        // Tested after the device is stored, so one whose tag request broke the connection is
        // still listed. scan() adds the failure text.
        if (connection.failure()) return;
    }
}

void scan_hart_ip(network_device& connection, const scan_options& options, scan_report& report, const operation_control& control) {
    std::string why;
    control.tell({"scanning", 1, 1, "command 0 at polling address 0"});
    const std::optional<hart::reply> peer = connection.ask(hart::address::short_form(0), 0, {}, report.exchanges, why);
    if (!peer || peer->data.size() < identity_reply_bytes) {
        report.failure = "command 0 at polling address 0: " + (peer ? std::string("a reply too short for an identity") : why);
        return;
    }
    scanned_device identity = identity_of(*peer);
    // The reply was asked for at this address, so it is set here and not read from the data.
    identity.polling_address = 0;
    const hart::address address = unique_address(identity);
    // The answer decides which kind of peer this is: with capabilities it is an I/O system whose
    // list is scanned, without them it is the single device found.
    if (const auto capabilities = connection.io_system_capabilities(*peer, report.exchanges)) {
        io_system_description io;
        // The long tag is only for display; when the request gets no reply the scan goes on
        // without it.
        if (const std::optional<hart::reply> named = connection.ask(address, hart::io_system::read_long_tag, {}, report.exchanges, why))
            identity.long_tag = hart::io_system::decode_long_tag(named->data);
        io.identity = identity;
        io.capabilities = *capabilities;
        // Stored before the sub-devices are asked, so a scan that stops or fails early still
        // reports the I/O system. It goes here and not into `devices`.
        report.io_system = io;
        scan_io_system(connection, address, capabilities->devices_detected, options.network.sub_device_access == "77", report, control);
        return;
    }
    if (identity.qrv410) ask_tag(connection, identity, report.exchanges);
    report.devices.push_back(std::move(identity));
}

void scan_modem(network_device& connection, const scan_options& options, scan_report& report, const operation_control& control) {
    // Both ends count, so 0 to 15 makes 16 steps. scan() has checked the range, so the total is at
    // least 1.
    const std::size_t total = static_cast<std::size_t>(options.last_polling_address - options.first_polling_address + 1);
    for (int polling = options.first_polling_address; polling <= options.last_polling_address; ++polling) {
        if (control.stopping()) {
            report.stopped = true;
            return;
        }
        control.tell({"scanning", static_cast<std::size_t>(polling - options.first_polling_address + 1), total,
                      "command 0 at polling address " + std::to_string(polling)});
        std::string why;
        const std::optional<hart::reply> reply =
            connection.ask(hart::address::short_form(static_cast<std::uint8_t>(polling)), 0, {}, report.exchanges, why, false);
        // Must come before the test of the reply: a broken connection gives no reply either, and
        // the loop would take each remaining address for an empty one.
        if (connection.failure()) return;
        // Silence at an address is normal, as most may have no device, so it is no failure and the
        // next address is tried.
        if (!reply || reply->data.size() < identity_reply_bytes) continue;
        scanned_device found = identity_of(*reply);
        found.polling_address = polling;
        if (found.qrv410) ask_tag(connection, found, report.exchanges);
        report.devices.push_back(std::move(found));
        if (connection.failure()) return;
    }
}

}  // namespace

// Every check of the options comes before the connection is made, so a refused scan sends nothing.
// The result is returned even when the scan fails part way, with the reason in `failure` and the
// devices found until then.
scan_report scan(const scan_options& options, const operation_control& control) {
    if (!options.network.remote()) throw usage_error("scan reaches devices through --hart-ip HOST[:PORT] or --serial PORT");
    if (options.network.device_id || options.network.tag || options.network.polling_address)
        throw usage_error("scan lists every device: --device-id, --tag and --polling-address do not go with it");
    // Together the three tests put both ends within 0 to 15, which keeps the cast to one byte in
    // scan_modem() exact.
    if (options.first_polling_address < 0 || options.last_polling_address > 15 || options.first_polling_address > options.last_polling_address)
        throw usage_error("--polling-addresses: a range within 0 to 15, the first not above the last");
    // Over HART-IP only the full range 0 to 15 is accepted, because scan_hart_ip() does not use
    // it.
    if (options.network.hart_ip && (options.first_polling_address != 0 || options.last_polling_address != 15))
        throw usage_error("--polling-addresses goes with --serial: over HART-IP the peer and its I/O system's list are asked");
    scan_report report;
    network_device connection(options.network);
    if (options.network.serial) scan_modem(connection, options, report, control);
    else scan_hart_ip(connection, options, report, control);
    // Closed before its failure text and report are read, so they describe the connection as it
    // ended.
    connection.close();
    // The connection's own failure text takes precedence, since a broken connection is the cause
    // behind a request that got no reply. A failure noted by the scan stays only when the
    // connection has none.
    if (!report.failure && connection.failure_text()) report.failure = connection.failure_text();
    else if (report.failure && connection.failure_text()) report.failure = *connection.failure_text();
    report.connection = connection.report();
    report.connection_key = connection.report_key();
    // Kept as text because the connection ends with this function, while print() may be called on
    // the report later.
    std::ostringstream text;
    connection.print(text);
    report.connection_text = text.str();
    return report;
}

json scan_report::to_json() const {
    json listed = json::array();
    for (const scanned_device& found : devices) listed.push_back(scanned_json(found));
    json document = json::object();
    if (io_system) {
        json io = scanned_json(io_system->identity);
        const hart::io_system::capabilities& can = io_system->capabilities;
        io["capabilities"] = json{{"max_io_cards", can.max_cards},
                                  {"max_channels_per_card", can.max_channels},
                                  {"max_sub_devices_per_channel", can.max_sub_devices_per_channel},
                                  {"devices_detected", can.devices_detected},
                                  {"master_mode", can.master_mode == 1 ? "primary" : "secondary"},
                                  {"retry_count", can.retry_count}};
        document["io_system"] = std::move(io);
    } else {
        document["io_system"] = nullptr;
    }
    document["devices"] = std::move(listed);
    document["commands_sent"] = exchanges.size();
    document[connection_key] = connection;
    // Written only for a stopped scan, unlike "failure", which is always there and null when
    // nothing failed.
    if (stopped) document["stopped"] = true;
    document["failure"] = failure ? json(*failure) : json(nullptr);
    return document;
}

void scan_report::print(std::ostream& out) const {
    if (io_system) {
        const scanned_device& own = io_system->identity;
        char identity[96];
        std::snprintf(identity, sizeof identity, "manufacturer 0x%04X, expanded device type 0x%04X, device id %u", own.manufacturer,
                      own.expanded_device_type, static_cast<unsigned>(own.device_id));
        out << "I/O system \"" << own.long_tag.value_or("") << "\": " << identity << '\n';
        const hart::io_system::capabilities& can = io_system->capabilities;
        // unsigned{} makes the small counts print as numbers, since a stream writes an 8-bit
        // integer as a character.
        out << "Capabilities: " << unsigned{can.max_cards} << " cards, " << unsigned{can.max_channels} << " channels a card, "
            << unsigned{can.max_sub_devices_per_channel} << " sub-devices a channel at most; " << can.devices_detected
            << " devices detected (itself counted), " << (can.master_mode == 1 ? "primary" : "secondary") << " master, "
            << unsigned{can.retry_count} << " retries\n";
    }
    // Gives for instance "1 device found:" or "0 devices found"; the colon appears only when a
    // table follows.
    out << devices.size() << (devices.size() == 1 ? " device" : " devices") << " found" << (stopped ? " before the scan was stopped" : "") << (devices.empty() ? "\n" : ":\n");
    text_table table("  ");
    if (!devices.empty()) table.add({"where", "manufacturer", "device type", "device id", "tag", "status"});
    for (const scanned_device& found : devices) {
        char manufacturer[16], type_number[16];
        std::snprintf(manufacturer, sizeof manufacturer, "0x%02X", found.manufacturer);
        // Revision 7 and later show the expanded type as four hexadecimal digits, earlier ones the
        // plain type in decimal, so 0x1234 stands beside 52.
        if (found.universal_revision >= 7) std::snprintf(type_number, sizeof type_number, "0x%04X", found.expanded_device_type);
        else std::snprintf(type_number, sizeof type_number, "%u", found.device_type);
        std::string type = type_number;
        if (found.qrv410) type += " (QRV 410)";
        // The tag read by command 13 comes first, then the long tag from the I/O system's list,
        // else the cell is empty.
        const std::string tag = found.tag ? *found.tag : found.long_tag.value_or("");
        std::string status;
        // A problem hides the status. The cell stays empty for a device that was not asked for its
        // tag, because only ask_tag() fills in either.
        if (found.problem) status = *found.problem;
        else if (found.device_status) status = *found.device_status == 0 ? "ok" : joined(hart::device_status_names(*found.device_status));
        table.add({place_of(found), manufacturer, type, std::to_string(found.device_id), tag, status});
    }
    table.print(out);
    out << "Commands sent: " << exchanges.size() << '\n';
    out << connection_text;
    if (failure) out << "Scan failure: " << *failure << '\n';
}

}  // namespace host_operations

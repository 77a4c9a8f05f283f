// qrv410 device: the simulated QRV 410 transmitter. `show` prints its state and what it measures
// and reports, `set NAME VALUE` changes a field of its state, `send COMMAND [HEX-DATA]` sends it one
// HART request frame and prints both frames byte by byte, `serve` answers HART-IP sessions until
// interrupted. With --device FILE the device lives in
// FILE between runs (a JSON object of its fields, kept as data set files are kept: a regular file
// of bounded size, edits that take turns under the file's lock, saved atomically); without it, the
// factory device serves the one run.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "hart/link.h"
#include "platform/end_request.h"
#include "simulator/device.h"
#include "platform/serial_port.h"
#include "simulator/gateway.h"
#include "simulator/hart_ip_server.h"
#include "simulator/serial_server.h"
#include "tools/qrv410/commands.h"
#include "host_operations/device_store.h"
#include "host_operations/errors.h"
#include "host_operations/gateway_store.h"
#include "host_operations/json_model.h"
#include "host_operations/literals.h"
#include "host_operations/text_table.h"

namespace qrv410 {
namespace {

// What the device command reads of the command line.
struct device_words {
    std::vector<std::string> action_words;    // ACTION and its arguments
    std::optional<std::string> file;          // --device FILE
    bool json = false;                        // --json
    bool short_address = false;               // send: --short
    std::uint16_t port = 5094;                // serve: --port N (0: any free port)
    std::string listen = "127.0.0.1";         // serve: --listen ADDRESS
    std::optional<std::string> silent_after;  // serve: --silent-after N
    bool pty = false;                         // serve: --pty
    int turnaround_ms = 20;                   // serve --pty: --turnaround MS
    bool echo = false;                        // serve --pty: --echo
    std::optional<std::string> noise;         // serve --pty: --noise HEX
    std::optional<std::size_t> cut_after;     // serve --pty: --cut-after N
    bool gateway = false;                     // serve: --gateway
    std::optional<int> cards;                 // serve --gateway: --cards C
    std::optional<int> channels;              // serve --gateway: --channels N
    std::optional<int> multidrop;             // serve --gateway: --multidrop M
    std::optional<std::string> devices_file;  // serve --gateway: --devices FILE
    network_options network;                  // send: --hart-ip or --serial and their options
};

// ---- texts

std::string status_text(std::uint8_t status) {
    const std::string text = joined(hart::device_status_names(status));
    return text.empty() ? "none" : text;
}

// ---- show

void run_show_device(device_store& store, const device_words& arguments, std::ostream& out) {
    const simulator::device device(store.state());
    if (arguments.json) {
        out << json_text(device_json(device)) << '\n';
        return;
    }
    out << "Simulated QRV 410" << (arguments.file ? " (" + *arguments.file + ")" : std::string(" (factory device)")) << "\nState:\n";
    text_table state("  ");
    for (const simulator::field_info& field : simulator::state_fields())
        state.add({field.name, device_value_text(simulator::get_field(device.state(), field))});
    state.print(out);
    out << "Measured and reported now:\n";
    text_table derived("  ");
    for (const derived_value& value : derived_values(device)) {
        std::string text = device_value_text(value.value);
        if (std::string_view(value.name) == "device_status") text += " (" + status_text(static_cast<std::uint8_t>(std::get<std::int64_t>(value.value))) + ")";
        derived.add({value.name, text});
    }
    derived.print(out);
}

// ---- set

void run_set_device(device_store& store, const device_words& arguments, std::ostream& out) {
    if (arguments.action_words.size() != 3) throw usage_error("device set takes a field name and a value: qrv410 device set NAME VALUE");
    const std::string& name = arguments.action_words[1];
    set_device_field(store.state(), name, arguments.action_words[2]);
    const std::optional<std::string> saved = store.save();
    const simulator::field_value stored = simulator::get_field(store.state(), *simulator::find_field(name));
    if (arguments.json) {
        out << json_text(json{{"field", name}, {"value", device_value_json(stored)}, {"saved", saved ? json(*saved) : json(nullptr)}}) << '\n';
        return;
    }
    out << name << " set to " << device_value_text(stored) << '\n';
    out << (saved ? "Saved to " + *saved + ".\n" : std::string("Not kept: without --device FILE the device lives for this run only.\n"));
}

// ---- send

// One frame, byte by byte with its fields.
void print_frame(std::ostream& out, const hart::bytes& wire, bool is_reply) {
    const hart::read_frame frame = hart::read(wire);
    text_table table("  ");
    auto bytes_at = [&](std::size_t from, std::size_t count) {
        return hart::hex_text(std::span(wire).subspan(from, std::min(count, wire.size() - std::min(from, wire.size()))));
    };
    std::size_t at = 0;
    if (frame.preambles > 0) table.add({bytes_at(0, static_cast<std::size_t>(frame.preambles)), "preambles: " + std::to_string(frame.preambles)});
    at = static_cast<std::size_t>(frame.preambles);
    if (frame.status == hart::read_status::bad_delimiter || frame.status == hart::read_status::incomplete) {
        if (at < wire.size()) table.add({bytes_at(at, wire.size() - at), frame.status == hart::read_status::incomplete ? "incomplete frame" : "no HART delimiter"});
        table.print(out);
        return;
    }
    const hart::frame& content = frame.content;
    const bool is_long = content.to.is_long;
    const std::uint8_t type = content.delimiter & 0x07;
    table.add({bytes_at(at++, 1), std::string("delimiter: ") + (type == 2 ? "master to device" : type == 6 ? "device to master" : "burst") +
                                      (is_long ? ", long address" : ", short address")});
    std::string address = content.to.primary_master() ? "primary master" : "secondary master";
    if (content.to.burst()) address += ", burst mode";
    if (!is_long) {
        address += ", polling address " + std::to_string(content.to.polling_address());
    } else if (content.to.is_broadcast()) {
        address += ", broadcast";
    } else {
        char text[96];
        std::snprintf(text, sizeof text, ", manufacturer 0x%02X, device type %u, device id %u", content.to.octets[0] & 0x3F, content.to.octets[1],
                      static_cast<unsigned>(content.to.octets[2] << 16 | content.to.octets[3] << 8 | content.to.octets[4]));
        address += text;
    }
    table.add({bytes_at(at, content.to.size()), "address: " + address});
    at += content.to.size();
    table.add({bytes_at(at++, 1), "command: " + std::to_string(content.command)});
    table.add({bytes_at(at++, 1), "byte count: " + std::to_string(frame.declared_count)});
    std::size_t data_at = at, data_count = content.data.size();
    if (is_reply && data_count >= 2) {
        const std::uint8_t first = content.data[0];
        table.add({bytes_at(at++, 1), first & hart::comm_error_bit ? "communication error: " + communication_error_text(first)
                                                                       : "response code: " + std::to_string(first)});
        table.add({bytes_at(at++, 1), first & hart::comm_error_bit ? "(no device status)" : "device status: " + status_text(content.data[1])});
        data_at = at;
        data_count -= 2;
    }
    for (std::size_t line = 0; line < data_count; line += 16) {
        const std::size_t count = std::min<std::size_t>(16, data_count - line);
        table.add({bytes_at(data_at + line, count), line == 0 ? "data: " + std::to_string(data_count) + " bytes" : ""});
    }
    table.add({bytes_at(data_at + data_count, 1), std::string("check byte: longitudinal parity, ") +
                                                      (frame.status == hart::read_status::complete ? "right" : "WRONG")});
    if (frame.trailing > 0) table.add({bytes_at(wire.size() - frame.trailing, frame.trailing), "after the frame"});
    table.print(out);
}

std::string milliseconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

// The command number and data that device send was given.
struct send_request {
    std::uint8_t command = 0;
    hart::bytes data;
};

send_request send_words(const device_words& arguments) {
    if (arguments.action_words.size() < 2 || arguments.action_words.size() > 3)
        throw usage_error("device send takes a command number and optionally its data in hex: qrv410 device send COMMAND [HEX-DATA]");
    const std::string& typed = arguments.action_words[1];
    char* end = nullptr;
    const long command = std::strtol(typed.c_str(), &end, 10);
    if (typed.empty() || *end != '\0' || command < 0 || command > 255) throw usage_error("\"" + typed + "\" is no command number (0 to 255)");
    send_request result{static_cast<std::uint8_t>(command), {}};
    if (arguments.action_words.size() == 3) {
        auto parsed = hart::parse_hex(arguments.action_words[2]);
        if (!parsed) throw usage_error("\"" + arguments.action_words[2] + "\" is no hex data (two hex digits a byte, blanks allowed between bytes)");
        if (parsed->size() > 255) throw usage_error("a HART frame carries at most 255 data bytes");
        result.data = std::move(*parsed);
    }
    return result;
}

// Both frames of one exchange, byte by byte or as JSON (`extra` joins the JSON object).
void print_exchange(const hart::bytes& request, const hart::exchange& exchange, bool as_json, const json& extra, std::ostream& out) {
    if (as_json) {
        json document = json::object();
        document["request"] = hart::hex_text(request);
        document["reply"] = exchange.reply ? json(hart::hex_text(*exchange.reply)) : json(nullptr);
        document["wire_time_ms"] = exchange.wire_time.count();
        if (exchange.reply) {
            auto read = hart::read_reply(*exchange.reply);
            if (const hart::reply* reply = std::get_if<hart::reply>(&read)) {
                document["communication_error"] = reply->comm_error;
                document[reply->comm_error ? "communication_error_bits" : "response_code"] = reply->first_status;
                document["device_status"] = reply->device_status;
                document["data"] = hart::hex_text(reply->data);
            } else {
                document["reply_error"] = std::get<std::string>(read);
            }
        }
        for (const auto& [key, value] : extra.items()) document[key] = value;
        out << json_text(document) << '\n';
        return;
    }
    out << "Request, " << request.size() << " bytes (" << milliseconds(hart::character_time(request.size()).count()) << "):\n";
    print_frame(out, request, false);
    if (exchange.reply) {
        out << "Reply, " << exchange.reply->size() << " bytes (" << milliseconds(hart::character_time(exchange.reply->size()).count())
            << ", after a turnaround of " << milliseconds(hart::character_time(hart::turnaround_characters).count()) << "):\n";
        print_frame(out, *exchange.reply, true);
    } else {
        out << "No reply: the device keeps silent; the master waits out the slave time-out of "
            << milliseconds(hart::character_time(hart::slave_timeout_characters).count()) << ".\n";
    }
    out << "Wire time of the exchange: " << milliseconds(exchange.wire_time.count()) << '\n';
}

void run_send_device(device_store& store, const device_words& arguments, std::ostream& out) {
    const send_request given = send_words(arguments);
    simulator::device device(store.state());
    const hart::address to = arguments.short_address
                                      ? hart::address::short_form(static_cast<std::uint8_t>(device.state().polling_address))
                                      : device.own_address();
    const hart::bytes request = hart::encode_request(to, given.command, given.data, static_cast<int>(device.state().request_preambles));
    hart::in_process_link link(device);
    const hart::exchange exchange = link.transfer(request);
    store.state() = device.state();
    const std::optional<std::string> saved = store.save();
    print_exchange(request, exchange, arguments.json, json{{"saved", saved ? json(*saved) : json(nullptr)}}, out);
    if (saved && !arguments.json) out << "Saved to " << *saved << ".\n";
}

// device send --hart-ip or --serial: the device found over HART-IP or through the modem (or, with
// --short, its polling address) gets the request.
void run_send_network(const device_words& arguments, std::ostream& out) {
    const network_options& network = arguments.network;
    const send_request given = send_words(arguments);
    network_device device(network);
    std::vector<refhost::exchange_record> finding;
    const std::optional<hart::address> found =
        arguments.short_address ? hart::address::short_form(static_cast<std::uint8_t>(network.polling_address.value_or(0))) : device.find_device(finding);
    if (!found) {
        // What the search did is the report: the session and why it found nothing.
        device.close();
        if (arguments.json) out << json_text(json{{device.report_key(), device.report()}}) << '\n';
        else device.print(out);
        throw host_failure(E_FAIL, device.failure_text().value_or("no device found"));
    }
    const hart::address to = *found;
    const hart::bytes request = hart::encode_request(to, given.command, given.data, hart::master_request_preambles);
    const hart::exchange exchange = device.transfer(request);
    device.close();
    print_exchange(request, exchange, arguments.json, json{{device.report_key(), device.report()}}, out);
    if (!arguments.json) device.print(out);
    if (const std::optional<std::string> failure = device.failure_text()) throw host_failure(E_FAIL, *failure);
}

// ---- serve

// --silent-after N: a count of PDUs, digits only, within what the server counts.
std::size_t pdu_count(const std::string& text) {
    std::size_t number = 0;
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits || std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        throw usage_error("--silent-after: " + quoted_input(text) + " is no number of token-passing PDUs (0 to " +
                          std::to_string(std::numeric_limits<std::size_t>::max()) + ")");
    return number;
}

simulator::hart_ip_server_options hart_ip_options_of(const device_words& arguments, std::optional<std::size_t> silent_after) {
    simulator::hart_ip_server_options options;
    options.listen_address = arguments.listen;
    options.port = arguments.port;
    options.silent_after_pdus = silent_after;
    return options;
}

// A server made from its options; a port that cannot be taken is the run's failure.
template <class Server, class Target, class Options>
void start(std::optional<Server>& server, Target& target, const Options& options) {
    try {
        server.emplace(target, options);
    } catch (const platform::socket_error& failure) {
        throw host_failure(E_FAIL, failure.what());
    } catch (const platform::serial_error& failure) {
        throw host_failure(E_FAIL, failure.what());
    }
}

void warn_unless_loopback(const device_words& arguments, const char* what, std::ostream& out) {
    if (arguments.listen != "127.0.0.1" && arguments.listen != "::1" && arguments.listen != "localhost")
        out << "HART-IP version 1 has no authentication or encryption: anyone who reaches " << arguments.listen << " can read and change " << what
            << ".\n";
}

// Serves until the process is asked to end (every request that ends it normally), then stops the
// server and keeps what it served: `keep` answers what was saved (" Saved to bench.json."). The
// watch ends only after the save (a closing console on Windows waits for it).
void serve_until_ended(platform::end_request_watch& end_requests, const std::function<void()>& stop, const std::function<std::string()>& keep,
                       std::ostream& out) {
    out << "Stop with Ctrl-C." << std::endl;
    while (!end_requests.wait(std::chrono::seconds(1))) {
    }
    stop();
    const std::string saved = keep();
    out << "Stopped (" << end_requests.request() << ")." << saved << '\n';
}

std::function<std::string()> keeper(device_store& store, const simulator::device& device) {
    return [&store, &device] {
        store.state() = device.state();
        const std::optional<std::string> saved = store.save();
        return saved ? " Saved to " + *saved + "." : std::string();
    };
}

void run_serve_device(device_store& store, const device_words& arguments, std::optional<std::size_t> silent_after, std::ostream& out) {
    simulator::device device(store.state());
    const simulator::hart_ip_server_options options = hart_ip_options_of(arguments, silent_after);
    std::optional<simulator::hart_ip_server> server;
    start(server, device, options);
    platform::end_request_watch end_requests;
    out << "Serving the simulated QRV 410 over HART-IP version 1 on " << arguments.listen << ", TCP port " << server->tcp_port()
        << " and UDP port " << server->udp_port() << ", at most " << options.max_sessions << " sessions at once.\n";
    warn_unless_loopback(arguments, "the device", out);
    serve_until_ended(end_requests, [&] { server->stop(); }, keeper(store, device), out);
}

// serve --pty: the device answers on a pseudo-terminal, as on a modem's port.
void run_serve_pty(device_store& store, const device_words& arguments, std::ostream& out) {
    simulator::device device(store.state());
    simulator::serial_server_options options;
    options.turnaround = std::chrono::milliseconds(arguments.turnaround_ms);
    options.echo = arguments.echo;
    if (arguments.noise) {
        const std::optional<hart::bytes> noise = hart::parse_hex(*arguments.noise);
        if (!noise) throw usage_error("--noise " + quoted_input(*arguments.noise) + ": no hex bytes (two hex digits a byte, blanks allowed between bytes)");
        options.noise = *noise;
    }
    options.cut_reply_after = arguments.cut_after;
    std::optional<simulator::serial_server> server;
    start(server, device, options);
    platform::end_request_watch end_requests;
    out << "Serving the simulated QRV 410 on the pseudo-terminal " << server->path() << ": reach it with --serial " << server->path()
        << " (a pseudo-terminal has no modem lines: RTS is not keyed).\n";
    serve_until_ended(end_requests, [&] { server->stop(); }, keeper(store, device), out);
}

// serve --gateway: an I/O system with its sub-devices over HART-IP.
void run_serve_gateway(const device_words& arguments, std::optional<std::size_t> silent_after, std::ostream& out) {
    const gateway_shape shape{arguments.cards.value_or(2), arguments.channels.value_or(4), arguments.multidrop.value_or(0)};
    gateway_store store(arguments.devices_file, shape, arguments.cards || arguments.channels || arguments.multidrop);
    simulator::gateway& gateway = store.gateway();
    std::optional<simulator::hart_ip_server> server;
    start(server, gateway, hart_ip_options_of(arguments, silent_after));
    platform::end_request_watch end_requests;
    out << "Serving a simulated HART-IP I/O system \"" << gateway.identity().long_tag << "\" (device id " << gateway.identity().device_id << ", "
        << int{gateway.cards()} << " cards of " << int{gateway.channels()} << " channels) over HART-IP version 1 on " << arguments.listen
        << ", TCP port " << server->tcp_port() << " and UDP port " << server->udp_port() << ", with " << gateway.sub_devices().size()
        << " sub-devices:\n";
    text_table table("  ");
    table.add({"card", "channel", "polling address", "device id", "tag"});
    for (const simulator::sub_device_slot& slot : gateway.sub_devices())
        table.add({std::to_string(slot.card), std::to_string(slot.channel), std::to_string(slot.unit.state().polling_address),
                   std::to_string(slot.unit.state().device_id), slot.unit.state().tag});
    table.print(out);
    warn_unless_loopback(arguments, "the devices", out);
    serve_until_ended(end_requests, [&] { server->stop(); },
                      [&] {
                          const std::vector<std::string> saved = store.save();
                          return saved.empty() ? std::string() : " Saved " + std::to_string(saved.size()) + " device files.";
                      },
                      out);
}

void run_device(const device_words& arguments, const platform::lock_wait_notice& waiting, std::ostream& out) {
    const std::optional<std::size_t> silent_after = arguments.silent_after ? std::optional(pdu_count(*arguments.silent_after)) : std::nullopt;
    const std::string action = arguments.action_words.empty() ? "show" : arguments.action_words.front();
    if (action != "show" && action != "set" && action != "send" && action != "serve")
        throw usage_error("\"" + action + "\" is no action of device: show, set NAME VALUE, send COMMAND [HEX-DATA], or serve");
    if (action == "serve" && arguments.action_words.size() > 1) throw usage_error("device serve takes no further words");
    if (action == "serve" && arguments.json) throw usage_error("device serve prints no JSON");
    if (action == "show" && arguments.action_words.size() > 1) throw usage_error("device show takes no further words");
    if (arguments.short_address && action != "send") throw usage_error("--short is an option of device send");
    if (arguments.silent_after && action != "serve") throw usage_error("--silent-after is an option of device serve");
    const bool pty_words = arguments.echo || arguments.noise || arguments.cut_after || arguments.turnaround_ms != 20;
    if (arguments.pty && action != "serve") throw usage_error("--pty is an option of device serve");
    if (pty_words && !arguments.pty) throw usage_error("--turnaround, --echo, --noise and --cut-after go with device serve --pty");
    if (arguments.turnaround_ms < 0 || arguments.turnaround_ms > 10000) throw usage_error("--turnaround: milliseconds from 0 to 10000");
    const bool gateway_words = arguments.cards || arguments.channels || arguments.multidrop || arguments.devices_file;
    if (arguments.gateway && action != "serve") throw usage_error("--gateway is an option of device serve");
    if (gateway_words && !arguments.gateway) throw usage_error("--cards, --channels, --multidrop and --devices go with device serve --gateway");
    if (arguments.gateway && arguments.pty) throw usage_error("--gateway serves HART-IP; --pty a device on a pseudo-terminal: give one");
    if (arguments.pty && arguments.silent_after) throw usage_error("--silent-after counts HART-IP PDUs; on a pseudo-terminal set fault_answers_left");
    const network_options& network = arguments.network;
    if (network.any_given()) {
        if (action != "send") throw usage_error("--hart-ip, --serial and their options go with device send");
        check_network_options(network, arguments.file.has_value(), false);
        run_send_network(arguments, out);
        return;
    }
    if (action == "serve" && arguments.gateway) {
        if (arguments.file) throw usage_error("--device keeps one device; a gateway's sub-devices are kept with --devices FILE");
        run_serve_gateway(arguments, silent_after, out);
        return;
    }
    if (action == "serve" && arguments.file && !std::filesystem::exists(*arguments.file)) {
        // A new file is made first: an editor of a file not yet made holds its folder's lock, and
        // a server holds its file for as long as it serves, which would stop every run that
        // makes another new file in that folder.
        device_store made(arguments.file, std::nullopt, waiting);
        made.save();
    }
    device_store store(arguments.file, std::nullopt, waiting);
    if (action == "show") run_show_device(store, arguments, out);
    if (action == "set") run_set_device(store, arguments, out);
    if (action == "send") run_send_device(store, arguments, out);
    if (action == "serve" && arguments.pty) run_serve_pty(store, arguments, out);
    else if (action == "serve") run_serve_device(store, arguments, silent_after, out);
}

}  // namespace

command_run declare_device(CLI::App& command, const common_options& common, const typed_words& typed) {
    auto given = std::make_shared<device_words>();
    command.add_option("ACTION", given->action_words, "show (the default), set NAME VALUE, send COMMAND [HEX-DATA], or serve")
        ->transform(typed.restore());
    command.add_option("--device", given->file, "Keep the device in FILE between runs (a new FILE starts as the factory device)");
    command.add_flag("--json", given->json, "Print JSON");
    command.add_flag("--short", given->short_address, "send: address the device by its polling address (command 0)");
    command.add_option("--port", given->port, "serve: the TCP and UDP port (default 5094; 0: any free port)");
    command.add_option("--listen", given->listen, "serve: the address to listen on (default 127.0.0.1, loopback only)");
    command.add_option("--silent-after", given->silent_after, "serve: go silent after answering N token-passing PDUs, as a gateway that hangs");
    command.add_flag("--pty", given->pty, "serve: answer on a pseudo-terminal, as a device on a HART modem's port, instead of over HART-IP");
    command.add_option("--turnaround", given->turnaround_ms, "serve --pty: MS from a request's last byte to the reply (default 20)");
    command.add_flag("--echo", given->echo, "serve --pty: echo each request before the reply, as some modems do");
    command.add_option("--noise", given->noise, "serve --pty: HEX bytes sent before each reply's preambles, as a noisy line");
    command.add_option("--cut-after", given->cut_after, "serve --pty: send only the first N bytes of each reply, as a line that breaks up");
    command.add_flag("--gateway", given->gateway,
                     "serve: stand for a HART-IP I/O system (a gateway or multiplexer) with a simulated QRV 410 on each channel");
    command.add_option("--cards", given->cards, "serve --gateway: I/O cards (default 2)")->check(CLI::Range(1, 16));
    command.add_option("--channels", given->channels, "serve --gateway: channels a card (default 4)")->check(CLI::Range(1, 16));
    command.add_option("--multidrop", given->multidrop,
                       "serve --gateway: M more devices in multidrop on card 0, channel 0, at polling addresses 1 to M")
        ->check(CLI::Range(0, 15));
    command.add_option("--devices", given->devices_file,
                       "serve --gateway: keep the sub-devices between runs, FILE naming a device file for each (made with the "
                       "defaults when new)");
    declare_network_options(command, given->network);
    command.footer(std::string("show prints the device's fields and what it measures and reports now. set changes one field (any\n"
                               "field show lists: configuration, process inputs, faults for tests). send frames one HART request\n"
                               "(long address, or the polling address with --short; data as hex, e.g. \"99 FB 02 47\") and prints\n"
                               "both frames byte by byte; with --json it prints {\"request\", \"reply\", ...} as hex, preambles\n"
                               "included. serve answers HART-IP version 1 sessions (TCP and UDP) as the device until Ctrl-C,\n"
                               "then keeps the device in FILE; HART-IP version 1 has no authentication, so it listens on\n"
                               "loopback unless --listen names another address. serve --pty answers on a pseudo-terminal\n"
                               "instead, whose path it prints for --serial PATH (with a configurable turnaround, echo, noise and\n"
                               "cut replies). serve --gateway stands for a HART-IP I/O system: its own commands 0, 20, 74, 77\n"
                               "and 84, and a simulated QRV 410 on each channel of its cards (--multidrop M more on card 0,\n"
                               "channel 0), each with its own device id, tag and state, kept with --devices FILE. Runs that use\n"
                               "one FILE at the same time take turns (a serving run holds FILE until it stops).\n\n") +
                   exit_status_footer);
    return [given, &common](std::ostream& out) { run_device(*given, common.waiting_for_file, out); };
}

}  // namespace qrv410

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
#include <iostream>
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
#include "host_operations/exchange_text.h"
#include "host_operations/gateway_store.h"
#include "host_operations/json_model.h"
#include "host_operations/literals.h"
#include "host_operations/text_table.h"

namespace qrv410 {
namespace {

// What the device command reads of the command line.
struct device_words {
    // Stays empty during parsing: the run that declare_device returns sets it from the action that
    // was parsed, or to "show" when none was.
    std::string action;                       // show, set, send or serve
    std::string field, value;                 // set NAME VALUE
    std::string command_number;               // send COMMAND
    // An option left out stays apart from one given an empty value: send_words parses the hex only
    // when there is some, and otherwise sends a request without data.
    std::optional<std::string> hex_data;      // send [HEX-DATA]
    std::optional<std::string> file;          // --device FILE
    bool json = false;                        // --json
    bool short_address = false;               // send: --short
    std::uint16_t port = 5094;                // serve: --port N (0: any free port)
    std::string listen = "127.0.0.1";         // serve: --listen ADDRESS
    // Kept as text rather than a number, so that pdu_count can refuse signs, blanks and numbers
    // too large with a message of its own.
    std::optional<std::string> silent_after;  // serve: --silent-after N
    bool pty = false;                         // serve: --pty
    // run_device compares this field with the same 20 to tell whether --turnaround was given. The
    // two must change together: with another default here, every action without --pty would be
    // refused.
    int turnaround_ms = 20;                   // serve --pty: --turnaround MS
    bool echo = false;                        // serve --pty: --echo
    std::optional<std::string> noise;         // serve --pty: --noise HEX
    std::optional<std::size_t> cut_after;     // serve --pty: --cut-after N
    bool gateway = false;                     // serve: --gateway
    // The three shape options are optional, not defaulted here, because run_serve_gateway needs to
    // know both the value and whether the user named any of them.
    std::optional<int> cards;                 // serve --gateway: --cards C
    std::optional<int> channels;              // serve --gateway: --channels N
    std::optional<int> multidrop;             // serve --gateway: --multidrop M
    std::optional<std::string> devices_file;  // serve --gateway: --devices FILE
    network_options network;                  // send: --hart-ip or --serial and their options
};

// ---- texts

std::string status_text(std::uint8_t status) {
    // Without any name for the status the text would be blank, and a table row or a pair of
    // brackets would look cut off, hence the word "none".
    const std::string text = joined(hart::device_status_names(status));
    return text.empty() ? "none" : text;
}

// ---- show

void run_show_device(device_store& store, const device_words& arguments, std::ostream& out) {
    // The derived values are worked out from a device, not from the bare state, so one is built
    // from what the store holds. No save follows: showing changes nothing that would have to be
    // kept.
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
        // The status byte is the one derived value that also gets its bits in words. It has to be
        // held as a 64-bit integer in the variant, since std::get throws std::bad_variant_access
        // for any other alternative.
        if (std::string_view(value.name) == "device_status") text += " (" + status_text(static_cast<std::uint8_t>(std::get<std::int64_t>(value.value))) + ")";
        derived.add({value.name, text});
    }
    derived.print(out);
}

// ---- set

void run_set_device(device_store& store, const device_words& arguments, std::ostream& out) {
    const std::string& name = arguments.field;
    // The typed text is turned into a value and put into the store's state before the save; if it
    // throws, neither the save nor any output takes place.
    set_device_field(store.state(), name, arguments.value);
    const std::optional<std::string> saved = store.save();
    // Reads the field back from the state, so that what is printed is the value as stored and not
    // the text as typed. The name has to be a known field by this point, because the answer of
    // find_field is dereferenced.
    const simulator::field_value stored = simulator::get_field(store.state(), *simulator::find_field(name));
    if (arguments.json) {
        // "saved" holds the place the state was saved to, or null when the store had no file to
        // save to, so a script can tell a kept change from one that ends with the run.
        out << json_text(json{{"field", name}, {"value", device_value_json(stored)}, {"saved", saved ? json(*saved) : json(nullptr)}}) << '\n';
        return;
    }
    out << name << " set to " << device_value_text(stored) << '\n';
    out << (saved ? "Saved to " + *saved + ".\n" : std::string("Not kept: without --device FILE the device lives for this run only.\n"));
}

// ---- send

// One frame, byte by byte with its fields.
void print_frame(std::ostream& out, const hart::bytes& wire, bool is_reply) {
    // The frame is read once for its meaning, while the bytes in the left column are cut from the
    // wire itself. The offset `at` below has to move in step with the fields, or the hex would
    // stand beside the wrong description.
    const hart::read_frame frame = hart::read(wire);
    text_table table("  ");
    // Hex of `count` bytes from `from`, cut to what the wire still has: with 10 bytes, from 8 and
    // count 5, the count becomes min(5, 10 - 8) = 2. `from` itself has to lie within the wire or
    // at its end.
    auto bytes_at = [&](std::size_t from, std::size_t count) {
        return hart::hex_text(std::span(wire).subspan(from, std::min(count, wire.size() - std::min(from, wire.size()))));
    };
    std::size_t at = 0;
    if (frame.preambles > 0) table.add({bytes_at(0, static_cast<std::size_t>(frame.preambles)), "preambles: " + std::to_string(frame.preambles)});
    at = static_cast<std::size_t>(frame.preambles);
    // In these two cases the fields cannot be told apart, so the rest of the wire is printed as
    // one row. A frame that fails only its check byte does not stop here: it is laid out in full
    // and marked at the end.
    if (frame.status == hart::read_status::bad_delimiter || frame.status == hart::read_status::incomplete) {
        if (at < wire.size()) table.add({bytes_at(at, wire.size() - at), frame.status == hart::read_status::incomplete ? "incomplete frame" : "no HART delimiter"});
        table.print(out);
        return;
    }
    const hart::frame& content = frame.content;
    const bool is_long = content.to.is_long;
    // The low three bits give the frame type, whatever the address form: 0x02 and 0x82 both give 2
    // (master to device), 0x06 and 0x86 give 6 (device to master). Other values are printed as
    // burst.
    const std::uint8_t type = content.delimiter & 0x07;
    table.add({bytes_at(at++, 1), std::string("delimiter: ") + (type == 2 ? "master to device" : type == 6 ? "device to master" : "burst") +
                                      (is_long ? ", long address" : ", short address")});
    // The master and burst bits share the first address octet with the address proper in both
    // forms, so they are described first and the rest is appended by form.
    std::string address = content.to.primary_master() ? "primary master" : "secondary master";
    if (content.to.burst()) address += ", burst mode";
    if (!is_long) {
        address += ", polling address " + std::to_string(content.to.polling_address());
    } else if (content.to.is_broadcast()) {
        address += ", broadcast";
    } else {
        // Room enough for the longest text: with 0x3F, 255 and 16777215 it takes 56 characters and
        // the terminating null.
        char text[96];
        // The mask drops the two top bits of the first octet, the master and burst bits already
        // put into words above. The device id is three octets, high one first: 01 02 03 gives
        // 0x010203, printed as 66051.
        std::snprintf(text, sizeof text, ", manufacturer 0x%02X, device type %u, device id %u", content.to.octets[0] & 0x3F, content.to.octets[1],
                      static_cast<unsigned>(content.to.octets[2] << 16 | content.to.octets[3] << 8 | content.to.octets[4]));
        address += text;
    }
    table.add({bytes_at(at, content.to.size()), "address: " + address});
    at += content.to.size();
    table.add({bytes_at(at++, 1), "command: " + std::to_string(content.command)});
    // This is the count the frame states about itself. In a reply it includes the two status
    // bytes, so it is two more than the number in the data row below.
    table.add({bytes_at(at++, 1), "byte count: " + std::to_string(frame.declared_count)});
    // Where the data starts and how long it is are tracked apart from `at`, because a reply's
    // first two bytes are shown as status and must not be listed again as data.
    std::size_t data_at = at, data_count = content.data.size();
    // A reply too short to hold both status bytes is not forced into that shape: what it has is
    // shown as plain data.
    if (is_reply && data_count >= 2) {
        const std::uint8_t first = content.data[0];
        // The top meaning of this byte depends on one bit: with it set, the rest are flags of a
        // communication error; without it, the byte is a plain response code.
        table.add({bytes_at(at++, 1), first & hart::comm_error_bit ? "communication error: " + communication_error_text(first)
                                                                       : "response code: " + std::to_string(first)});
        // After a communication error the second byte is not taken for a device status, so its
        // bits are not put into words.
        table.add({bytes_at(at++, 1), first & hart::comm_error_bit ? "(no device status)" : "device status: " + status_text(content.data[1])});
        data_at = at;
        data_count -= 2;
    }
    // Rows of 16 bytes with the label on the first one only: 20 bytes give a row of 16 and a row
    // of 4. Without data the loop does not run and there is no data row.
    for (std::size_t line = 0; line < data_count; line += 16) {
        const std::size_t count = std::min<std::size_t>(16, data_count - line);
        table.add({bytes_at(data_at + line, count), line == 0 ? "data: " + std::to_string(data_count) + " bytes" : ""});
    }
    // The check byte comes right after the data. With 5 preambles, a long address and 4 data bytes
    // in a reply, the status bytes end at offset 15, so it is at 15 + 4 = 19.
    table.add({bytes_at(data_at + data_count, 1), std::string("check byte: longitudinal parity, ") +
                                                      (frame.status == hart::read_status::complete ? "right" : "WRONG")});
    // Bytes that follow a whole frame are counted back from the end of the wire, so they are shown
    // even though they belong to no field.
    if (frame.trailing > 0) table.add({bytes_at(wire.size() - frame.trailing, frame.trailing), "after the frame"});
    table.print(out);
}

std::string milliseconds(double value) {
    char text[32];
    // One decimal is enough for reading beside the frames; the JSON output writes the unrounded
    // number instead.
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

// The command number and data that device send was given.
struct send_request {
    std::uint8_t command = 0;
    hart::bytes data;
};

// Shared by the simulated and the network send. Both call it before they touch a device, so a
// mistyped command or data is refused with nothing sent and nothing saved.
send_request send_words(const device_words& arguments) {
    const std::string& typed = arguments.command_number;
    char* end = nullptr;
    const long command = std::strtol(typed.c_str(), &end, 10);
    // strtol stops at the first character that is no digit, so "12x" leaves `end` at the x and is
    // refused. An empty text would leave `end` at its terminator and pass for 0, hence the
    // separate test. A number too large for a long comes back as the largest or smallest long and
    // fails the range.
    if (typed.empty() || *end != '\0' || command < 0 || command > 255) throw usage_error("\"" + typed + "\" is no command number (0 to 255)");
    send_request result{static_cast<std::uint8_t>(command), {}};
    if (arguments.hex_data) {
        auto parsed = hart::parse_hex(*arguments.hex_data);
        if (!parsed) throw usage_error("\"" + *arguments.hex_data + "\" is no hex data (two hex digits a byte, blanks allowed between bytes)");
        // The frame's byte count is a single byte, which sets this limit.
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
        // A silent device gives null here, so the key is there in every case and a script need not
        // test for it.
        document["reply"] = exchange.reply ? json(hart::hex_text(*exchange.reply)) : json(nullptr);
        document["wire_time_ms"] = exchange.wire_time.count();
        if (exchange.reply) {
            // read_reply answers either the decoded reply or a text saying why the bytes are none.
            // The raw hex is already in the document by then, so a damaged reply can still be
            // looked at.
            auto read = hart::read_reply(*exchange.reply);
            if (const hart::reply* reply = std::get_if<hart::reply>(&read)) {
                document["communication_error"] = reply->comm_error;
                // The same byte goes out under one of two names, so that error bits are not
                // mistaken for a response code. "communication_error" above tells which name to
                // expect.
                document[reply->comm_error ? "communication_error_bits" : "response_code"] = reply->first_status;
                document["device_status"] = reply->device_status;
                document["data"] = hart::hex_text(reply->data);
            } else {
                document["reply_error"] = std::get<std::string>(read);
            }
        }
        // Joined last, so a key in `extra` would replace one of the same name set above. The
        // callers pass "saved" or the report of the network session.
        for (const auto& [key, value] : extra.items()) document[key] = value;
        out << json_text(document) << '\n';
        return;
    }
    out << "Request, " << request.size() << " bytes (" << milliseconds(hart::character_time(request.size()).count()) << "):\n";
    print_frame(out, request, false);
    if (exchange.reply) {
        // The turnaround printed is worked out from the protocol's constant, like the times of the
        // frames from their length; it is not a measurement of this exchange.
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
    // Checked before the device is built, so that a usage error leaves the state and its file
    // alone.
    const send_request given = send_words(arguments);
    simulator::device device(store.state());
    const hart::address to = arguments.short_address
                                      ? hart::address::short_form(static_cast<std::uint8_t>(device.state().polling_address))
                                      : device.own_address();
    // The number of preambles is taken from the device's own state here, while run_send_network
    // uses the master's constant, since it holds no state of the device it reaches.
    const hart::bytes request = hart::encode_request(to, given.command, given.data, static_cast<int>(device.state().request_preambles));
    hart::in_process_link link(device);
    const hart::exchange exchange = link.transfer(request);
    // The command may have changed the device, so its state goes back into the store before the
    // save. This happens whether or not a reply came, because a silent device may have changed as
    // well.
    store.state() = device.state();
    const std::optional<std::string> saved = store.save();
    print_exchange(request, exchange, arguments.json, json{{"saved", saved ? json(*saved) : json(nullptr)}}, out);
    // With --json the place is already in the document as "saved"; another line after it would
    // break the output for a parser.
    if (saved && !arguments.json) out << "Saved to " << *saved << ".\n";
}

// device send --hart-ip or --serial: the device found over HART-IP or through the modem (or, with
// --short, its polling address) gets the request.
void run_send_network(const device_words& arguments, std::ostream& out) {
    const network_options& network = arguments.network;
    const send_request given = send_words(arguments);
    network_device device(network);
    std::vector<refhost::exchange_record> finding;
    // With --short no search is made: the address comes straight from the polling address, 0 when
    // none was given. So an empty `found` below means that the search itself came back with
    // nothing.
    const std::optional<hart::address> found =
        arguments.short_address ? hart::address::short_form(static_cast<std::uint8_t>(network.polling_address.value_or(0))) : device.find_device(finding);
    if (!found) {
        // What the search did is the report: the session and why it found nothing.
        device.close();
        if (arguments.json) out << json_text(json{{device.report_key(), device.report()}}) << '\n';
        else device.print(out);
        // The report is printed first and the failure thrown after it, so the user gets both the
        // course of the search and a failed run.
        throw host_failure(E_FAIL, device.failure_text().value_or("no device found"));
    }
    const hart::address to = *found;
    const hart::bytes request = hart::encode_request(to, given.command, given.data, hart::master_request_preambles);
    const hart::exchange exchange = device.transfer(request);
    // The session is closed before anything is printed, so the report that follows is that of a
    // finished session.
    device.close();
    print_exchange(request, exchange, arguments.json, json{{device.report_key(), device.report()}}, out);
    if (!arguments.json) device.print(out);
    // Comes last on purpose: the exchange and the report are already printed when a failure of the
    // session ends the run.
    if (const std::optional<std::string> failure = device.failure_text()) throw host_failure(E_FAIL, *failure);
}

// ---- serve

// --silent-after N: a count of PDUs, digits only, within what the server counts.
std::size_t pdu_count(const std::string& text) {
    std::size_t number = 0;
    // The check for digits is needed beside from_chars, which stops at the first other character
    // and would take "12x" as 12. It also refuses "", "+3" and "-1". The parameter is unsigned
    // char because isdigit is undefined for negative values.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    // The text is all digits by now, so what from_chars can still report is a number beyond
    // size_t.
    if (!digits || std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        throw usage_error("--silent-after: " + quoted_input(text) + " is no number of token-passing PDUs (0 to " +
                          std::to_string(std::numeric_limits<std::size_t>::max()) + ")");
    return number;
}

simulator::hart_ip_server_options hart_ip_options_of(const device_words& arguments, std::optional<std::size_t> silent_after) {
    // Settings not named here keep the server's defaults; max_sessions is one of them, and
    // run_serve_device prints it from this same object.
    simulator::hart_ip_server_options options;
    options.listen_address = arguments.listen;
    options.port = arguments.port;
    options.silent_after_pdus = silent_after;
    return options;
}

// A server made from its options; a port that cannot be taken is the run's failure.
template <class Server, class Target, class Options>
void start(std::optional<Server>& server, Target& target, const Options& options) {
    // The server is built in place inside the caller's optional: construction has to happen within
    // the try, while the server has to live on in the caller. Network and serial servers throw
    // different types, and both become the same kind of failure; other exceptions pass through.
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
// With --json the served ports went out as one JSON line before, and nothing more is printed.
void serve_until_ended(platform::end_request_watch& end_requests, const std::function<void()>& stop, const std::function<std::string()>& keep,
                       bool as_json, std::ostream& out) {
    if (!as_json) out << "Stop with Ctrl-C.";
    // Ends the JSON line, which print_serving leaves open, and flushes it. Without the flush a
    // program reading through a pipe could wait for the ports while this one already sits in the
    // loop below.
    out << std::endl;
    // Each wait lasts at most a second and answers false when no request has come, so the loop has
    // nothing to do but wait again.
    while (!end_requests.wait(std::chrono::seconds(1))) {
    }
    // The server is stopped before the state is read, so that no session changes the device while
    // it is being copied and saved.
    stop();
    const std::string saved = keep();
    if (!as_json) out << "Stopped (" << end_requests.request() << ")." << saved << '\n';
}

// What a server prints before it serves, with --json: one line.
void print_serving(const json& serving, std::ostream& out) { out << serving.dump(); }

// The function holds references, so store and device must outlive it. They do in both callers,
// since serve_until_ended returns before their locals go. The text starts with a blank because it
// is printed right after "Stopped (...).".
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
    // Declared after the device it serves, so it is destroyed before it. The same order holds in
    // the other two serve functions.
    std::optional<simulator::hart_ip_server> server;
    start(server, device, options);
    // Made only once the server is up, so a port that cannot be taken ends the run before any
    // waiting for an end begins. As a local of this function it lasts until after the save.
    platform::end_request_watch end_requests;
    if (arguments.json) {
        // The ports are asked of the server and not taken from the arguments, because --port 0
        // leaves the choice to the system.
        print_serving(json{{"serving", "hart-ip"}, {"listen", arguments.listen}, {"tcp_port", server->tcp_port()}, {"udp_port", server->udp_port()},
                           {"max_sessions", options.max_sessions}},
                      out);
    } else {
        out << "Serving the simulated QRV 410 over HART-IP version 1 on " << arguments.listen << ", TCP port " << server->tcp_port()
            << " and UDP port " << server->udp_port() << ", at most " << options.max_sessions << " sessions at once.\n";
    }
    // Beside the JSON line, the warning goes to standard error.
    warn_unless_loopback(arguments, "the device", arguments.json ? std::cerr : out);
    serve_until_ended(end_requests, [&] { server->stop(); }, keeper(store, device), arguments.json, out);
}

// serve --pty: the device answers on a pseudo-terminal, as on a modem's port.
void run_serve_pty(device_store& store, const device_words& arguments, std::ostream& out) {
    simulator::device device(store.state());
    simulator::serial_server_options options;
    options.turnaround = std::chrono::milliseconds(arguments.turnaround_ms);
    options.echo = arguments.echo;
    if (arguments.noise) {
        // Parsed before the server is made, so bad hex is a usage error and no pseudo-terminal is
        // opened for it.
        const std::optional<hart::bytes> noise = hart::parse_hex(*arguments.noise);
        if (!noise) throw usage_error("--noise " + quoted_input(*arguments.noise) + ": no hex bytes (two hex digits a byte, blanks allowed between bytes)");
        options.noise = *noise;
    }
    options.cut_reply_after = arguments.cut_after;
    std::optional<simulator::serial_server> server;
    start(server, device, options);
    platform::end_request_watch end_requests;
    // The path is known only once the server has opened its pseudo-terminal, and this output is
    // how the user learns what to give to --serial. There is no warning about the listening
    // address, since nothing listens on the network here.
    if (arguments.json)
        print_serving(json{{"serving", "pty"}, {"path", server->path()}}, out);
    else
        out << "Serving the simulated QRV 410 on the pseudo-terminal " << server->path() << ": reach it with --serial " << server->path()
            << " (a pseudo-terminal has no modem lines: RTS is not keyed).\n";
    serve_until_ended(end_requests, [&] { server->stop(); }, keeper(store, device), arguments.json, out);
}

// serve --gateway: an I/O system with its sub-devices over HART-IP.
void run_serve_gateway(const device_words& arguments, std::optional<std::size_t> silent_after, std::ostream& out) {
    // Options left out are filled in one by one: --cards 3 alone gives 3 cards of 4 channels
    // without multidrop devices.
    const gateway_shape shape{arguments.cards.value_or(2), arguments.channels.value_or(4), arguments.multidrop.value_or(0)};
    // The last argument says whether any part of the shape was typed. It tests presence and not
    // value, so --multidrop 0 counts as given.
    gateway_store store(arguments.devices_file, shape, arguments.cards || arguments.channels || arguments.multidrop);
    // A reference to the store's own gateway: the server works on it directly, so at the end there
    // is no state to copy back before the save, unlike with a single device.
    simulator::gateway& gateway = store.gateway();
    std::optional<simulator::hart_ip_server> server;
    start(server, gateway, hart_ip_options_of(arguments, silent_after));
    platform::end_request_watch end_requests;
    if (arguments.json) {
        json sub_devices = json::array();
        for (const simulator::sub_device_slot& slot : gateway.sub_devices())
            sub_devices.push_back(json{{"card", slot.card}, {"channel", slot.channel}, {"polling_address", slot.unit.state().polling_address},
                                       {"device_id", slot.unit.state().device_id}, {"tag", slot.unit.state().tag}});
        print_serving(json{{"serving", "gateway"}, {"listen", arguments.listen}, {"tcp_port", server->tcp_port()}, {"udp_port", server->udp_port()},
                           {"long_tag", gateway.identity().long_tag}, {"device_id", gateway.identity().device_id}, {"cards", int{gateway.cards()}},
                           {"channels", int{gateway.channels()}}, {"sub_devices", std::move(sub_devices)}},
                      out);
    } else {
        // The braces turn the counts into int, so that a byte-sized count is written as a number
        // and not as a character.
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
    }
    warn_unless_loopback(arguments, "the devices", arguments.json ? std::cerr : out);
    serve_until_ended(end_requests, [&] { server->stop(); },
                      [&] {
                          // The store answers one entry for each file it saved, and the number is
                          // what gets printed; with none the text stays empty and "Stopped" stands
                          // alone.
                          const std::vector<std::string> saved = store.save();
                          return saved.empty() ? std::string() : " Saved " + std::to_string(saved.size()) + " device files.";
                      },
                      arguments.json, out);
}

void run_device(const device_words& arguments, const platform::lock_wait_notice& waiting, std::ostream& out) {
    // Parsed before everything else, so that a bad count is refused before a file is opened or a
    // port taken.
    const std::optional<std::size_t> silent_after = arguments.silent_after ? std::optional(pdu_count(*arguments.silent_after)) : std::nullopt;
    const std::string& action = arguments.action;
    // Each action declares only its own options; these go together within serve.
    const bool pty_words = arguments.echo || arguments.noise || arguments.cut_after || arguments.turnaround_ms != 20;
    if (pty_words && !arguments.pty) throw usage_error("--turnaround, --echo, --noise and --cut-after go with device serve --pty");
    // Holds for every action, which does no harm: where the option is not declared the value is
    // still 20.
    if (arguments.turnaround_ms < 0 || arguments.turnaround_ms > 10000) throw usage_error("--turnaround: milliseconds from 0 to 10000");
    const bool gateway_words = arguments.cards || arguments.channels || arguments.multidrop || arguments.devices_file;
    if (gateway_words && !arguments.gateway) throw usage_error("--cards, --channels, --multidrop and --devices go with device serve --gateway");
    if (arguments.gateway && arguments.pty) throw usage_error("--gateway serves HART-IP; --pty a device on a pseudo-terminal: give one");
    if (arguments.pty && arguments.silent_after) throw usage_error("--silent-after counts HART-IP PDUs; on a pseudo-terminal set fault_answers_left");
    const network_options& network = arguments.network;
    // Only send declares the network options, so finding one given means the action is send. This
    // path returns before a device_store is opened, since the device it talks to is not the
    // simulated one.
    if (network.any_given()) {
        check_network_options(network, arguments.file.has_value(), false);
        run_send_network(arguments, out);
        return;
    }
    if (action == "serve" && arguments.gateway) {
        // A gateway has its own store, so it is handled and left before the single device's store
        // is opened below; --device would have nothing to name here.
        if (arguments.file) throw usage_error("--device keeps one device; a gateway's sub-devices are kept with --devices FILE");
        run_serve_gateway(arguments, silent_after, out);
        return;
    }
    if (action == "serve" && arguments.file && !std::filesystem::exists(*arguments.file)) {
        // A new file is made first: an editor of a file not yet made holds its folder's lock, and
        // a server holds its file for as long as it serves, which would stop every run that
        // makes another new file in that folder.
        device_store made(arguments.file, std::nullopt, waiting);
        // `made` ends with this block, before the store below opens the same path, so the second
        // store finds a file that already exists.
        made.save();
    }
    // From here the run works on one store, opened once, for whichever action was chosen. Without
    // --device it is given no path.
    device_store store(arguments.file, std::nullopt, waiting);
    if (action == "show") run_show_device(store, arguments, out);
    if (action == "set") run_set_device(store, arguments, out);
    if (action == "send") run_send_device(store, arguments, out);
    // The `else` below belongs to this line alone; the tests above it stand apart, and since
    // `action` holds one word, one function runs.
    if (action == "serve" && arguments.pty) run_serve_pty(store, arguments, out);
    else if (action == "serve") run_serve_device(store, arguments, silent_after, out);
}

// The device's fields for the help of device set: those a device has, then those for testing.
std::string field_list(bool for_testing) {
    std::string names;
    // One pass picks one group: the name is taken when having the prefix equals what was asked
    // for. The order stays that of state_fields, and a new field shows up in the help without a
    // change here.
    for (const simulator::field_info& field : simulator::state_fields())
        if (std::string_view(field.name).starts_with("fault_") == for_testing) names += (names.empty() ? "" : ", ") + std::string(field.name);
    return names;
}

// Text wrapped at 100 columns, each line after `indent`.
std::string wrapped(const std::string& text, const std::string& indent) {
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        // The blank before the word counts too: with an indent of 2 and a line of 90, a word of 7
        // makes 100 and stays, one of 8 starts a new line. A word too long for any line gets one
        // to itself and is not split.
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > 100) {
            out += indent + line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the blank. After the last word this goes past the end of the text, which ends
        // the loop.
        at = end + 1;
    }
    // The last line is still in `line` when the loop ends. An empty text gives an empty result,
    // without even the indent.
    return out + (line.empty() ? "" : indent + line + '\n');
}

// Called for the device command and for each action with the same `given`, so --device and --json
// reach the same fields whether they stand before or after the action's name.
void add_file_and_json(CLI::App& action, device_words& given) {
    action.add_option("--device", given.file, "Keep the device in FILE between runs (a new FILE starts as the factory device)")->type_name("FILE");
    action.add_flag("--json", given.json, "Print JSON");
}

}  // namespace

command_run declare_device(CLI::App& command, const common_options& common, const typed_words& typed) {
    // The options are bound to the fields of this object and written during parsing, after this
    // function has returned. The returned run holds the pointer too, which keeps the object alive
    // until then.
    auto given = std::make_shared<device_words>();
    // Without an action, device shows the device: its own --device and --json are show's.
    add_file_and_json(command, *given);
    CLI::App* show = command.add_subcommand("show", "Print the device's fields and what it measures and reports now (the default)");
    add_file_and_json(*show, *given);

    CLI::App* set = command.add_subcommand("set", "Change one field of the device's state");
    set->add_option("NAME", given->field, "The field (device show lists them)")->required();
    set->add_option("VALUE", given->value, "Its new value (a date also as YYYY-MM-DD)")->required()->transform(typed.restore());
    add_file_and_json(*set, *given);
    // The lists are made from the simulator's own field table, so the help names the fields that
    // set can look up.
    set->footer("The fields of the device:\n" + wrapped(field_list(false), "  ") + "\nFor testing (faults the device shows on purpose):\n" +
                wrapped(field_list(true), "  ") + "\n" + exit_status_footer);

    CLI::App* send = command.add_subcommand("send", "Send one HART request frame and print both frames byte by byte");
    send->add_option("COMMAND", given->command_number, "The command number, 0 to 255")->required();
    send->add_option("HEX-DATA", given->hex_data, "The request's data in hex, e.g. \"99 FB 02 47\" (default: none)");
    send->add_flag("--short", given->short_address, "Address the device by its polling address (command 0)");
    add_file_and_json(*send, *given);
    // Declared for send alone; run_device relies on this when it takes a given network option to
    // mean a send.
    declare_network_options(*send, given->network);
    send->footer(std::string("The device is the simulated one (the factory device, or the one kept in --device FILE), or the one\n"
                             "--hart-ip or --serial reaches. With --json it prints {\"request\", \"reply\", ...} as hex, preambles\n"
                             "included.\n\n") +
                 exit_status_footer);

    CLI::App* serve = command.add_subcommand("serve", "Answer HART-IP sessions (or a pseudo-terminal, or stand for a gateway) as the device until Ctrl-C");
    add_file_and_json(*serve, *given);
    serve->add_option("--port", given->port, "The TCP and UDP port (default 5094; 0: any free port)")->type_name("N");
    serve->add_option("--listen", given->listen, "The address to listen on (default 127.0.0.1, loopback only)")->type_name("ADDRESS");
    serve->add_option("--silent-after", given->silent_after, "Go silent after answering N token-passing PDUs, as a gateway that hangs")
        ->type_name("N")
        ->group(testing_group);
    serve->add_flag("--pty", given->pty, "Answer on a pseudo-terminal, as a device on a HART modem's port, instead of over HART-IP");
    // Its range is checked in run_device, not here, together with the rule that it needs --pty.
    serve->add_option("--turnaround", given->turnaround_ms, "With --pty: MS from a request's last byte to the reply (default 20)")->type_name("MS");
    serve->add_flag("--echo", given->echo, "With --pty: echo each request before the reply, as some modems do")->group(testing_group);
    serve->add_option("--noise", given->noise, "With --pty: HEX bytes sent before each reply's preambles, as a noisy line")
        ->type_name("HEX")
        ->group(testing_group);
    serve->add_option("--cut-after", given->cut_after, "With --pty: send only the first N bytes of each reply, as a line that breaks up")
        ->type_name("N")
        ->group(testing_group);
    serve->add_flag("--gateway", given->gateway, "Stand for a HART-IP I/O system (a gateway or multiplexer) with a simulated QRV 410 on each channel");
    // An optional with a range: a number outside it is refused while parsing, and one left out
    // stays empty for run_serve_gateway to fill in.
    serve->add_option("--cards", given->cards, "With --gateway: I/O cards, 1 to 16 (default 2)")->type_name("C")->check(quiet(CLI::Range(1, 16)));
    serve->add_option("--channels", given->channels, "With --gateway: channels a card, 1 to 16 (default 4)")->type_name("N")->check(quiet(CLI::Range(1, 16)));
    serve->add_option("--multidrop", given->multidrop, "With --gateway: M more devices in multidrop on card 0, channel 0, at polling addresses 1 to M (0 to 15)")
        ->type_name("M")
        ->check(quiet(CLI::Range(0, 15)));
    serve->add_option("--devices", given->devices_file,
                      "With --gateway: keep the sub-devices between runs, FILE naming a device file for each (made with the defaults when new)")
        ->type_name("FILE");
    serve->footer(std::string("serve answers HART-IP version 1 sessions (TCP and UDP) as the device until Ctrl-C, then keeps the\n"
                              "device in FILE; HART-IP version 1 has no authentication, so it listens on loopback unless --listen\n"
                              "names another address. --pty answers on a pseudo-terminal instead, whose path it prints for\n"
                              "--serial PATH. --gateway stands for a HART-IP I/O system: its own commands 0, 20, 74, 77 and 84,\n"
                              "and a simulated QRV 410 on each channel of its cards, each with its own device id, tag and state,\n"
                              "kept with --devices FILE. With --json it prints what it serves (ports, path, sub-devices) as one\n"
                              "JSON line, then serves. Runs that use one FILE take turns (a serving run holds FILE until it stops).\n\n") +
                  exit_status_footer);

    // A word that is no action is named by the run, with the actions; set last, since the actions
    // take the settings their command had when they were added.
    command.allow_extras();
    command.footer(std::string("qrv410 device ACTION --help tells what each action takes. Without an action, device shows the device.\n"
                               "Runs that use one FILE at the same time take turns.\n\n") +
                   exit_status_footer);
    // `command` and `common` are held by reference and the actions by pointer into `command`, so
    // both must still exist when the run is called. `show` is not held, because it is what remains
    // when no other action was parsed.
    return [given, &command, &common, set, send, serve](std::ostream& out) {
        // allow_extras lets unknown words through the parser, so they have to be refused here,
        // before anything runs. Only the first is named, and a leading dash decides whether it is
        // called an option or an action.
        if (!command.remaining().empty()) {
            const std::string word = command.remaining().front();
            if (word.starts_with('-')) throw usage_error(word + " is no option of device (qrv410 device --help)");
            throw usage_error("\"" + word + "\" is no action of device: show, set NAME VALUE, send COMMAND [HEX-DATA], or serve");
        }
        // The chain ends in "show", which covers both a typed show and no action at all.
        given->action = set->parsed() ? "set" : send->parsed() ? "send" : serve->parsed() ? "serve" : "show";
        run_device(*given, common.waiting_for_file, out);
    };
}

}  // namespace qrv410

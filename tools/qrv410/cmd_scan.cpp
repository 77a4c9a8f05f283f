// qrv410 scan: what is there on a connection. Over a HART modem (--serial), the devices that
// answer command 0 at the polling addresses asked; over HART-IP, the peer, and when it is an I/O
// system (a gateway or multiplexer) its identity, its capabilities and each sub-device's identity
// summary; for each QRV 410 its tag and device status.
#include <memory>
#include <optional>
#include <string>

#include "tools/qrv410/commands.h"
#include "tools/qrv410/online_options.h"
#include "tools/qrv410/options.h"
#include "host_operations/errors.h"
#include "host_operations/literals.h"
#include "host_operations/scan.h"

namespace qrv410 {
namespace {

// Scans a connection and prints what was found as text or JSON. declare_scan fills a shared
// scan_words, and run_scan turns it into scan_options, refusing a polling range without --serial
// before anything is sent. The scan returns a report, which is printed even when it tells of a
// failure or a stop; these become exceptions only afterwards.
struct scan_words {
    network_options network;
    std::optional<std::string> polling_addresses;  // --polling-addresses FIRST-LAST
    bool json = false;
    bool progress = false;  // --progress
};

// "5" or "0-7".
void apply_range(const std::string& typed, scan_options& options) {
    // Accepts one or two decimal digits and nothing else, so an empty text, a sign or a space ends
    // in the usage_error and std::stoi always gets a number it can convert.
    const auto number = [&](const std::string& text) {
        if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
            throw usage_error("--polling-addresses " + quoted_input(typed) + ": a polling address (0 to 15) or a range FIRST-LAST");
        return std::stoi(text);
    };
    // Splits at the first dash. "5" has none, so first and last are both 5; "0-7" gives 0 and 7.
    // "-5" and "5-" leave one side empty, and "1-2-3" leaves "2-3" as the last address, so
    // number() refuses all three.
    const std::size_t dash = typed.find('-');
    options.first_polling_address = number(typed.substr(0, dash));
    options.last_polling_address = dash == std::string::npos ? options.first_polling_address : number(typed.substr(dash + 1));
}

void run_scan(const scan_words& words, std::ostream& out) {
    scan_options options;
    options.network = words.network;
    // Without the option, the range stays as scan_options sets it.
    if (words.polling_addresses) {
        if (!words.network.serial) throw usage_error("--polling-addresses goes with --serial: over HART-IP the peer and its I/O system's list are asked");
        apply_range(*words.polling_addresses, options);
    }
    const terminal_control terminal(words.json, words.progress);
    const scan_report report = scan(options, terminal.control());
    if (words.json) out << json_text(report.to_json()) << '\n';
    else report.print(out);
    // Thrown only after the report is out, so the devices found up to then are still shown. A
    // failure goes before a stop when the report has both.
    if (report.failure) throw host_failure(E_FAIL, *report.failure);
    if (report.stopped) throw host_failure(E_FAIL, "the scan was stopped");
}

}  // namespace

command_run declare_scan(CLI::App& command, const common_options&, const typed_words&) {
    // This command takes nothing from the common options, so --json is declared here and kept in
    // words. The closure owns words and refers to nothing outside it.
    auto words = std::make_shared<scan_words>();
    declare_network_options(command, words->network, false);
    command.add_option("--polling-addresses", words->polling_addresses, "With --serial, the polling addresses asked (default 0-15)")
        ->type_name("FIRST-LAST");
    command.add_flag("--json", words->json, "Print JSON");
    declare_progress_option(command, words->progress);
    command.footer(std::string("Needs --hart-ip HOST[:PORT] or --serial PORT. Over a modem each polling address is asked once with\n"
                               "command 0 (an address where nobody answers costs one reply timeout: --reply-timeout shortens it).\n"
                               "Over HART-IP the peer answers command 0; an I/O system (a gateway or multiplexer) then names its\n"
                               "capabilities (command 74) and each sub-device (command 84: card, channel, manufacturer, device type,\n"
                               "device id, long tag). Each QRV 410 found is asked for its tag (command 13), which also gives its\n"
                               "device status; with --sub-device-access 77 through command 77. Pick a sub-device for the other\n"
                               "commands with --device-id ID or --tag TAG.\n\n") +
                   exit_status_footer);
    return [words](std::ostream& out) { run_scan(*words, out); };
}

}  // namespace qrv410

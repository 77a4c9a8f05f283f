// The options the commands declare alike.
#include "tools/qrv410/options.h"

#include "hart/serial_link.h"

namespace qrv410 {

// Declares the options that several commands share and binds each to a field of the caller's
// option structs. The parser keeps references to those fields and writes them while parsing, so
// the structs must outlive the parse. Ranges and word sets are checked by the parser itself, and
// an option left out leaves its field untouched. The function returned here points at this
// typed_words, which must therefore stay alive and in place as long as an option uses it.
std::function<std::string(std::string)> typed_words::restore() const {
    return [this](std::string word) {
        // If "-5" was handed over as "-05", the map leads "-05" back to "-5"; a word without an
        // entry, such as "12", passes unchanged.
        auto typed = as_typed.find(word);
        return typed == as_typed.end() ? word : typed->second;
    };
}

// Taken by value, so the caller's validator keeps its own description; the check still runs at the
// parse.
CLI::Validator quiet(CLI::Validator check) { return check.description(""); }

void add_module_option(CLI::App& command, common_options& options) {
    command.add_option("--module", options.module_path, "Module library file (default: $QRV410_MODULE, else the one beside qrv410)")
        ->type_name("FILE")
        ->group("State");
}

void add_common_options(CLI::App& command, common_options& options) {
    add_module_option(command, options);
    command.add_option("--dataset", options.dataset, "Data set file (JSON: variable name -> value) loaded over the factory values")
        ->type_name("FILE")
        ->group("State");
    command.add_option("--online", options.online, "Sets __XDL__OnlineMode: 0 offline, 1 online, 2 online synchronous")
        ->type_name("0|1|2")
        ->check(quiet(CLI::Range(0, 2)))
        ->group("State");
    command.add_option("--set", options.sets, "Sets a variable's value (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group("State");
    command.add_option("--lang", options.lang, "Language of texts on display: en, de, fr, it, kt")
        ->type_name("LANG")
        ->check(quiet(CLI::IsMember({"en", "de", "fr", "it", "kt"})))
        ->group("Output");
    command.add_flag("--json", options.json, "Print JSON")->group("Output");
}

void add_fault_options(CLI::App& command, std::optional<std::string>& fail_call, std::optional<std::string>& fail_with,
                       const std::string& whose, const std::string& more) {
    // The option is kept so that --fail-with can be tied to it below: --fail-with alone is
    // refused, while --fail-call alone is accepted. Both are stored as text and not interpreted
    // here.
    CLI::Option* call = command.add_option("--fail-call", fail_call, "Make the N-th host call of " + whose + " fail, " + more)
                            ->type_name("N")
                            ->group(testing_group);
    command.add_option("--fail-with", fail_with,
                       "The failure --fail-call injects, in hex (0x80004005) or by name (E_FAIL, E_OUTOFMEMORY, E_INVALIDARG, "
                       "...); default E_FAIL")
        ->type_name("HRESULT")
        ->group(testing_group)
        ->needs(call);
}

// Which connection an option belongs to is told only in its help text. The one dependency the
// parser enforces here is that of --pcap-limit on --pcap, so other combinations reach the command
// as given.
void declare_network_options(CLI::App& command, network_options& options, bool choose_device) {
    command.add_option("--hart-ip", options.hart_ip,
                       "Talk to a device, or to a sub-device of a gateway or multiplexer (with --device-id or --tag), over "
                       "HART-IP (port 5094 by default) instead of the simulated device")
        ->type_name("HOST[:PORT]");
    command.add_option("--serial", options.serial,
                       "Talk to the device on the loop of a HART modem on this serial port (/dev/ttyUSB0, COM3) instead of the "
                       "simulated device")
        ->type_name("PORT");
    command.add_option("--rts-control", options.rts_control,
                       "With --serial: auto (key the modem with RTS where the port has modem lines, else go on unkeyed and say so), "
                       "always (refuse a port without them) or none")
        ->type_name("auto|always|none")
        ->check(quiet(CLI::IsMember({"auto", "always", "none"})));
    command.add_flag("--udp", options.udp, "With --hart-ip: over UDP instead of TCP");
    CLI::Option* pcap = command.add_option(
        "--pcap", options.pcap,
        "With --hart-ip: write the HART-IP session to FILE as a pcap capture (Wireshark, tshark); FILE is a regular file or a new one, "
        "replaced at the end of the run")
        ->type_name("FILE");
    // The default in the help and the upper bound come from the shared constants, so changing
    // those changes the help and the check together. A limit of 0 is refused.
    command.add_option("--pcap-limit", options.pcap_limit_mib,
                       "With --pcap: the capture's limit in MiB, a positive whole number (default " + std::to_string(default_pcap_limit_mib) +
                           "); packets beyond it are dropped and the report says so")
        ->type_name("MIB")
        ->check(quiet(CLI::Range(1, max_pcap_limit_mib)))
        ->needs(pcap);
    // Without choose_device these three options do not exist for the command, so typing one is a
    // parse error and their fields keep their initial values.
    if (choose_device) {
        command.add_option("--polling-address", options.polling_address,
                           "With --hart-ip or --serial: find the device by command 0 at this polling address, 0 to 15 (default 0)")
            ->type_name("N")
            ->check(quiet(CLI::Range(0, 15)));
        command.add_option("--tag", options.tag,
                           "With --hart-ip or --serial: find the device by command 11 with this tag; behind a gateway, the sub-device "
                           "whose tag (command 84) it is")
            ->type_name("TAG");
        command.add_option("--device-id", options.device_id,
                           "With --hart-ip, the sub-device of a gateway or multiplexer with this device id (decimal or 0x hex; "
                           "qrv410 scan lists them)")
            ->type_name("ID");
    }
    // Declared outside the block above, so a command that does not choose one device takes it too.
    command.add_option("--sub-device-access", options.sub_device_access,
                       "With --device-id or --tag behind a gateway: direct (requests to the sub-device's unique address, the default) "
                       "or 77 (each request wrapped in command 77 to its card and channel)")
        ->type_name("direct|77")
        ->check(quiet(CLI::IsMember({"direct", "77"})));
    // One option serves both connections with different defaults, so the field is left alone when
    // it is not given. The serial default in the help is computed from the link's own function and
    // cannot drift from it.
    command.add_option("--reply-timeout", options.reply_timeout_ms,
                       "With --hart-ip, milliseconds to wait for each answer (default 2000); with --serial, for the start of a reply "
                       "(default " + std::to_string(hart::default_serial_reply_timeout().count()) +
                           ": the slave time-out and an allowance for the modem and a USB adapter); 1 to 600000")
        ->type_name("MS")
        ->check(quiet(CLI::Range(1, 600000)));
}

}  // namespace qrv410

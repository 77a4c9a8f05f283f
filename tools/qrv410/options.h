// The options the commands declare alike: the module and the state and output options, the fault
// injection options, the HART-IP options of the online commands, and the words given to the parser
// in another form than typed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host_operations/fault_options.h"
#include "host_operations/network_device.h"
#include "host_operations/state_options.h"

namespace qrv410 {

using namespace host_operations;

// The words that main hands to the parser in another form than typed (negative numbers that would
// look like options get a zero after the sign), each leading back to the word as typed. Filled
// before the parse; the options whose text values keep what was typed restore them through it.
struct typed_words {
    std::map<std::string, std::string> as_typed;  // the word the parser gets -> the word as typed

    // For CLI::Option::transform: a word handed over in another form back as typed, any other as it is.
    std::function<std::string(std::string)> restore() const;
};

// The heading of the options that exist for testing hosts and the module.
inline constexpr const char* testing_group = "For testing (failures and aborts injected on purpose; not for configuring a device)";

// A check whose range or set the option's help and value name already tell, so that the help does
// not repeat it after the value name.
CLI::Validator quiet(CLI::Validator check);

// --module alone (commands that load the module without a device state).
void add_module_option(CLI::App& command, common_options& options);
// --module and every state and output option.
void add_common_options(CLI::App& command, common_options& options);

// Declares --fail-call, whose help names the calls it counts (`whose`) and says more (`more`), and
// --fail-with, which needs it.
void add_fault_options(CLI::App& command, std::optional<std::string>& fail_call, std::optional<std::string>& fail_with,
                       const std::string& whose, const std::string& more);

// The connection options: --hart-ip, --serial, --rts-control, --udp, --pcap, --pcap-limit,
// --sub-device-access, --reply-timeout and, where a command reaches one device (`choose_device`),
// --polling-address, --tag and --device-id.
void declare_network_options(CLI::App& command, network_options& options, bool choose_device = true);

}  // namespace qrv410

// The options the commands declare alike: the module and the state and output options, the fault
// injection options, and the HART-IP options of the online commands.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host_operations/fault_options.h"
#include "host_operations/network_device.h"
#include "host_operations/state_options.h"

namespace qrv410 {

using namespace host_operations;

// --module alone (commands that load the module without a device state).
void add_module_option(CLI::App& command, common_options& options);
// --module and every state and output option.
void add_common_options(CLI::App& command, common_options& options);

// Declares --fail-call, whose help names the calls it counts (`whose`) and says more (`more`), and
// --fail-with, which needs it.
void add_fault_options(CLI::App& command, std::optional<std::string>& fail_call, std::optional<std::string>& fail_with,
                       const std::string& whose, const std::string& more);

// --hart-ip, --udp, --pcap, --pcap-limit, --polling-address, --tag and --reply-timeout.
void declare_network_options(CLI::App& command, network_options& options);

}  // namespace qrv410

// The simulated transmitter served over HART-IP in the test's own process, for the tool's online
// commands to reach with --hart-ip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "simulator/device.h"
#include "simulator/hart_ip_server.h"

namespace tool_test {

// The factory transmitter served on free loopback ports.
struct served_device {
    explicit served_device(std::optional<std::size_t> silent_after = std::nullopt, std::size_t sessions = 4) : server(device, options(silent_after, sessions)) {}
    static simulator::hart_ip_server_options options(std::optional<std::size_t> silent_after, std::size_t sessions) {
        simulator::hart_ip_server_options result;
        result.port = 0;
        result.silent_after_pdus = silent_after;
        result.max_sessions = sessions;
        return result;
    }
    // --hart-ip and its transport.
    std::vector<std::string> reach(bool udp) const {
        std::vector<std::string> words{"--hart-ip", "127.0.0.1:" + std::to_string(udp ? server.udp_port() : server.tcp_port())};
        if (udp) words.push_back("--udp");
        return words;
    }
    simulator::device_state state() {
        auto lock = server.lock_device();
        return device.state();
    }

    simulator::device device;
    simulator::hart_ip_server server;
};

}  // namespace tool_test

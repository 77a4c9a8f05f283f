// The commands of a transfer report (upload, download, read, write --json), split by who sent them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hart/frame.h"
#include "tests/tool/program_run.h"

namespace tool_test {

using method_command = std::pair<std::string, int>;

// The commands as (number, data of the request) for the host's own, and (method, number) for the
// framing methods' (__XDL__...); the other methods' commands are left out.
struct sent_commands {
    std::vector<std::pair<int, hart::bytes>> host;
    std::vector<method_command> framing;
};

inline sent_commands commands_of(const nlohmann::ordered_json& report) {
    sent_commands sent;
    for (const nlohmann::ordered_json& command : report["commands"]) {
        const int number = command["number"].get<int>();
        if (!command["method"].is_null()) {
            const std::string method = command["method"].get<std::string>();
            if (method.rfind("__XDL__", 0) == 0) sent.framing.emplace_back(method, number);
            continue;
        }
        const auto request = hart::parse_hex(command["request"].get<std::string>());
        EXPECT_TRUE(request.has_value()) << command;
        sent.host.emplace_back(number, hart::read(*request).content.data);
    }
    return sent;
}

}  // namespace tool_test

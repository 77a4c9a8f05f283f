// --fail-call N and --fail-with HRESULT: the host call to fail and the failure it returns, as the
// commands that inject faults read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/com.h"

namespace qrv410 {

// What --fail-call and --fail-with ask for.
struct injected_failure {
    std::uint64_t call;  // from 1
    HRESULT code;
};

// Declares --fail-call, whose help names the calls it counts (`whose`) and says more (`more`), and
// --fail-with, which needs it.
void add_fault_options(CLI::App& command, std::optional<std::string>& fail_call, std::optional<std::string>& fail_with,
                       const std::string& whose, const std::string& more);

// The failure the two options ask for (E_FAIL without --fail-with); nothing without --fail-call.
// A call number that is no whole number from 1 on, or a code that is no failure HRESULT (hex, or
// a name such as E_FAIL), is a usage_error.
std::optional<injected_failure> injected_failure_of(const std::optional<std::string>& fail_call, const std::optional<std::string>& fail_with);

}  // namespace qrv410

// --fail-call N and --fail-with HRESULT: the host call to fail and the failure it returns, as the
// commands that inject faults read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/com.h"

namespace host_operations {

// What --fail-call and --fail-with ask for.
struct injected_failure {
    std::uint64_t call;  // from 1
    HRESULT code;
};


// The failure the two options ask for (E_FAIL without --fail-with); nothing without --fail-call.
// A call number that is no whole number from 1 on, or a code that is no failure HRESULT (hex, or
// a name such as E_FAIL), is a usage_error.
std::optional<injected_failure> injected_failure_of(const std::optional<std::string>& fail_call, const std::optional<std::string>& fail_with);

}  // namespace host_operations

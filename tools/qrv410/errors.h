// The two ways a command fails, by what the exit status tells the caller: bad usage or input
// (2), or a failure of the module or the host (1, with the HRESULT and the error text).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/com.h"

namespace qrv410 {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr const char* exit_status_footer = "Exit status: 0 success, 2 bad usage or input, 1 module or host failure.";

// A command line, a name, a value or a file that the tool cannot take.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that the module or the host reported.
class host_failure : public std::runtime_error {
public:
    host_failure(HRESULT code, const std::string& text) : std::runtime_error(text), code_(code) {}
    HRESULT code() const noexcept { return code_; }

private:
    HRESULT code_;
};

}  // namespace qrv410

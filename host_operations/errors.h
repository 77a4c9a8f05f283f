// The two ways an operation fails: bad usage or input (a name, a value or a file it cannot take),
// or a failure of the module or the host (with the HRESULT and the error text).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/com.h"

namespace host_operations {

// An option, a name, a value or a file that the operation cannot take.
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

}  // namespace host_operations

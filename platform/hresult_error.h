// Failures inside our code: an exception that carries its HRESULT and the error info of the call
// that failed, turned back into an HRESULT once, at the binary boundary.
#pragma once

#include <exception>
#include <string>

#include "com.h"

namespace platform {

class hresult_error : public std::exception {
public:
    // Takes the thread's current error info (if the failing callee left one) along with the code.
    hresult_error(HRESULT code, std::string where);
    hresult_error(const hresult_error& other);
    hresult_error& operator=(const hresult_error& other);
    ~hresult_error() override;

    HRESULT code() const noexcept { return code_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The error info left by the callee (may be null); owned by the exception.
    IErrorInfo* error_info() const noexcept { return info_; }

private:
    HRESULT code_;
    std::string message_;
    IErrorInfo* info_ = nullptr;
};

[[noreturn]] void throw_hresult(HRESULT code, const char* where);

inline void throw_if_failed(HRESULT code, const char* where) {
    if (FAILED(code)) throw_hresult(code, where);
}

// Hex form of an HRESULT as people read it: 0x80004005.
std::string format_hresult(HRESULT code);

}  // namespace platform

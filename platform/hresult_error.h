// Failures inside our code: an exception that carries its HRESULT and the error info of the call
// that failed, turned back into an HRESULT once, at the binary boundary.
#pragma once

#include <exception>
#include <source_location>
#include <string>

#include "com.h"

namespace platform {

class hresult_error : public std::exception {
public:
    // A failed call: the message is "<where> failed with 0x...". Takes the thread's current error
    // info (if the failing callee left one) along with the code.
    hresult_error(HRESULT code, std::string where);
    // A failure described in full by `message`. Only a callee's failure takes the thread's error
    // info: a failure of our own must not pass off what an earlier call left behind as its cause.
    enum class origin { callee, own };
    hresult_error(HRESULT code, std::string message, origin from);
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

// Where a call is made: captured by default at the caller's line (also when a string converts
// to it), with the operation's name where that helps the message.
struct call_site {
    call_site(const char* operation = nullptr, std::source_location where = std::source_location::current()) noexcept
        : operation(operation), where(where) {}
    const char* operation;
    std::source_location where;
};

// "measured_temp.cpp:12 in void qrv::f(...)": the file without its directories.
std::string describe(const std::source_location& where);

// Throws a failed call's HRESULT with "<operation> failed (0x...) at <call site>"; the callee's
// error info travels with it.
[[noreturn]] void throw_failed_call(HRESULT code, const call_site& site);

// The check for every host call the module makes: check(obj->SetLabel(text)).
inline void check(HRESULT code, call_site site = {}) {
    if (FAILED(code)) throw_failed_call(code, site);
}

// Hex form of an HRESULT as people read it: 0x80004005.
std::string format_hresult(HRESULT code);

}  // namespace platform

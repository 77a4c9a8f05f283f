// Failures inside our code: an exception that carries its HRESULT (and, for a failed call, the
// callee's error info), turned back into an HRESULT once, at the binary boundary. It is raised in
// one of two ways, by whose failure it is:
//   check(hr, site)   a call we made failed: "<operation> failed (0x...) at <file>:<line> in <function>",
//                     with the error info the callee left on the thread;
//   fail(hr, words)   a failure of our own: the message is `words` alone and no error info is
//                     taken, since what the thread holds was left by some earlier call.
#pragma once

#include <exception>
#include <source_location>
#include <string>

#include "com.h"

namespace platform {

// Where a call is made: captured by default at the caller's line (also when a string converts
// to it), with the operation's name where that helps the message.
struct call_site {
    call_site(const char* operation = nullptr, std::source_location where = std::source_location::current()) noexcept
        : operation(operation), where(where) {}
    const char* operation;
    std::source_location where;
};

class hresult_error;
namespace detail {
[[noreturn]] void throw_failed_call(HRESULT code, const call_site& site);
}

// A failed call: check(obj->SetLabel(text), "DDVariable.SetLabel"). Success codes pass.
inline void check(HRESULT code, call_site site = {}) {
    if (FAILED(code)) detail::throw_failed_call(code, site);
}

// A failure of our own, in its own words: fail(E_POINTER, "null Kernel").
[[noreturn]] void fail(HRESULT code, std::string words);

class hresult_error : public std::exception {
public:
    hresult_error(const hresult_error& other);
    hresult_error& operator=(const hresult_error& other);
    ~hresult_error() override;

    HRESULT code() const noexcept { return code_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The error info left by the callee of a failed call (null for an own failure, or a callee
    // that left none); owned by the exception.
    IErrorInfo* error_info() const noexcept { return info_; }

private:
    // Takes over `info`'s reference.
    hresult_error(HRESULT code, std::string message, IErrorInfo* info) noexcept;
    friend void detail::throw_failed_call(HRESULT code, const call_site& site);
    friend void fail(HRESULT code, std::string words);

    HRESULT code_;
    std::string message_;
    IErrorInfo* info_ = nullptr;
};

// "measured_temp.cpp:12 in void qrv::f(...)": the file without its directories.
std::string describe(const std::source_location& where);

// Hex form of an HRESULT as people read it: 0x80004005.
std::string format_hresult(HRESULT code);

}  // namespace platform

// Checking host calls: a failed call throws its HRESULT with the place of the call, so that a
// procedure line is the call itself. A null object where the module needs one is a failure too.
#pragma once

#include <source_location>

#include "platform/com_ptr.h"
#include "platform/hresult_error.h"

namespace qrv {

[[noreturn]] void throw_host_failure(HRESULT code, const std::source_location& where);
[[noreturn]] void throw_null_object(const std::source_location& where);

inline void check(HRESULT code, const std::source_location& where = std::source_location::current()) {
    if (FAILED(code)) throw_host_failure(code, where);
}

// A getter's object, which must not be null.
template <class T>
platform::com_ptr<T> checked(platform::com_ptr<T> object, const std::source_location& where = std::source_location::current()) {
    if (!object) throw_null_object(where);
    return object;
}

}  // namespace qrv

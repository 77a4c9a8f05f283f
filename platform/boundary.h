// The one place where exceptions turn into HRESULTs: every exported function and interface
// method runs its body through com_boundary.
#pragma once

#include <new>

#include "com.h"
#include "hresult_error.h"

namespace platform {

// Sets the thread's error info to (source, description).
void set_error_info(olestring_view source, olestring_view description) noexcept;
// Clears the thread's error info (success paths of methods that support error info).
void clear_error_info() noexcept;
// Reports the current exception as an HRESULT and leaves error info behind: the callee's own
// error info where it gave one, else a description made from the failure.
HRESULT report_current_exception(olestring_view source) noexcept;

// The one place where a failure is swallowed: on a path that must not throw (a boundary, a host
// call's bookkeeping), the extras around an HRESULT (setting error info, tracing) run through it.
// If `extra` throws (out of memory, as a rule), the failure is dropped here and the caller goes on:
// it still returns its HRESULT, but the error info or trace entry that `extra` was making may be
// missing. Whether `extra` ran to its end.
template <class Extra>
bool without_throwing(Extra&& extra) noexcept {
    try {
        extra();
        return true;
    } catch (...) {
        return false;
    }
}

// Error info on the thread when the method returns belongs to this call: whatever an earlier call
// left behind is cleared first, so that a later failure cannot pass it on as its own.
template <class Body>
HRESULT com_boundary(olestring_view source, Body&& body) noexcept {
    clear_error_info();
    try {
        body();
        return S_OK;
    } catch (...) {
        return report_current_exception(source);
    }
}

// Out-parameters are checked before anything runs and filled only on success.
template <class T>
void require_pointer(T* pointer) {
    if (!pointer) fail(E_POINTER, "null out-parameter");
}

}  // namespace platform

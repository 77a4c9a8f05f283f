// Internal to refhost: the one path every host call takes (count, inject the armed failure,
// trace, turn exceptions into HRESULT and error info), and the argument descriptions it records.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/objects.h"
#include "refhost/session.h"
#include "refhost/trace.h"

namespace refhost {

inline constexpr const OLECHAR* error_source = OLESTR("refhost");

// VARIANT_BOOL and SHORT are one C++ type: Boolean arguments are wrapped to be recorded as such.
struct boolean_arg {
    VARIANT_BOOL value;
};

inline trace_value trace_arg(LONG v) { return trace_integer{v, 32}; }
inline trace_value trace_arg(SHORT v) { return trace_integer{v, 16}; }
inline trace_value trace_arg(BYTE v) { return trace_integer{v, 8}; }
inline trace_value trace_arg(FLOAT v) { return trace_real{v, 32}; }
inline trace_value trace_arg(DOUBLE v) { return trace_real{v, 64}; }
inline trace_value trace_arg(boolean_arg v) { return v.value != VARIANT_FALSE; }
inline trace_value trace_arg(BSTR v) { return platform::to_utf8(platform::bstr_view(v)); }
inline trace_value trace_arg(const VARIANT& v) { return describe_variant(v); }
template <class T>
    requires std::is_base_of_v<IUnknown, T>
trace_value trace_arg(T* object) {
    return describe_object(object);
}
// By-reference arguments are recorded by the value they point to.
inline trace_value trace_arg(const LONG* v) { return v ? trace_arg(*v) : trace_value{}; }
inline trace_value trace_arg(const BSTR* v) { return v ? trace_arg(*v) : trace_value{}; }
inline trace_value trace_arg(const VARIANT* v) { return v ? trace_arg(*v) : trace_value{}; }
template <class T>
    requires std::is_base_of_v<IUnknown, T>
trace_value trace_arg(T* const* object) {
    return object ? describe_object(*object) : trace_value{};
}

// Runs one host call of `class_name`.`op` against the context's recorder (none: just the body).
// The body returns nothing or the trace_value of its result.
template <class Body, class... Args>
HRESULT run_host_call(host_context* context, const char* class_name, const char* op, Body&& body,
                      const Args&... args) noexcept {
    recorder* calls = context ? &context->trace : nullptr;
    if (calls) {
        if (std::optional<HRESULT> fault = calls->count_call()) {
            try {
                if (calls->tracing()) calls->close(calls->open(class_name, op, {trace_arg(args)...}), {}, *fault);
                platform::set_error_info(error_source, platform::from_utf8(std::string("injected failure of ") +
                                                                          class_name + "." + op));
            } catch (...) {
            }
            return *fault;
        }
    }
    std::optional<std::size_t> slot;
    if (calls && calls->tracing()) {
        try {
            slot = calls->open(class_name, op, {trace_arg(args)...});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    // Error info left over from an earlier failure must not be taken for this call's.
    platform::clear_error_info();
    trace_value result;
    HRESULT hr = platform::com_boundary(error_source, [&] {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>)
            body();
        else
            result = body();
    });
    if (slot) {
        try {
            calls->close(*slot, FAILED(hr) ? trace_value{} : std::move(result), hr);
        } catch (...) {
        }
    }
    return hr;
}

template <class Body, class... Args>
HRESULT host_object::call(const char* op, Body&& body, const Args&... args) noexcept {
    return run_host_call(context_.get(), class_name_, op, std::forward<Body>(body), args...);
}

// ---- helpers for method bodies

template <class T>
void require_out(T* pointer, const char* where) {
    if (!pointer) raise(E_POINTER, std::string(where) + ": null out-parameter");
}

// The refhost object of class C behind an argument: null stays null; an object of another
// class fails with E_INVALIDARG.
template <class C, class I>
com_ptr<C> own_or_null(I* object, const char* where) {
    if (!object) return {};
    C* mine = object_of<C>(object);
    if (!mine) raise(E_INVALIDARG, std::string(where) + ": the object was not made by this host");
    return com_ptr<C>(mine);
}
// As own_or_null, and null fails with E_POINTER.
template <class C, class I>
com_ptr<C> own(I* object, const char* where) {
    if (!object) raise(E_POINTER, std::string(where) + ": null object");
    return own_or_null<C>(object, where);
}

// Hands out a stored object through an interface out-parameter (with a new reference) and
// describes it for the trace.
template <class I, class C>
trace_value put_out(I** result, const com_ptr<C>& object, const char* where) {
    require_out(result, where);
    I* pointer = object.get();
    if (pointer) pointer->AddRef();
    *result = pointer;
    return describe_object(pointer);
}

inline std::string utf8_of(BSTR text) { return platform::to_utf8(platform::bstr_view(text)); }
inline BSTR new_bstr(const std::string& utf8) { return platform::bstr(platform::from_utf8(utf8)).detach(); }
inline bool is_true(VARIANT_BOOL value) noexcept { return value != VARIANT_FALSE; }
// A stored copy of a VARIANT argument (by-reference variants by their value).
platform::variant stored_variant(const VARIANT& value);

}  // namespace refhost

// Internal to refhost: the one path every host call takes (count, inject the armed failure,
// trace, turn exceptions into HRESULT and error info), and the argument descriptions it records.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/host_call_depth.h"
#include "refhost/call_environment.h"
#include "refhost/object_base.h"
#include "refhost/trace.h"

namespace refhost {

inline constexpr const OLECHAR* error_source = OLESTR("refhost");

namespace detail {
// Set while the body of a recorded call runs on this thread: only then do bodies describe their
// results (a description costs copies, conversions and casts that an unrecorded call has no use for).
inline thread_local bool describing_result = false;
}  // namespace detail

// The description of a call's result when the call is recorded, else nothing.
template <class Describe>
trace_value described(Describe&& describe) {
    return detail::describing_result ? describe() : trace_value{};
}

// VARIANT_BOOL and SHORT are one C++ type: Boolean arguments are wrapped to be recorded as such.
struct boolean_arg {
    VARIANT_BOOL value;
};

inline trace_value trace_arg(LONG v) { return trace_integer{v, 32}; }
inline trace_value trace_arg(SHORT v) { return trace_integer{v, 16}; }
inline trace_value trace_arg(BYTE v) { return trace_integer{v, 8}; }
inline trace_value trace_arg(FLOAT v) { return trace_real{v, 32}; }
inline trace_value trace_arg(DOUBLE v) { return trace_real{v, 64}; }
inline trace_value trace_arg(boolean_arg v) { return trace_boolean{v.value}; }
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

// Runs one host call of `class_name`.`op` against the environment's recorder (none: just the body).
// `object` is the receiver (null for a creation through a class factory). The body returns
// nothing or the trace_value of its result.
template <class Body, class... Args>
HRESULT run_host_call(call_environment* context, const host_object* object, const char* class_name, const char* op, Body&& body,
                      const Args&... args) noexcept {
    detail::host_call_scope running;
    recorder* calls = context ? &context->trace : nullptr;
    auto receiver = [&] { return object ? object->receiver() : std::string(class_name); };
    auto identity = [&] { return object ? reinterpret_cast<trace_identity>(const_cast<host_object*>(object)->unknown()) : trace_identity{0}; };
    if (calls) {
        if (std::optional<recorder::injected_fault> fault = calls->count_call()) {
            // The failure is returned even when its trace entry or error info cannot be made.
            platform::without_throwing([&] {
                if (calls->recording()) calls->close(calls->open(class_name, receiver(), identity(), op, {trace_arg(args)...}), {}, fault->hr);
            });
            platform::without_throwing([&] {
                platform::set_error_info(error_source, platform::from_utf8("injected failure of call " + std::to_string(fault->number) +
                                                                          ", " + receiver() + "." + op));
            });
            platform::without_throwing([&] { calls->own_call_done(); });
            return fault->hr;
        }
    }
    std::optional<std::size_t> slot;
    if (calls && calls->recording()) {
        try {
            slot = calls->open(class_name, receiver(), identity(), op, {trace_arg(args)...});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    // Error info left over from an earlier failure must not be taken for this call's.
    platform::clear_error_info();
    trace_value result;
    const bool outer_describing = std::exchange(detail::describing_result, slot.has_value());
    HRESULT hr = platform::com_boundary(error_source, [&] {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>)
            body();
        else
            result = body();
    });
    detail::describing_result = outer_describing;
    if (slot) platform::without_throwing([&] { calls->close(*slot, FAILED(hr) ? trace_value{} : std::move(result), hr); });
    if (calls) platform::without_throwing([&] { calls->own_call_done(); });
    return hr;
}

template <class Body, class... Args>
HRESULT host_object::call(const char* op, Body&& body, const Args&... args) noexcept {
    return run_host_call(context_.get(), this, class_name_, op, std::forward<Body>(body), args...);
}

// ---- helpers for method bodies

template <class T>
void require_out(T* pointer, const char* where) {
    if (!pointer) platform::fail(E_POINTER, std::string(where) + ": null out-parameter");
}

// The refhost object of class C behind an argument: null stays null; an object of another
// class fails with E_INVALIDARG.
template <class C, class I>
com_ptr<C> own_or_null(I* object, const char* where) {
    if (!object) return {};
    C* mine = object_of<C>(object);
    if (!mine) platform::fail(E_INVALIDARG, std::string(where) + ": the object was not made by this host");
    return com_ptr<C>(mine);
}
// As own_or_null, and null fails with E_POINTER.
template <class C, class I>
com_ptr<C> own(I* object, const char* where) {
    if (!object) platform::fail(E_POINTER, std::string(where) + ": null object");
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
    return described([&] { return describe_object(pointer); });
}

inline std::string utf8_of(BSTR text) { return platform::to_utf8(platform::bstr_view(text)); }
inline BSTR new_bstr(const std::string& utf8) { return platform::bstr(platform::from_utf8(utf8)).detach(); }
// The value of a Boolean argument: VARIANT_TRUE or VARIANT_FALSE, anything else fails with
// E_INVALIDARG (C++ `true` converts to 1, which a host must not take for -1).
bool boolean_value(VARIANT_BOOL value, const char* where);
// A stored copy of a VARIANT argument (by-reference variants by their value); a Boolean in it
// must be VARIANT_TRUE or VARIANT_FALSE (E_INVALIDARG otherwise).
platform::variant stored_variant(const VARIANT& value, const char* where);

// The entry at a 1-based position of a list that hands out its entries (DISP_E_BADINDEX outside).
template <class Entry>
Entry* entry_at(const std::vector<com_ptr<Entry>>& entries, LONG position, const char* where) {
    if (position < 1 || position > static_cast<long long>(entries.size()))
        platform::fail(DISP_E_BADINDEX, std::string(where) + ": position " + std::to_string(position) + " is outside 1.." + std::to_string(entries.size()));
    return entries[static_cast<std::size_t>(position - 1)].get();
}

// Sets the flag at `index` of a fixed set of flags (E_INVALIDARG outside it).
template <std::size_t N>
void set_flag(std::array<bool, N>& flags, LONG index, bool value, const char* where) {
    if (index < 0 || index >= static_cast<LONG>(N))
        platform::fail(E_INVALIDARG, std::string(where) + ": flag index " + std::to_string(index) + " is outside 0.." + std::to_string(N - 1));
    flags[static_cast<std::size_t>(index)] = value;
}

// Position of an optional by-reference Before or After argument (none counts as 0).
inline LONG optional_position(const LONG* position) noexcept { return position ? *position : 0; }

}  // namespace refhost

// SetRef and Item are the same for every item class.
#define REFHOST_ITEM_BINDING(Class)                                                                  \
    HRESULT Class::SetRef(IDDItemRef** Ref) { return call("SetRef", [&] { bind(Ref); }, Ref); }      \
    HRESULT Class::Item(IDDItem** result) { return call("Item", [&] { return view_out(result); }); }

// Setters of the same shape, written once.
#define REFHOST_TEXT_SETTER(Class, Op, member) \
    HRESULT Class::Op(BSTR Text) { return call(#Op, [&] { member.set(utf8_of(Text)); }, Text); }

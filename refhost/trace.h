// Host-call trace and fault injection: what the module asked of the host, in order, and the means
// to make the n-th host call fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/com.h"

namespace refhost {

// An integer argument with the width of its COM type: 8 (BYTE, unsigned), 16 (SHORT), 32 (LONG).
struct trace_integer {
    std::int64_t value = 0;
    int bits = 32;
    friend bool operator==(const trace_integer&, const trace_integer&) = default;
};

// A floating-point argument: 32 bits (FLOAT) or 64 bits (DOUBLE).
struct trace_real {
    double value = 0;
    int bits = 64;
    friend bool operator==(const trace_real&, const trace_real&) = default;
};

// An item reference (DDItemRef) by what it names.
struct trace_ref {
    std::string name;
    LONG kind = 0;
    friend bool operator==(const trace_ref&, const trace_ref&) = default;
};

// The bytes a DDByteString held when it was passed.
struct trace_bytes {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const trace_bytes&, const trace_bytes&) = default;
};

// Any other host object, by its class name ("DDTypeSpec"); objects that refhost did not make are
// "foreign".
struct trace_object {
    std::string class_name;
    friend bool operator==(const trace_object&, const trace_object&) = default;
};

// A VARIANT, kept with its type. The content follows the type: integer for I2/I4/UI1, double for
// R4/R8, bool for BOOL, text for BSTR, nothing for EMPTY/NULL, and the object's description for
// UNKNOWN/DISPATCH (nothing for a null object). Types outside that set keep only their type.
struct trace_variant {
    VARTYPE type = VT_EMPTY;
    std::variant<std::monostate, std::int64_t, double, bool, std::string, trace_ref, trace_bytes, trace_object> content;
    friend bool operator==(const trace_variant&, const trace_variant&) = default;
};

// One argument or result of a host call. Nothing (monostate) stands for "no result" and for a
// null object pointer. Texts are UTF-8.
struct trace_value {
    using content_type =
        std::variant<std::monostate, bool, trace_integer, trace_real, std::string, trace_variant, trace_ref, trace_bytes, trace_object>;
    content_type content;

    trace_value() = default;
    template <class T>
        requires(!std::is_same_v<std::decay_t<T>, trace_value> && std::is_constructible_v<content_type, T>)
    trace_value(T value) : content(std::move(value)) {}
    trace_value(const char* text) : content(std::string(text)) {}

    bool is_nothing() const noexcept { return std::holds_alternative<std::monostate>(content); }
    template <class T>
    const T* get_if() const noexcept { return std::get_if<T>(&content); }
    friend bool operator==(const trace_value&, const trace_value&) = default;
};

// Shorthands for expected values in tests and for the tool.
inline trace_value i16(std::int64_t v) { return trace_integer{v, 16}; }
inline trace_value i32(std::int64_t v) { return trace_integer{v, 32}; }
inline trace_value u8(std::int64_t v) { return trace_integer{v, 8}; }
inline trace_value ref_value(std::string name, LONG kind) { return trace_ref{std::move(name), kind}; }
inline trace_value object_value(std::string class_name) { return trace_object{std::move(class_name)}; }

// Description of a VARIANT as the trace keeps it (by-reference variants by the value they point to).
trace_value describe_variant(const VARIANT& value);
// Description of an interface pointer: a reference by name and kind, a byte string by its bytes,
// any other object by its class name, null as nothing.
trace_value describe_object(IUnknown* object);

// One host call: class ("DDVariable"), operation (the interface member's name, "SetLabel", or
// "CreateInstance" for creation through a class factory), arguments in declaration order
// (by-reference arguments by the value they point to), result (nothing for operations without
// one or for failed calls) and the HRESULT the call returned.
struct trace_entry {
    std::string class_name;
    std::string op;
    std::vector<trace_value> args;
    trace_value result;
    HRESULT hr = S_OK;
};

// Records host calls on request and injects failures. Every host call of a session passes
// through here once, before anything else happens: it is counted, fails if it is the armed call,
// and otherwise is recorded at its start (so that calls nested in it, such as the attribute
// computation that a Kernel resolve triggers, follow it in the trace) and completed with its
// result when it returns.
class recorder {
public:
    void set_tracing(bool on) noexcept { tracing_ = on; }
    bool tracing() const noexcept { return tracing_; }
    const std::vector<trace_entry>& entries() const noexcept { return entries_; }
    // Hands out the entries recorded so far and starts an empty trace.
    std::vector<trace_entry> take_entries();
    void clear() noexcept { entries_.clear(); }

    // Makes the n-th host call from now on (n >= 1, counting every class and operation) fail
    // with `hr` (a failure code), without any other effect; error info names the class and the
    // operation. One call fails, then the recorder is disarmed.
    void fail_call(std::uint64_t n, HRESULT hr);
    void disarm() noexcept { armed_.reset(); }
    bool armed() const noexcept { return armed_.has_value(); }
    // Host calls counted since the recorder was made (whether tracing or not).
    std::uint64_t calls() const noexcept { return calls_; }

    // ---- used by the host objects for every call
    // Counts one call; the HRESULT to fail it with when it is the armed one.
    std::optional<HRESULT> count_call() noexcept;
    std::size_t open(std::string class_name, std::string op, std::vector<trace_value> args);
    void close(std::size_t slot, trace_value result, HRESULT hr);

private:
    struct armed_fault {
        std::uint64_t at_call;
        HRESULT hr;
    };
    bool tracing_ = false;
    std::uint64_t calls_ = 0;
    std::optional<armed_fault> armed_;
    std::vector<trace_entry> entries_;
};

}  // namespace refhost

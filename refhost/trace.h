// Host-call trace and fault injection: what the module asked of the host, in order, and the means
// to make the n-th host call fail.
#pragma once

#include <cstdint>
#include <functional>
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

// Which object a call was made on or handed over: its interface pointer while the object lives (a
// later object may reuse the address; it first appears as a call's result or a new argument).
// Zero when unknown. Descriptions compare equal whatever their identities: a trace states what
// was passed, and the identities serve a replay of the calls.
using trace_identity = std::uintptr_t;

// An item reference (DDItemRef) by what it names.
struct trace_ref {
    std::string name;
    LONG kind = 0;
    trace_identity identity = 0;
    friend bool operator==(const trace_ref& a, const trace_ref& b) { return a.name == b.name && a.kind == b.kind; }
};

// The bytes a DDByteString held when it was passed.
struct trace_bytes {
    std::vector<std::uint8_t> bytes;
    trace_identity identity = 0;
    friend bool operator==(const trace_bytes& a, const trace_bytes& b) { return a.bytes == b.bytes; }
};

// A Boolean (VARIANT_BOOL) with its raw value: VARIANT_TRUE (-1) and VARIANT_FALSE (0) are the only
// values a host takes, so that a 1 where -1 belongs shows as what it was.
struct trace_boolean {
    VARIANT_BOOL raw = VARIANT_FALSE;
    friend bool operator==(const trace_boolean&, const trace_boolean&) = default;
};

// Any other host object, by its class name ("DDTypeSpec"); objects that refhost did not make are
// "foreign".
struct trace_object {
    std::string class_name;
    trace_identity identity = 0;
    friend bool operator==(const trace_object& a, const trace_object& b) { return a.class_name == b.class_name; }
};

// A VARIANT, kept with its type. The content follows the type: integer for I2/I4/UI1, double for
// R4/R8, the raw Boolean for BOOL, text for BSTR, nothing for EMPTY/NULL, and the object's description for
// UNKNOWN/DISPATCH (nothing for a null object). Types outside that set keep only their type.
struct trace_variant {
    VARTYPE type = VT_EMPTY;
    std::variant<std::monostate, std::int64_t, double, trace_boolean, std::string, trace_ref, trace_bytes, trace_object> content;
    friend bool operator==(const trace_variant&, const trace_variant&) = default;
};

// One argument or result of a host call. Nothing (monostate) stands for "no result" and for a
// null object pointer. Texts are UTF-8.
struct trace_value {
    using content_type =
        std::variant<std::monostate, trace_boolean, trace_integer, trace_real, std::string, trace_variant, trace_ref, trace_bytes, trace_object>;
    content_type content;

    trace_value() = default;
    // A C++ bool is recorded as the Boolean a host passes for it (-1 or 0).
    trace_value(bool value) : content(trace_boolean{value ? VARIANT_TRUE : VARIANT_FALSE}) {}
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
inline trace_value raw_boolean(VARIANT_BOOL raw) { return trace_boolean{raw}; }

// One host call: class ("DDVariable"), the receiving object ("DDVariable(measured_unit)" for an
// item bound to a name, else the class) and its identity, operation (the interface member's name, "SetLabel", or
// "CreateInstance" for creation through a class factory), arguments in declaration order
// (by-reference arguments by the value they point to), result (nothing for operations without
// one or for failed calls), the HRESULT the call returned, and its nesting depth: 0 for the calls
// of the computation being traced, 1 for the calls of an item computation that a call of depth 0
// started (a Kernel resolve computing the item first), and so on.
struct trace_entry {
    std::string class_name;
    std::string op;
    std::vector<trace_value> args;
    trace_value result;
    HRESULT hr = S_OK;
    std::string receiver;
    unsigned depth = 0;
    trace_identity receiver_identity = 0;  // zero for a creation through a class factory
};

// Records host calls on request and injects failures. Every host call of a session passes
// through here once, before anything else happens: it is counted, fails if it is the armed call,
// and otherwise is recorded at its start (so that calls nested in it follow it in the trace) and
// completed with its result when it returns.
//
// Counting and recording see a computation's own calls only (depth 0). The calls of an item
// computation that the host starts on its own while serving a call (computing an item on its
// first resolve) run one level deeper: they are never counted, never fail by injection, and are
// recorded only when nested tracing is on. So the trace and the numbering of calls are the same
// whether the items a computation reads were computed before or not.
class recorder {
public:
    void set_tracing(bool on) noexcept { tracing_ = on; }
    bool tracing() const noexcept { return tracing_; }
    // Also records the calls of nested computations, each with its depth.
    void set_nested_tracing(bool on) noexcept { nested_tracing_ = on; }
    bool nested_tracing() const noexcept { return nested_tracing_; }
    const std::vector<trace_entry>& entries() const noexcept { return entries_; }
    // Hands out the entries recorded so far and starts an empty trace.
    std::vector<trace_entry> take_entries();
    void clear() noexcept { entries_.clear(); }

    // Makes the n-th own host call from now on (n >= 1, counting every class and operation)
    // fail with `hr` (a failure code), without any other effect; error info names the call. One
    // call fails, then the recorder is disarmed.
    void fail_call(std::uint64_t n, HRESULT hr);
    void disarm() noexcept { armed_.reset(); }
    bool armed() const noexcept { return armed_.has_value(); }
    // Own host calls counted since the recorder was made (whether tracing or not).
    std::uint64_t calls() const noexcept { return calls_; }
    // Called after each own host call has done its work (also a failed one), with its number as
    // calls() counts it: lets a test see the host objects as each call left them. Empty: none.
    void observe_own_calls(std::function<void(std::uint64_t call)> observer) { observer_ = std::move(observer); }

    // Nesting depth of the calls being made now.
    unsigned depth() const noexcept { return depth_; }
    // One level of nesting for as long as it lives: the host computing an item on its own.
    class nested_scope {
    public:
        explicit nested_scope(recorder& calls) noexcept : calls_(calls) { ++calls_.depth_; }
        ~nested_scope() { --calls_.depth_; }
        nested_scope(const nested_scope&) = delete;
        nested_scope& operator=(const nested_scope&) = delete;

    private:
        recorder& calls_;
    };

    // ---- used by the host objects for every call
    // The armed failure: its HRESULT and the number fail_call gave.
    struct injected_fault {
        HRESULT hr;
        std::uint64_t number;
    };
    // Counts one call; the failure to inject when it is the armed one. Nested calls are neither
    // counted nor failed.
    std::optional<injected_fault> count_call() noexcept;
    // An own call (counted at depth 0) has returned: tells the observer.
    void own_call_done() const {
        if (observer_ && depth_ == 0) observer_(calls_);
    }
    // Whether a call made now is recorded.
    bool recording() const noexcept { return tracing_ && (depth_ == 0 || nested_tracing_); }
    std::size_t open(std::string class_name, std::string receiver, trace_identity receiver_identity, std::string op,
                     std::vector<trace_value> args);
    void close(std::size_t slot, trace_value result, HRESULT hr);

private:
    struct armed_fault {
        std::uint64_t at_call;
        injected_fault fault;
    };
    bool tracing_ = false;
    bool nested_tracing_ = false;
    unsigned depth_ = 0;
    std::uint64_t calls_ = 0;
    std::optional<armed_fault> armed_;
    std::vector<trace_entry> entries_;
    std::function<void(std::uint64_t)> observer_;
};

}  // namespace refhost

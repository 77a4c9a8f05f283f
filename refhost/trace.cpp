// The call recorder and the descriptions of arguments it keeps.
#include "refhost/trace.h"

#include <stdexcept>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "platform/variant.h"
#include "refhost/objects.h"

namespace refhost {

// Keeps the list of recorded calls, numbers the calls made at depth 0, and turns COM arguments
// into values that can be compared later. A call is first counted by count_call, which may hand
// back the armed failure; a recorded call then gets a slot from open and its outcome from close.
// The describe functions copy names, bytes and numbers out of live objects, so an entry stays
// readable after the objects change or die. Taking the entries leaves the call count and an armed
// failure untouched.
std::vector<trace_entry> recorder::take_entries() {
    std::vector<trace_entry> taken;
    taken.swap(entries_);
    return taken;
}

void recorder::fail_call(std::uint64_t n, HRESULT hr) {
    if (n == 0 || SUCCEEDED(hr)) {
        // A success code or call 0 would inject nothing; refuse rather than arm a no-op.
        throw std::invalid_argument("fail_call needs n >= 1 and a failure HRESULT");
    }
    // The relative number becomes an absolute one: with 5 calls counted, n = 2 arms call 7. Arming
    // again replaces an earlier failure that has not fired.
    armed_ = armed_fault{calls_ + n, {hr, n}};
}

std::optional<recorder::injected_fault> recorder::count_call() noexcept {
    // Nested calls leave before the increment, so computing an item on demand does not shift the
    // number of the call to fail.
    if (depth_ > 0) return std::nullopt;
    ++calls_;
    if (armed_ && armed_->at_call == calls_) {
        // Copied before the reset, which destroys the stored fault; disarming here makes the
        // failure happen once.
        injected_fault fault = armed_->fault;
        armed_.reset();
        return fault;
    }
    return std::nullopt;
}

std::size_t recorder::open(std::string class_name, std::string receiver, trace_identity receiver_identity, std::string op,
                           std::vector<trace_value> args) {
    // Until close runs, the entry shows no result and S_OK. The caller gets an index, not a
    // reference, because nested calls can grow the vector and move its entries.
    entries_.push_back(trace_entry{std::move(class_name), std::move(op), std::move(args), {}, S_OK, std::move(receiver), depth_, receiver_identity});
    return entries_.size() - 1;
}

void recorder::close(std::size_t slot, trace_value result, HRESULT hr) {
    // The trace may have been taken or cleared while the call ran.
    if (slot >= entries_.size()) return;
    entries_[slot].result = std::move(result);
    entries_[slot].hr = hr;
}

trace_value describe_object(IUnknown* object) {
    if (!object) return {};
    const auto identity = reinterpret_cast<trace_identity>(object);
    // The specific types are tried before host_object, which would yield only a class name.
    if (auto* ref = dynamic_cast<DDItemRef*>(object))
        return trace_ref{ref->name.get(), ref->kind.get(), identity};
    if (auto* bytes = dynamic_cast<DDByteString*>(object)) return trace_bytes{bytes->bytes, identity};
    if (auto* mine = dynamic_cast<host_object*>(object)) return trace_object{mine->class_name(), identity};
    return trace_object{"foreign", identity};
}

trace_value describe_variant(const VARIANT& value) {
    platform::variant plain;
    // VariantCopyInd follows a by-reference variant to its value. If it fails, only the base type
    // is kept: VT_BYREF | VT_I4 is recorded as VT_I4 without content.
    if (FAILED(VariantCopyInd(plain.address(), const_cast<VARIANT*>(&value)))) return trace_variant{static_cast<VARTYPE>(value.vt & VT_TYPEMASK), {}};
    const VARIANT& v = plain.get();
    trace_variant out{v.vt, {}};
    switch (v.vt) {
    case VT_I2: out.content = std::int64_t{v.iVal}; break;
    case VT_I4: out.content = std::int64_t{v.lVal}; break;
    case VT_UI1: out.content = std::int64_t{v.bVal}; break;
    case VT_R4: out.content = double{v.fltVal}; break;
    case VT_R8: out.content = v.dblVal; break;
    case VT_BOOL: out.content = trace_boolean{v.boolVal}; break;
    case VT_BSTR: out.content = platform::to_utf8(platform::bstr_view(v.bstrVal)); break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        trace_value object = describe_object(v.punkVal);
        std::visit(
            [&](auto&& described) {
                using T = std::decay_t<decltype(described)>;
                // The variant's content type has no alternative for the other descriptions, so
                // assigning them would not compile; a null object leaves the content empty.
                if constexpr (std::is_same_v<T, trace_ref> || std::is_same_v<T, trace_bytes> || std::is_same_v<T, trace_object>)
                    out.content = described;
            },
            object.content);
        break;
    }
    default: break;
    }
    return out;
}

}  // namespace refhost

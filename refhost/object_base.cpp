// The host-object base and the descriptions of objects and variants that the trace keeps.
#include "refhost/object_base.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/bstr.h"
#include "platform/thread_exit.h"
#include "platform/utf.h"
#include "platform/variant.h"

namespace refhost {

namespace {
// The number of live objects, counted per thread in a cache line of its own so that hosts on
// several threads do not contend for one counter (every object made and released counts);
// live_objects() sums them. A counter outlives its thread (objects may outlive it) and is taken
// over by the next new thread.
struct alignas(64) object_counter {
    std::atomic<long> count{0};
    bool in_use = false;  // guarded by counters_mutex
};
std::mutex counters_mutex;
// Never destroyed: objects may be released during static destruction.
std::vector<object_counter*>& counters() {
    static auto* all = new std::vector<object_counter*>();
    return *all;
}

object_counter& own_counter() {
    thread_local object_counter* mine = nullptr;
    if (!mine) {
        std::lock_guard lock(counters_mutex);
        for (object_counter* counter : counters())
            if (!counter->in_use) {
                mine = counter;
                break;
            }
        if (!mine) {
            counters().reserve(counters().size() + 1);
            mine = new object_counter();
            counters().push_back(mine);
        }
        mine->in_use = true;
        platform::at_thread_exit([](void* counter) {
            std::lock_guard lock(counters_mutex);
            static_cast<object_counter*>(counter)->in_use = false;
        }, mine);
    }
    return *mine;
}
}  // namespace

long live_objects() noexcept {
    std::lock_guard lock(counters_mutex);
    long sum = 0;
    for (const object_counter* counter : counters()) sum += counter->count.load();
    return sum;
}

host_object::host_object(const char* class_name, std::shared_ptr<call_environment> context)
    : class_name_(class_name), context_(std::move(context)) {
    own_counter().count.fetch_add(1, std::memory_order_relaxed);
}

host_object::~host_object() { own_counter().count.fetch_sub(1, std::memory_order_relaxed); }

trace_value describe_object(IUnknown* object) {
    if (!object) return {};
    const auto identity = reinterpret_cast<trace_identity>(object);
    if (auto* mine = dynamic_cast<host_object*>(object)) return mine->description(identity);
    return trace_object{"foreign", identity};
}

trace_value describe_variant(const VARIANT& value) {
    platform::variant plain;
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

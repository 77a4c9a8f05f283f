// The host-object and item bases, and the helpers every object family uses.
#include "refhost/object_base.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/thread_exit.h"
#include "refhost/host_call.h"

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

bool boolean_value(VARIANT_BOOL value, const char* where) {
    if (value == VARIANT_TRUE) return true;
    if (value == VARIANT_FALSE) return false;
    platform::fail(E_INVALIDARG, std::string(where) + ": " + std::to_string(value) + " is no Boolean (VARIANT_TRUE -1 or VARIANT_FALSE 0)");
}

platform::variant stored_variant(const VARIANT& value, const char* where) {
    platform::variant copy;
    platform::check(VariantCopyInd(copy.address(), const_cast<VARIANT*>(&value)), "VariantCopyInd");
    if (copy.type() == VT_BOOL) boolean_value(copy.get().boolVal, where);
    return copy;
}

long live_objects() noexcept {
    std::lock_guard lock(counters_mutex);
    long sum = 0;
    for (const object_counter* counter : counters()) sum += counter->count.load();
    return sum;
}

host_object::host_object(const char* class_name, std::shared_ptr<host_context> context)
    : class_name_(class_name), context_(std::move(context)) {
    own_counter().count.fetch_add(1, std::memory_order_relaxed);
}

host_object::~host_object() { own_counter().count.fetch_sub(1, std::memory_order_relaxed); }

item_object::item_object(const char* class_name, host::item_kind kind, std::shared_ptr<host_context> context)
    : host_object(class_name, std::move(context)), kind_(kind) {}

item_object::~item_object() = default;

std::string item_object::name() const { return ref_ ? ref_->name.get() : std::string(); }

std::string item_object::receiver() const {
    return ref_ ? std::string(class_name()) + "(" + ref_->name.get() + ")" : std::string(class_name());
}

void item_object::bind_ref(com_ptr<DDItemRef> ref) { ref_ = std::move(ref); }

void item_object::bind(IDDItemRef** ref) {
    if (!ref) platform::fail(E_POINTER, std::string(class_name()) + ".SetRef: null argument");
    ref_ = own<DDItemRef>(*ref, "SetRef");
}

trace_value item_object::view_out(IDDItem** result) {
    require_out(result, "Item");
    *result = make_item_view(*this).detach();
    return described([&] { return describe_object(*result); });
}

void item_object::begin_compute() {
    if (filled_) reset_attributes();
    filled_ = true;
    computed = false;
}

void item_object::end_compute(std::uint64_t values_version) noexcept {
    computed = true;
    computed_version_ = values_version;
}

}  // namespace refhost

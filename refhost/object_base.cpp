// The host-object and item bases, and the helpers every object family uses.
#include "refhost/object_base.h"

#include <atomic>

#include "refhost/host_call.h"

namespace refhost {

namespace {
std::atomic<long> live_count{0};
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

long live_objects() noexcept { return live_count.load(); }

host_object::host_object(const char* class_name, std::shared_ptr<host_context> context)
    : class_name_(class_name), context_(std::move(context)) {
    ++live_count;
}

host_object::~host_object() { --live_count; }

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
    return describe_object(*result);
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

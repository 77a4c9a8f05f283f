// The argument checks of host calls.
#include "refhost/host_call.h"

namespace refhost {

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

}  // namespace refhost

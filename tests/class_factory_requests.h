// The requests that every class factory answers by one contract, as a table for the tests of the
// platform's factory and of the factories built on it.
#pragma once

#include <vector>

#include "platform/com.h"

namespace factory_test {

// An out-parameter starts at this value, so that "left as it was" and "set to null" differ.
inline void* const untouched = reinterpret_cast<void*>(0x1234);

struct create_request {
    const char* title;
    bool null_pointer;  // CreateInstance is given no out-parameter at all
    IUnknown* outer;
    const IID& iid;
    HRESULT expected;
    bool makes_object;  // whether the class is asked for an object (refusals before that are not)
};

// `outer`: an object to offer for aggregation; `unsupported`: an interface the class lacks;
// `own`: the class's interface.
inline std::vector<create_request> create_requests(IUnknown* outer, const IID& unsupported, const IID& own) {
    return {
        {"a null out-parameter", true, nullptr, own, E_POINTER, false},
        {"an outer object", false, outer, platform::iid_of<IUnknown>(), CLASS_E_NOAGGREGATION, false},
        {"an unsupported interface", false, nullptr, unsupported, E_NOINTERFACE, true},
        {"IUnknown", false, nullptr, platform::iid_of<IUnknown>(), S_OK, true},
        {"the class's interface", false, nullptr, own, S_OK, true},
    };
}

}  // namespace factory_test

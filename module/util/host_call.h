// Checking host calls: a failed call throws its HRESULT with the place of the call, so that a
// procedure line is the call itself; a null object where the module needs one is a failure too.
#pragma once

#include "module/util/host_objects.h"
#include "platform/hresult_error.h"

namespace qrv {

using platform::check;

// A getter's object, which must not be null.
template <class T>
platform::com_ptr<T> checked(platform::com_ptr<T> object, platform::call_site site = {}) {
    if (!object) throw_no_object(site);
    return object;
}

}  // namespace qrv

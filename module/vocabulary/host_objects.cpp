// The failure for an object the host did not hand out.
#include "module/vocabulary/host_objects.h"

#include <string>

namespace qrv {

void throw_no_object(const platform::call_site& site) {
    std::string message = site.operation ? site.operation : "host call";
    message += " answered no object (" + platform::format_hresult(E_POINTER) + ") at " + platform::describe(site.where);
    throw platform::hresult_error(E_POINTER, std::move(message), platform::hresult_error::origin::own);
}

}  // namespace qrv

// The failure for an object the host did not hand out.
#include "module/vocabulary/host_objects.h"

#include <string>

namespace qrv {

std::string answered_no_object(const platform::call_site& site) {
    std::string words = site.operation ? site.operation : "host call";
    return words + " answered no object (" + platform::format_hresult(E_POINTER) + ") at " + platform::describe(site.where);
}

}  // namespace qrv

// Creating item references, and the failure for an object the host did not hand out.
#include "module/util/host_objects.h"

#include <string>

namespace qrv {

std::string answered_no_object(const platform::call_site& site) {
    std::string words = site.operation ? site.operation : "host call";
    return words + " answered no object (" + platform::format_hresult(E_POINTER) + ") at " + platform::describe(site.where);
}

platform::com_ptr<IDDItemRef> make_item_ref(olestring_view name, host::item_kind kind) {
    auto ref = create_host_object<IDDItemRef>(CLSID_DDItemRef, "CoCreateInstance(DDItemRef)");
    platform::bstr text(name);
    platform::check(ref->Init(text.get(), host::code_of(kind)), "DDItemRef.Init");
    return ref;
}

}  // namespace qrv

// Creating item references and reaching the host's registry.
#include "module/util/host_objects.h"

namespace qrv {

platform::com_ptr<IDDItemRef> make_item_ref(olestring_view name, item_kind kind) {
    auto ref = create_host_object<IDDItemRef>(CLSID_DDItemRef);
    platform::bstr text(name);
    platform::throw_if_failed(ref->Init(text.get(), static_cast<LONG>(kind)), "DDItemRef.Init");
    return ref;
}

platform::com_ptr<IDDItemRegistry> registry_of(IComponentModel* component_model) {
    platform::com_ptr<IDDItemRegistry> registry;
    platform::throw_if_failed(component_model->Registry(registry.put()), "ComponentModel.Registry");
    return registry;
}

}  // namespace qrv

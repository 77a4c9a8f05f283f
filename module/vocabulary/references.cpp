// Item references and resolving them.
#include "module/vocabulary/references.h"

namespace qrv {

// Turns item names into host objects in two steps: a fresh reference is initialised with the name
// and the code of its kind, then the context's kernel resolves that reference to a variable, array
// or collection. The kind follows from the static type of the name, so a caller can't pair a name
// with the wrong resolver.
platform::com_ptr<IDDItemRef> new_item_ref(text name, host::item_kind kind) {
    auto ref = new_host_object<IDDItemRef>("CoCreateInstance(DDItemRef)");
    check(ref->Init(name.bstr(), host::code_of(kind)), "DDItemRef.Init");
    return ref;
}

platform::com_ptr<IDDVariable> resolve_variable(const call_context& context, variable_name name) {
    auto ref = new_item_ref(name);
    // The local owns the reference until the call returns; get receives only a borrowed pointer.
    return get(context.kernel, &IKernel::ResolveVariable, "Kernel.ResolveVariable", ref.get());
}

platform::com_ptr<IDDArray> resolve_array(const call_context& context, array_name name) {
    auto ref = new_item_ref(name);
    return get(context.kernel, &IKernel::ResolveArray, "Kernel.ResolveArray", ref.get());
}

platform::com_ptr<IDDItemCollection> resolve_collection(const call_context& context, collection_name name) {
    auto ref = new_item_ref(name);
    return get(context.kernel, &IKernel::ResolveCollection, "Kernel.ResolveCollection", ref.get());
}

platform::com_ptr<IDDVariable> as_variable(IDDItem* item) {
    return get(item, &IDDItem::AsVariable, "DDItem.AsVariable");
}

platform::com_ptr<IDDArray> as_array(IDDItem* item) {
    return get(item, &IDDItem::AsArray, "DDItem.AsArray");
}

platform::com_ptr<IDDItemCollection> as_collection(IDDItem* item) {
    return get(item, &IDDItem::AsCollection, "DDItem.AsCollection");
}

}  // namespace qrv

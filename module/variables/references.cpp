// Item references and resolving them.
#include "module/variables/references.h"

namespace qrv {

platform::com_ptr<IDDItemRef> new_item_ref(text name, host::item_kind kind) {
    // Creation and initialisation are two steps. The reference names nothing until Init has run,
    // so it is returned after the result of Init has passed check.
    auto ref = new_host_object<IDDItemRef>();
    check(ref->Init(name.bstr(), host::code_of(kind)));
    return ref;
}

platform::com_ptr<IDDVariable> resolve_variable(const call_context& context, variable_name name) {
    // The one-argument overload takes the kind from the type of the name, so name and kind cannot
    // disagree here.
    auto ref = new_item_ref(name);
    platform::com_ptr<IDDVariable> variable;
    // put() lends the address of the still empty pointer for the kernel to fill. The call's result
    // goes through check first, then the pointer itself through checked, before a caller sees it.
    check(context.kernel->ResolveVariable(ref.get(), variable.put()));
    return checked(std::move(variable));
}

platform::com_ptr<IDDArray> resolve_array(const call_context& context, array_name name) {
    auto ref = new_item_ref(name);
    platform::com_ptr<IDDArray> array;
    check(context.kernel->ResolveArray(ref.get(), array.put()));
    return checked(std::move(array));
}

platform::com_ptr<IDDItemCollection> resolve_collection(const call_context& context, collection_name name) {
    auto ref = new_item_ref(name);
    platform::com_ptr<IDDItemCollection> collection;
    check(context.kernel->ResolveCollection(ref.get(), collection.put()));
    return checked(std::move(collection));
}

// The item is used at once without a null test, so the caller must pass a valid one and keep it
// alive during the call.
platform::com_ptr<IDDVariable> as_variable(IDDItem* item) {
    platform::com_ptr<IDDVariable> variable;
    check(item->AsVariable(variable.put()));
    return checked(std::move(variable));
}

platform::com_ptr<IDDArray> as_array(IDDItem* item) {
    platform::com_ptr<IDDArray> array;
    check(item->AsArray(array.put()));
    return checked(std::move(array));
}

platform::com_ptr<IDDItemCollection> as_collection(IDDItem* item) {
    platform::com_ptr<IDDItemCollection> collection;
    check(item->AsCollection(collection.put()));
    return checked(std::move(collection));
}

}  // namespace qrv

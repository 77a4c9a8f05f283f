// Reading objects from the host and creating host objects. A host may answer success with no
// object (a getter called before its setter, AsVariable of another kind, no registry); the
// module never goes on with such a null: it fails the request with E_POINTER naming the call.
#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "host/item_kinds.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/hresult_error.h"

namespace qrv {

// The check of every host call the module makes: check(obj->SetLabel(text)).
using platform::check;

// The words of the E_POINTER failure for a call at `site` that succeeded without an object.
std::string answered_no_object(const platform::call_site& site);

namespace detail {
// The object type a getter hands out through its last parameter, T** .
template <class Getter>
struct getter_result;
template <class Interface, class... Params>
struct getter_result<HRESULT (STDMETHODCALLTYPE Interface::*)(Params...)> {
    using last = std::remove_pointer_t<std::remove_pointer_t<std::tuple_element_t<sizeof...(Params) - 1, std::tuple<Params...>>>>;
};
}  // namespace detail

// Calls a host getter of a (non-null) object and hands back the object it answers, never null:
//   get(component_model, &IComponentModel::Registry)
//   get(kernel, &IKernel::ResolveVariable, "Kernel.ResolveVariable", ref.get())
// A failure throws the host's HRESULT, a null object E_POINTER; both name the call site.
template <class Object, class Getter, class... Args>
platform::com_ptr<typename detail::getter_result<Getter>::last> get(Object* object, Getter getter,
                                                                    platform::call_site site = {}, Args&&... args) {
    platform::com_ptr<typename detail::getter_result<Getter>::last> result;
    platform::check((object->*getter)(std::forward<Args>(args)..., result.put()), site);
    if (!result) platform::fail(E_POINTER, answered_no_object(site));
    return result;
}

// A new host object of the given class, asked for interface T; never null.
template <class T>
platform::com_ptr<T> create_host_object(REFCLSID clsid, platform::call_site site = "CoCreateInstance") {
    platform::com_ptr<T> result;
    platform::check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<T>(), result.put_void()), site);
    if (!result) platform::fail(E_POINTER, answered_no_object(site));
    return result;
}

// A new object of the host class behind Interface (new_host_object<IDDEnumValue>() creates the
// host's DDEnumValue); never null.
template <class Interface>
platform::com_ptr<Interface> new_host_object(platform::call_site site = "CoCreateInstance") {
    return create_host_object<Interface>(host::class_of<Interface>::id, site);
}

// The host's item registry of the component model.
inline platform::com_ptr<IDDItemRegistry> registry_of(IComponentModel* component_model,
                                                      platform::call_site site = "ComponentModel.Registry") {
    return get(component_model, &IComponentModel::Registry, site);
}

// The generic DDItem view of an item object (any class that offers Item).
template <class ItemObject>
platform::com_ptr<IDDItem> item_view_of(ItemObject* object, platform::call_site site = "Item") {
    return get(object, &ItemObject::Item, site);
}

}  // namespace qrv

// Small helpers that item procedures use to create host objects and item references.
#pragma once

#include "host/host_model.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"

namespace qrv {

// Item kind codes that item references carry.
enum class item_kind : LONG {
    variable = 0,
    command = 1,
    menu = 2,
    method = 4,
    refresh_relation = 5,
    unit_relation = 6,
    array = 8,
    collection = 9,
};

// A new host object of the given class, asked for interface T.
template <class T>
platform::com_ptr<T> create_host_object(REFCLSID clsid) {
    return platform::create_instance<T>(clsid);
}

// A new DDItemRef, initialised with the name and kind.
platform::com_ptr<IDDItemRef> make_item_ref(olestring_view name, item_kind kind);

// The host's item registry of the component model.
platform::com_ptr<IDDItemRegistry> registry_of(IComponentModel* component_model);

// The generic DDItem view of an item object (any class that offers Item).
template <class ItemObject>
platform::com_ptr<IDDItem> item_view_of(ItemObject* object) {
    platform::com_ptr<IDDItem> item;
    platform::throw_if_failed(object->Item(item.put()), "Item");
    return item;
}

}  // namespace qrv

// Item references and the items they name, resolved through the host's kernel.
#pragma once

#include "module/frame/item_procedure.h"
#include "module/util/host_objects.h"
#include "module/util/item_names.h"
#include "module/util/new_host_object.h"

namespace qrv {

// A new reference, initialised with the name and the kind code of its item.
platform::com_ptr<IDDItemRef> new_item_ref(text name, host::item_kind kind);

template <host::item_kind Kind>
platform::com_ptr<IDDItemRef> new_item_ref(item_name<Kind> name) {
    return new_item_ref(name.name, Kind);
}

// The item that a new reference to the name resolves to (ResolveVariable, ResolveArray,
// ResolveCollection).
platform::com_ptr<IDDVariable> resolve_variable(const call_context& context, variable_name name);
platform::com_ptr<IDDArray> resolve_array(const call_context& context, array_name name);
platform::com_ptr<IDDItemCollection> resolve_collection(const call_context& context, collection_name name);

// The generic view of an item object, and that view seen as a variable, array or collection.
template <class ItemObject>
platform::com_ptr<IDDItem> item_of(ItemObject* object) {
    return item_view_of(object);
}
platform::com_ptr<IDDVariable> as_variable(IDDItem* item);
platform::com_ptr<IDDArray> as_array(IDDItem* item);
platform::com_ptr<IDDItemCollection> as_collection(IDDItem* item);

}  // namespace qrv

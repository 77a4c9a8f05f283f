// Item references and the items they name, resolved through the host's kernel.
#pragma once

#include "module/vocabulary/call_context.h"
#include "module/vocabulary/host_objects.h"
#include "module/schema/item_names.h"

namespace qrv {

// A new reference, initialised with the name and the kind code of its item. The only way the
// module makes references: registration, action lists, menu entries, elements, members,
// relations and every read of another item.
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

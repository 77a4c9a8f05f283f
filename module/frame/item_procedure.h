// The shapes of item procedures: what the dispatch hands to the procedure of a named DD item.
#pragma once

#include "host/host_model.h"

namespace qrv {

// What every item procedure receives from the host besides the item object.
struct call_context {
    IKernel* kernel;
    IComponentModel* component_model;
};

// An attribute or validity procedure fills the host's item object through its setters. It never
// replaces the object; the dispatch hands the same object back to the host. The dispatch calls a
// procedure only with non-null kernel, component model and object.
template <class Item>
using item_procedure = void (*)(const call_context& context, Item* obj);

using variable_procedure = item_procedure<IDDVariable>;
using command_procedure = item_procedure<IDDHartCommand>;
using menu_procedure = item_procedure<IDDMenu>;
using method_procedure = item_procedure<IDDMethod>;
using unit_relation_procedure = item_procedure<IDDUnitRelation>;
using refresh_relation_procedure = item_procedure<IDDRefreshRelation>;
using array_procedure = item_procedure<IDDArray>;
using collection_procedure = item_procedure<IDDItemCollection>;

// What a method body receives. `name` and `obj` go back to the host unchanged as the arguments of
// MethodServices and on to abort methods; `in_abort` is true only for a method that runs as an
// abort method of another.
struct method_call {
    IKernel* kernel;
    IComponentModel* component_model;
    BSTR name;
    IUnknown* obj;
    bool in_abort;
};
using method_body = void (*)(const method_call& call);

}  // namespace qrv

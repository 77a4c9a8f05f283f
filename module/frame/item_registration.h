// Registration of the device's DD items with the host: one empty host item object per item,
// bound to its reference and added to the registry; commands and relations are also announced
// in the host's CommandList and RelationList.
#pragma once

#include "host/item_kinds.h"

namespace qrv {

// Registers every item of the kinds that the host's Init call `Init` registers (InitRelations: the
// unit relations, then the refresh relations; InitEditDisplays: none), each kind in row order,
// with the calls in the order that the kind's announcement names. A failing host call stops
// registration at that item; the items before it stay registered. A list the kinds announce in
// must be there; the others may be null.
template <host::init_call Init>
void register_items(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);

}  // namespace qrv

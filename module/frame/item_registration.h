// Registration of the device's DD items with the host: one empty host item object per item,
// bound to its reference and added to the registry; commands and relations are also announced
// in the host's CommandList and RelationList.
#pragma once

#include "host/host_model.h"

namespace qrv {

// Each registers every item of its kind, in row order, with the calls in the order that the
// kind's announcement names. A failing host call stops registration at that item; the items
// before it stay registered. A list the kind announces in must be there; the others may be null.
void register_variables(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void register_commands(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void register_menus(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void register_edit_displays(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void register_methods(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
// The unit relations first, then the refresh relations.
void register_relations(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void register_arrays(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void register_collections(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);

// Registers one variable of that name.
void add_variable(IComponentModel* component_model, olestring_view name);

}  // namespace qrv

// Registration of the device's DD items with the host: one empty host item object per item,
// bound to its reference and added to the registry; commands and relations are also announced
// in the host's CommandList and RelationList.
#pragma once

#include "host/host_model.h"

namespace qrv {

// Each registers every item of its kind, in table order. A failing host call stops
// registration at that item; the items before it stay registered.
void RegisterVariables(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterCommands(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterMenus(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterEditDisplays(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterMethods(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterRelations(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterArrays(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);
void RegisterCollections(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list);

// Registers one variable of that name.
void AddVariable(IComponentModel* component_model, olestring_view name);

}  // namespace qrv

// Registration follows one order per item: reference initialised, list addition (commands and
// relations only), reference bound to the item object, registry addition. Every item gets its
// own new item object and its own new reference.
#include "module/frame/item_registration.h"

#include <span>

#include "module/commands/command_table.h"
#include "module/methods/method_table.h"
#include "module/presentation/presentation_tables.h"
#include "module/relations/relation_tables.h"
#include "module/util/host_objects.h"
#include "module/variables/variable_table.h"

namespace qrv {
namespace {

using platform::com_ptr;
using platform::throw_if_failed;

void require_list(IDDItemRefList* list, const char* which) {
    if (!list) platform::throw_hresult(E_POINTER, which);
}

void require_model(IComponentModel* component_model) {
    if (!component_model) platform::throw_hresult(E_POINTER, "null ComponentModel");
}

void append_to(IDDItemRefList* list, IDDItemRef* ref) { throw_if_failed(list->Add(ref, 0, 0), "DDItemRefList.Add"); }

// Binds the item object to its reference and adds its DDItem view to the registry.
template <class ItemObject>
void bind_and_register(IComponentModel* component_model, ItemObject* object, com_ptr<IDDItemRef>& ref) {
    throw_if_failed(object->SetRef(ref.address()), "SetRef");
    com_ptr<IDDItem> item = item_view_of(object);
    throw_if_failed(registry_of(component_model)->Add(item.get()), "DDItemRegistry.Add");
}

// Item object first, then its reference; `list` (may be null) also receives the reference.
template <class ItemObject, class Entry>
void register_items(IComponentModel* component_model, std::span<const Entry> table, REFCLSID item_class, item_kind kind,
                    IDDItemRefList* list) {
    for (const Entry& entry : table) {
        auto object = create_host_object<ItemObject>(item_class);
        auto ref = make_item_ref(entry.name, kind);
        if (list) append_to(list, ref.get());
        bind_and_register(component_model, object.get(), ref);
    }
}

}  // namespace

void AddVariable(IComponentModel* component_model, olestring_view name) {
    require_model(component_model);
    auto variable = create_host_object<IDDVariable>(CLSID_DDVariable);
    auto ref = make_item_ref(name, item_kind::variable);
    bind_and_register(component_model, variable.get(), ref);
}

void RegisterVariables(IComponentModel* component_model, IDDItemRefList*, IDDItemRefList*) {
    for (const variable_entry& entry : variable_table()) AddVariable(component_model, entry.name);
}

// A command's reference is announced in CommandList before its item object exists.
void RegisterCommands(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList*) {
    require_model(component_model);
    require_list(command_list, "null CommandList");
    for (const command_entry& entry : command_table()) {
        auto ref = make_item_ref(entry.name, item_kind::command);
        append_to(command_list, ref.get());
        auto command = create_host_object<IDDHartCommand>(CLSID_DDHartCommand);
        bind_and_register(component_model, command.get(), ref);
    }
}

void RegisterMenus(IComponentModel* component_model, IDDItemRefList*, IDDItemRefList*) {
    require_model(component_model);
    register_items<IDDMenu>(component_model, menu_table(), CLSID_DDMenu, item_kind::menu, nullptr);
}

// The module has no edit displays.
void RegisterEditDisplays(IComponentModel*, IDDItemRefList*, IDDItemRefList*) {}

void RegisterMethods(IComponentModel* component_model, IDDItemRefList*, IDDItemRefList*) {
    require_model(component_model);
    register_items<IDDMethod>(component_model, method_table(), CLSID_DDMethod, item_kind::method, nullptr);
}

// The unit relations first, then the refresh relations.
void RegisterRelations(IComponentModel* component_model, IDDItemRefList*, IDDItemRefList* relation_list) {
    require_model(component_model);
    require_list(relation_list, "null RelationList");
    register_items<IDDUnitRelation>(component_model, unit_relation_table(), CLSID_DDUnitRelation, item_kind::unit_relation,
                                    relation_list);
    register_items<IDDRefreshRelation>(component_model, refresh_relation_table(), CLSID_DDRefreshRelation,
                                       item_kind::refresh_relation, relation_list);
}

void RegisterArrays(IComponentModel* component_model, IDDItemRefList*, IDDItemRefList*) {
    require_model(component_model);
    register_items<IDDArray>(component_model, array_table(), CLSID_DDArray, item_kind::array, nullptr);
}

void RegisterCollections(IComponentModel* component_model, IDDItemRefList*, IDDItemRefList*) {
    require_model(component_model);
    register_items<IDDItemCollection>(component_model, collection_table(), CLSID_DDItemCollection, item_kind::collection,
                                      nullptr);
}

}  // namespace qrv

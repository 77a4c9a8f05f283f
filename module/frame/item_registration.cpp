// Registration written once over the kind descriptions. Every item gets its own new item object
// and its own new reference; within one item the reference is initialised, announced (commands
// and relations only), bound to the item object and then the object added to the registry.
#include "module/frame/item_registration.h"

#include "module/commands/command_table.h"
#include "module/methods/method_table.h"
#include "module/presentation/presentation_tables.h"
#include "module/relations/relation_tables.h"
#include "module/util/host_objects.h"
#include "module/variables/variable_table.h"

namespace qrv {
namespace {

using platform::check;
using platform::com_ptr;

struct host_lists {
    IDDItemRefList* command_list;
    IDDItemRefList* relation_list;
};

// The list the kind announces its references in (null for none).
template <item_kind_description Kind>
IDDItemRefList* list_of(const host_lists& lists) {
    if constexpr (Kind::announced_in == announcement::command_list) return lists.command_list;
    else if constexpr (Kind::announced_in == announcement::relation_list) return lists.relation_list;
    else return nullptr;
}

// Checked for all kinds of an operation before its first host call.
template <item_kind_description Kind>
void require_list(const host_lists& lists) {
    if constexpr (Kind::announced_in == announcement::command_list) {
        if (!lists.command_list) platform::fail(E_POINTER, "null CommandList");
    } else if constexpr (Kind::announced_in == announcement::relation_list) {
        if (!lists.relation_list) platform::fail(E_POINTER, "null RelationList");
    }
}

void require_model(IComponentModel* component_model) {
    if (!component_model) platform::fail(E_POINTER, "null ComponentModel");
}

template <item_kind_description Kind>
void register_item(IComponentModel* component_model, olestring_view name, IDDItemRefList* list) {
    using item = typename Kind::item;
    // A command's object is made only once its reference is announced.
    constexpr bool object_first = Kind::announced_in != announcement::command_list;
    com_ptr<item> object;
    if constexpr (object_first) object = create_host_object<item>(Kind::host_class);
    com_ptr<IDDItemRef> ref = make_item_ref(name, Kind::code);
    if constexpr (Kind::announced_in != announcement::none) check(list->Add(ref.get(), 0, 0), "DDItemRefList.Add");
    if constexpr (!object_first) object = create_host_object<item>(Kind::host_class);
    check(object->SetRef(ref.address()), "SetRef");
    com_ptr<IDDItem> view = item_view_of(object.get());
    com_ptr<IDDItemRegistry> registry = registry_of(component_model);
    check(registry->Add(view.get()), "DDItemRegistry.Add");
}

// The kinds in this order, each in row order.
template <item_kind_description... Kinds>
void register_kinds(IComponentModel* component_model, const host_lists& lists) {
    require_model(component_model);
    (require_list<Kinds>(lists), ...);
    auto register_rows = [&]<class Kind>() {
        for (const auto& row : Kind::rows()) register_item<Kind>(component_model, row.name, list_of<Kind>(lists));
    };
    (register_rows.template operator()<Kinds>(), ...);
}

}  // namespace

void add_variable(IComponentModel* component_model, olestring_view name) {
    require_model(component_model);
    register_item<variable_kind>(component_model, name, nullptr);
}

void register_variables(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<variable_kind>(component_model, {command_list, relation_list});
}
void register_commands(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<command_kind>(component_model, {command_list, relation_list});
}
void register_menus(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<menu_kind>(component_model, {command_list, relation_list});
}
// The module has no edit displays.
void register_edit_displays(IComponentModel*, IDDItemRefList*, IDDItemRefList*) {}
void register_methods(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<method_kind>(component_model, {command_list, relation_list});
}
void register_relations(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<unit_relation_kind, refresh_relation_kind>(component_model, {command_list, relation_list});
}
void register_arrays(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<array_kind>(component_model, {command_list, relation_list});
}
void register_collections(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    register_kinds<collection_kind>(component_model, {command_list, relation_list});
}

}  // namespace qrv

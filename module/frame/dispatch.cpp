// The lookups are built once, on first use, from the item tables; after that a request costs one
// hash of the name and no string conversion.
#include "module/frame/dispatch.h"

#include "module/commands/command_table.h"
#include "module/frame/name_lookup.h"
#include "module/methods/method_table.h"
#include "module/presentation/presentation_tables.h"
#include "module/relations/relation_tables.h"
#include "module/variables/variable_table.h"
#include "platform/bstr.h"

namespace qrv {
namespace {

// One lookup per table, built on first use (thread-safe static initialisation).
template <class Entry, std::span<const Entry> (*Table)()>
const name_lookup<Entry>& lookup_of() {
    static const name_lookup<Entry> lookup(Table());
    return lookup;
}

const name_lookup<variable_entry>& variables() { return lookup_of<variable_entry, variable_table>(); }
const name_lookup<command_entry>& commands() { return lookup_of<command_entry, command_table>(); }
const name_lookup<menu_entry>& menus() { return lookup_of<menu_entry, menu_table>(); }
const name_lookup<method_entry>& methods() { return lookup_of<method_entry, method_table>(); }
const name_lookup<unit_relation_entry>& unit_relations() { return lookup_of<unit_relation_entry, unit_relation_table>(); }
const name_lookup<refresh_relation_entry>& refresh_relations() {
    return lookup_of<refresh_relation_entry, refresh_relation_table>();
}
const name_lookup<array_entry>& arrays() { return lookup_of<array_entry, array_table>(); }
const name_lookup<collection_entry>& collections() { return lookup_of<collection_entry, collection_table>(); }

// Procedures call the host through these; a null one is the host's fault, reported before any call.
void require_host(IKernel* kernel, IComponentModel* component_model) {
    if (!kernel) platform::throw_hresult(E_POINTER, "null Kernel");
    if (!component_model) platform::throw_hresult(E_POINTER, "null ComponentModel");
}

template <class Item>
void require_object(Item* obj) {
    if (!obj) platform::throw_hresult(E_POINTER, "null item object");
}

template <class Entry, class Item>
void run(const name_lookup<Entry>& lookup, item_procedure<Item> Entry::*procedure, IKernel* kernel,
         IComponentModel* component_model, olestring_view name, Item* obj) {
    const Entry* entry = lookup.find(name);
    if (!entry || !(entry->*procedure)) return;
    require_host(kernel, component_model);
    require_object(obj);
    (entry->*procedure)(call_context{kernel, component_model}, obj);
}

template <class Item>
VARIANT_BOOL validity_of(Item* obj) {
    VARIANT_BOOL validity = VARIANT_FALSE;
    platform::throw_if_failed(obj->Validity(&validity), "Validity");
    return validity;
}

}  // namespace

void compute_variable_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDVariable* obj) {
    run(variables(), &variable_entry::attributes, kernel, component_model, name, obj);
}

void compute_command_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDHartCommand* obj) {
    run(commands(), &command_entry::attributes, kernel, component_model, name, obj);
}

void compute_menu_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDMenu* obj) {
    run(menus(), &menu_entry::attributes, kernel, component_model, name, obj);
}

void compute_method_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDMethod* obj) {
    run(methods(), &method_entry::attributes, kernel, component_model, name, obj);
}

void compute_unit_relation(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDUnitRelation* obj) {
    run(unit_relations(), &unit_relation_entry::attributes, kernel, component_model, name, obj);
}

void compute_refresh_relation(IKernel* kernel, IComponentModel* component_model, olestring_view name,
                              IDDRefreshRelation* obj) {
    run(refresh_relations(), &refresh_relation_entry::attributes, kernel, component_model, name, obj);
}

void compute_array_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDArray* obj) {
    run(arrays(), &array_entry::attributes, kernel, component_model, name, obj);
}

void compute_collection_attributes(IKernel* kernel, IComponentModel* component_model, olestring_view name,
                                   IDDItemCollection* obj) {
    run(collections(), &collection_entry::attributes, kernel, component_model, name, obj);
}

VARIANT_BOOL compute_variable_validity(IKernel* kernel, IComponentModel* component_model, olestring_view name,
                                       IDDVariable* obj) {
    require_object(obj);
    run(variables(), &variable_entry::validity, kernel, component_model, name, obj);
    return validity_of(obj);
}

VARIANT_BOOL compute_method_validity(IKernel* kernel, IComponentModel* component_model, olestring_view name, IDDMethod* obj) {
    require_object(obj);
    run(methods(), &method_entry::validity, kernel, component_model, name, obj);
    return validity_of(obj);
}

void run_method_body(const method_call& call) {
    const method_entry* entry = methods().find(platform::bstr_view(call.name));
    if (!entry || !entry->body) return;
    require_host(call.kernel, call.component_model);
    entry->body(call);
}

}  // namespace qrv

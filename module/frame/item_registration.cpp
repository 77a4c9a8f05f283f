// Registration written once over the kind descriptions. Every item gets its own new item object
// and its own new reference; within one item the reference is initialised, announced (commands
// and relations only), bound to the item object and then the object added to the registry.
#include "module/frame/item_registration.h"

#include "module/frame/item_tables.h"
#include "module/vocabulary/host_objects.h"
#include "module/vocabulary/references.h"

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
void register_item(IComponentModel* component_model, text name, IDDItemRefList* list) {
    using item = typename Kind::item;
    // A command's object is made only once its reference is announced.
    constexpr bool object_first = Kind::announced_in != announcement::command_list;
    com_ptr<item> object;
    if constexpr (object_first) object = create_host_object<item>(Kind::host_class);
    com_ptr<IDDItemRef> ref = new_item_ref(name, Kind::kind);
    if constexpr (Kind::announced_in != announcement::none) check(list->Add(ref.get(), 0, 0), "DDItemRefList.Add");
    if constexpr (!object_first) object = create_host_object<item>(Kind::host_class);
    check(object->SetRef(ref.address()), "SetRef");
    com_ptr<IDDItem> view = item_view_of(object.get());
    com_ptr<IDDItemRegistry> registry = registry_of(component_model);
    check(registry->Add(view.get()), "DDItemRegistry.Add");
}

}  // namespace

template <host::init_call Init>
void register_items(IComponentModel* component_model, IDDItemRefList* command_list, IDDItemRefList* relation_list) {
    const host_lists lists{command_list, relation_list};
    bool any = false;
    host::for_each_kind([&]<host::item_kind Code>() { any = any || host::kind_traits<Code>::init == Init; });
    if (!any) return;
    require_model(component_model);
    // Plain ifs: whether two pointers to virtual member functions are equal is unspecified in a
    // constant expression (GCC takes it, clang refuses it), and well defined when the program runs.
    host::for_each_kind([&]<host::item_kind Code>() {
        if (host::kind_traits<Code>::init == Init) require_list<kind_description<Code>>(lists);
    });
    host::for_each_kind([&]<host::item_kind Code>() {
        using Kind = kind_description<Code>;
        if (Kind::init == Init)
            for (const auto& row : Kind::rows()) register_item<Kind>(component_model, row.name, list_of<Kind>(lists));
    });
}

#define QRV_INSTANTIATE_REGISTRATION(init_operation, ...)                                                  \
    template void register_items<&IDDDataModel::init_operation>(IComponentModel*, IDDItemRefList*, \
                                                                    IDDItemRefList*);
HOST_INIT_CALLS(QRV_INSTANTIATE_REGISTRATION)
#undef QRV_INSTANTIATE_REGISTRATION

}  // namespace qrv

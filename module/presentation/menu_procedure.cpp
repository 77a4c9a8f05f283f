// The one procedure every menu follows, in the host's call order.
#include "module/presentation/menu_definition.h"

#include "module/vocabulary/host_objects.h"
#include "module/vocabulary/reference_expressions.h"
#include "module/vocabulary/references.h"

namespace qrv {
namespace {

// A non-null collection name marks an entry made by member(); its kind keeps the default and is
// not used. Entries made by entry() leave the collection name null and are referred to by name and
// kind.
platform::com_ptr<IDDItemRef> reference_of(const call_context& context, const menu_item& item) {
    if (item.collection.name.chars) return collection_member_reference(context, item.collection, item.name);
    return new_item_ref(item.name, item.kind);
}

void add_entry(const call_context& context, IDDMenu* menu, const menu_item& item) {
    auto entry = new_host_object<IDDMenuItem>();
    check(entry->SetItemRef(reference_of(context, item).get()));
    if (item.qualified) {
        // SetQualifier takes the index by address, so the code needs a local variable.
        LONG index = host::code_of(host::menu_qualifier::unidentified_1);
        check(entry->SetQualifier(&index, VARIANT_TRUE));
    }
    IDDMenuItem* added = entry.get();
    LONG before = 0;
    LONG after = 0;
    check(get(menu, &IDDMenu::Items, "DDMenu.Items")->Add(&added, &before, &after));
}

}  // namespace

// The variable present carries over from entry to entry. For an absent
// HO_Method_ResetConfigChanged_1 in service_menu it becomes false, and Method_Preset, marked
// under_the_same_test, keeps that false without a second read.
void fill_menu(const call_context& context, IDDMenu* menu, const menu_definition& definition) {
    check(menu->SetLabel(definition.label.bstr()));
    check(menu->SetItems(new_host_object<IDDMenuItemList>().get()));
    bool present = true;
    for (const menu_item& item : definition.entries.entries()) {
        // An entry's own test wins over the same-test mark.
        if (item.when) present = static_cast<bool>(item.when(context));
        else if (!item.same_test_as_previous) present = true;
        if (present) add_entry(context, menu, item);
    }
}

}  // namespace qrv

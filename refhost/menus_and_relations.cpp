// Menus, arrays, collections and relations: every COM method stores or hands out the object's
// state through the one host-call path (host_call.h).
#include "refhost/menus_and_relations.h"

#include "refhost/host_call.h"

namespace refhost {

// ---- arrays and collections

DDArrayElement::DDArrayElement(std::shared_ptr<call_environment> context) : host_class("DDArrayElement", std::move(context)) {}

// An element whose SetIndex was not called answers 0, the value index is constructed with. The out
// pointer is checked before the write through it.
HRESULT DDArrayElement::Index(LONG* result) {
    return call("Index", [&] {
        require_out(result, "DDArrayElement.Index");
        *result = index.get();
        return trace_arg(*result);
    });
}
HRESULT DDArrayElement::SetIndex(LONG Index) { return call("SetIndex", [&] { index.set(Index); }, Index); }
REFHOST_TEXT_SETTER(DDArrayElement, SetDescription, description)
REFHOST_TEXT_SETTER(DDArrayElement, SetHelp, help)
HRESULT DDArrayElement::SetItemRef(IDDItemRef* Ref) {
    // The interface pointer is turned into the host's own DDItemRef before it is stored, so
    // item_ref holds the concrete class and its attributes can be read without a COM call.
    return call("SetItemRef", [&] { item_ref.set(own_or_null<DDItemRef>(Ref, "DDArrayElement.SetItemRef")); }, Ref);
}

DDArrayElementList::DDArrayElementList(std::shared_ptr<call_environment> context)
    : host_class("DDArrayElementList", std::move(context)) {}

HRESULT DDArrayElementList::Add(IDDArrayElement** Element, LONG* Before, LONG* After) {
    return call("Add", [&] {
        // Element points to an interface pointer, so there are two levels to check. This line
        // covers the outer one and must stay ahead of the *Element below; the inner pointer is
        // left to own.
        if (!Element) platform::fail(E_POINTER, "DDArrayElementList.Add: null argument");
        // Before and After arrive as pointers because each may be absent; optional_position turns
        // them into optional values, and insert_at picks the place in entries from the two.
        insert_at(entries, own<DDArrayElement>(*Element, "DDArrayElementList.Add"), optional_position(Before), optional_position(After));
    }, Element, Before, After);
}
HRESULT DDArrayElementList::Count(LONG* result) {
    return call("Count", [&] {
        require_out(result, "DDArrayElementList.Count");
        *result = static_cast<LONG>(entries.size());
        return trace_arg(*result);
    });
}
HRESULT DDArrayElementList::Item(LONG Position, IDDArrayElement** result) {
    return call("Item", [&] {
        require_out(result, "DDArrayElementList.Item");
        // The result check above runs first, so a null result is reported ahead of a bad Position.
        // The com_ptr built here is separate from the list's entry: the caller gets a reference of
        // its own and the list keeps its one.
        return put_out(result, com_ptr<DDArrayElement>(entry_at(entries, Position, "DDArrayElementList.Item")), "DDArrayElementList.Item");
    }, Position);
}

DDArray::DDArray(std::shared_ptr<call_environment> context) : item_class(std::move(context)) {}
REFHOST_TEXT_SETTER(DDArray, SetLabel, label)
REFHOST_TEXT_SETTER(DDArray, SetHelp, help)
HRESULT DDArray::Elements(IDDArrayElementList** result) {
    return call("Elements", [&] { return put_out(result, elements.get(), "DDArray.Elements"); });
}
HRESULT DDArray::SetElements(IDDArrayElementList* List) {
    return call("SetElements", [&] { elements.set(own_or_null<DDArrayElementList>(List, "DDArray.SetElements")); }, List);
}
REFHOST_ITEM_BINDING(DDArray)
void DDArray::reset_attributes() { static_cast<array_attributes&>(*this) = array_attributes(); }

DDItemCollectionMember::DDItemCollectionMember(std::shared_ptr<call_environment> context)
    : host_class("DDItemCollectionMember", std::move(context)) {}
HRESULT DDItemCollectionMember::SetName(BSTR Name) { return call("SetName", [&] { name.set(utf8_of(Name)); }, Name); }
REFHOST_TEXT_SETTER(DDItemCollectionMember, SetDescription, description)
REFHOST_TEXT_SETTER(DDItemCollectionMember, SetHelp, help)
HRESULT DDItemCollectionMember::SetItemRef(IDDItemRef* Ref) {
    return call("SetItemRef", [&] { item_ref.set(own_or_null<DDItemRef>(Ref, "DDItemCollectionMember.SetItemRef")); }, Ref);
}

DDItemCollectionMemberList::DDItemCollectionMemberList(std::shared_ptr<call_environment> context)
    : host_class("DDItemCollectionMemberList", std::move(context)) {}
HRESULT DDItemCollectionMemberList::Add(IDDItemCollectionMember** Member) {
    return call("Add", [&] {
        if (!Member) platform::fail(E_POINTER, "DDItemCollectionMemberList.Add: null argument");
        entries.push_back(own<DDItemCollectionMember>(*Member, "DDItemCollectionMemberList.Add"));
    }, Member);
}

DDItemCollection::DDItemCollection(std::shared_ptr<call_environment> context)
    : item_class(std::move(context)) {}
HRESULT DDItemCollection::Members(IDDItemCollectionMemberList** result) {
    return call("Members", [&] { return put_out(result, members.get(), "DDItemCollection.Members"); });
}
HRESULT DDItemCollection::SetMembers(IDDItemCollectionMemberList* List) {
    return call("SetMembers", [&] { members.set(own_or_null<DDItemCollectionMemberList>(List, "DDItemCollection.SetMembers")); }, List);
}
REFHOST_TEXT_SETTER(DDItemCollection, SetLabel, label)
REFHOST_TEXT_SETTER(DDItemCollection, SetHelp, help)
REFHOST_ITEM_BINDING(DDItemCollection)
void DDItemCollection::reset_attributes() { static_cast<collection_attributes&>(*this) = collection_attributes(); }

// ---- menus
DDMenuItem::DDMenuItem(std::shared_ptr<call_environment> context) : host_class("DDMenuItem", std::move(context)) {}
HRESULT DDMenuItem::SetItemRef(IDDItemRef* Ref) {
    return call("SetItemRef", [&] { item_ref.set(own_or_null<DDItemRef>(Ref, "DDMenuItem.SetItemRef")); }, Ref);
}
HRESULT DDMenuItem::SetQualifier(LONG* Index, VARIANT_BOOL Value) {
    return call("SetQualifier", [&] {
        if (!Index) platform::fail(E_POINTER, "DDMenuItem.SetQualifier: null argument");
        if (*Index < 0) platform::fail(E_INVALIDARG, "DDMenuItem.SetQualifier: qualifier index " + std::to_string(*Index) + " is negative");
        qualifiers[*Index] = boolean_value(Value, "DDMenuItem.SetQualifier");
    }, Index, boolean_arg{Value});
}

DDMenuItemList::DDMenuItemList(std::shared_ptr<call_environment> context) : host_class("DDMenuItemList", std::move(context)) {}
HRESULT DDMenuItemList::Add(IDDMenuItem** Item, LONG* Before, LONG* After) {
    return call("Add", [&] {
        if (!Item) platform::fail(E_POINTER, "DDMenuItemList.Add: null argument");
        insert_at(entries, own<DDMenuItem>(*Item, "DDMenuItemList.Add"), optional_position(Before), optional_position(After));
    }, Item, Before, After);
}

DDMenu::DDMenu(std::shared_ptr<call_environment> context) : item_class(std::move(context)) {}
HRESULT DDMenu::Items(IDDMenuItemList** result) {
    return call("Items", [&] { return put_out(result, items.get(), "DDMenu.Items"); });
}
HRESULT DDMenu::SetItems(IDDMenuItemList* List) {
    return call("SetItems", [&] { items.set(own_or_null<DDMenuItemList>(List, "DDMenu.SetItems")); }, List);
}
REFHOST_TEXT_SETTER(DDMenu, SetLabel, label)
REFHOST_ITEM_BINDING(DDMenu)
void DDMenu::reset_attributes() { static_cast<menu_attributes&>(*this) = menu_attributes(); }

// ---- relations

DDUnitRelation::DDUnitRelation(std::shared_ptr<call_environment> context)
    : item_class(std::move(context)) {}
HRESULT DDUnitRelation::Dependents(IDDItemRefSet** result) {
    return call("Dependents", [&] { return put_out(result, dependents.get(), "DDUnitRelation.Dependents"); });
}
HRESULT DDUnitRelation::SetDependents(IDDItemRefSet* Set) {
    return call("SetDependents", [&] { dependents.set(own_or_null<DDItemRefSet>(Set, "DDUnitRelation.SetDependents")); }, Set);
}
HRESULT DDUnitRelation::SetUnitVariable(IDDItemRef** Ref) {
    return call("SetUnitVariable", [&] {
        if (!Ref) platform::fail(E_POINTER, "DDUnitRelation.SetUnitVariable: null argument");
        unit_variable.set(own_or_null<DDItemRef>(*Ref, "DDUnitRelation.SetUnitVariable"));
    }, Ref);
}
REFHOST_ITEM_BINDING(DDUnitRelation)
void DDUnitRelation::reset_attributes() { static_cast<unit_relation_attributes&>(*this) = unit_relation_attributes(); }

DDRefreshRelation::DDRefreshRelation(std::shared_ptr<call_environment> context)
    : item_class(std::move(context)) {}
HRESULT DDRefreshRelation::Refreshed(IDDItemRefSet** result) {
    return call("Refreshed", [&] { return put_out(result, refreshed.get(), "DDRefreshRelation.Refreshed"); });
}
HRESULT DDRefreshRelation::SetRefreshed(IDDItemRefSet* Set) {
    return call("SetRefreshed", [&] { refreshed.set(own_or_null<DDItemRefSet>(Set, "DDRefreshRelation.SetRefreshed")); }, Set);
}
HRESULT DDRefreshRelation::Triggers(IDDItemRefSet** result) {
    return call("Triggers", [&] { return put_out(result, triggers.get(), "DDRefreshRelation.Triggers"); });
}
HRESULT DDRefreshRelation::SetTriggers(IDDItemRefSet* Set) {
    return call("SetTriggers", [&] { triggers.set(own_or_null<DDItemRefSet>(Set, "DDRefreshRelation.SetTriggers")); }, Set);
}
REFHOST_ITEM_BINDING(DDRefreshRelation)
void DDRefreshRelation::reset_attributes() { static_cast<refresh_relation_attributes&>(*this) = refresh_relation_attributes(); }

}  // namespace refhost

// The host classes of menus, arrays, collections and relations, with their entry and member
// objects. List-valued attributes stay null until the module installs a list.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "refhost/item_object.h"

namespace refhost {

// ---- Arrays

class DDArrayElement final : public host_class<IDDArrayElement> {
public:
    explicit DDArrayElement(std::shared_ptr<call_environment> context);
    STDMETHOD(Index)(LONG* result) override;
    STDMETHOD(SetIndex)(LONG Index) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) override;

    attribute<LONG> index{0};
    attribute<std::string> description;
    attribute<std::string> help;
    attribute<com_ptr<DDItemRef>> item_ref;
};

class DDArrayElementList final : public host_class<IDDArrayElementList> {
public:
    explicit DDArrayElementList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDArrayElement** Element, LONG* Before, LONG* After) override;
    STDMETHOD(Count)(LONG* result) override;
    STDMETHOD(Item)(LONG Position, IDDArrayElement** result) override;

    // Each com_ptr holds a counted reference, so an element stays alive in the list after the
    // module has released its own pointer.
    std::vector<com_ptr<DDArrayElement>> entries;
};

// The attributes sit in a struct of their own so that reset_attributes can restore them with a
// single assignment. An attribute declared in DDArray itself would keep its old value through a
// reset.
struct array_attributes {
    attribute<std::string> label;
    attribute<std::string> help;
    attribute<com_ptr<DDArrayElementList>> elements;  // null until SetElements
};

class DDArray final : public item_class<IDDArray>, public array_attributes {
public:
    explicit DDArray(std::shared_ptr<call_environment> context);
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    // The list installed with SetElements: null before that (success with null).
    STDMETHOD(Elements)(IDDArrayElementList** result) override;
    STDMETHOD(SetElements)(IDDArrayElementList* List) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

// ---- Collections

class DDItemCollectionMember final : public host_class<IDDItemCollectionMember> {
public:
    explicit DDItemCollectionMember(std::shared_ptr<call_environment> context);
    STDMETHOD(SetName)(BSTR Name) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) override;

    attribute<std::string> name;
    attribute<std::string> description;
    attribute<std::string> help;
    attribute<com_ptr<DDItemRef>> item_ref;
};

class DDItemCollectionMemberList final : public host_class<IDDItemCollectionMemberList> {
public:
    explicit DDItemCollectionMemberList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDItemCollectionMember** Member) override;

    std::vector<com_ptr<DDItemCollectionMember>> entries;
};

// Reset as a whole by DDItemCollection, so a new collection attribute belongs here and not in the
// class.
struct collection_attributes {
    attribute<std::string> label;
    attribute<std::string> help;
    attribute<com_ptr<DDItemCollectionMemberList>> members;  // null until SetMembers
};

class DDItemCollection final : public item_class<IDDItemCollection>, public collection_attributes {
public:
    explicit DDItemCollection(std::shared_ptr<call_environment> context);
    // The list installed with SetMembers: null before that (success with null).
    STDMETHOD(Members)(IDDItemCollectionMemberList** result) override;
    STDMETHOD(SetMembers)(IDDItemCollectionMemberList* List) override;
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

// ---- Menus

class DDMenuItem final : public host_class<IDDMenuItem> {
public:
    explicit DDMenuItem(std::shared_ptr<call_environment> context);
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) override;
    // Index >= 0; Value only VARIANT_TRUE or VARIANT_FALSE.
    STDMETHOD(SetQualifier)(LONG* Index, VARIANT_BOOL Value) override;

    attribute<com_ptr<DDItemRef>> item_ref;
    // An index has three states: missing when SetQualifier was not called for it, else true or
    // false. Look it up with find, since operator[] would add a missing index as false.
    std::map<LONG, bool> qualifiers;  // the qualifiers that were set, by index
};

class DDMenuItemList final : public host_class<IDDMenuItemList> {
public:
    explicit DDMenuItemList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDMenuItem** Item, LONG* Before, LONG* After) override;

    std::vector<com_ptr<DDMenuItem>> entries;
};

// Replaced in one assignment by DDMenu's reset_attributes; the default state has no item list.
struct menu_attributes {
    attribute<com_ptr<DDMenuItemList>> items;  // null until SetItems
    attribute<std::string> label;
};

class DDMenu final : public item_class<IDDMenu>, public menu_attributes {
public:
    explicit DDMenu(std::shared_ptr<call_environment> context);
    // The list installed with SetItems: null before that (success with null).
    STDMETHOD(Items)(IDDMenuItemList** result) override;
    STDMETHOD(SetItems)(IDDMenuItemList* List) override;
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

// ---- Relations

struct unit_relation_attributes {
    attribute<com_ptr<DDItemRefSet>> dependents;  // null until SetDependents
    // A single reference, not a set. SetUnitVariable receives it through a pointer to the
    // interface pointer, unlike SetItemRef, which takes the interface pointer directly.
    attribute<com_ptr<DDItemRef>> unit_variable;
};

class DDUnitRelation final : public item_class<IDDUnitRelation>, public unit_relation_attributes {
public:
    explicit DDUnitRelation(std::shared_ptr<call_environment> context);
    // The set installed with SetDependents: null before that (success with null).
    STDMETHOD(Dependents)(IDDItemRefSet** result) override;
    STDMETHOD(SetDependents)(IDDItemRefSet* Set) override;
    STDMETHOD(SetUnitVariable)(IDDItemRef** Ref) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

// Both sets go back to null together on a reset, so neither is left paired with a set from an
// earlier computation.
struct refresh_relation_attributes {
    attribute<com_ptr<DDItemRefSet>> refreshed;  // null until set
    attribute<com_ptr<DDItemRefSet>> triggers;
};

class DDRefreshRelation final : public item_class<IDDRefreshRelation>, public refresh_relation_attributes {
public:
    explicit DDRefreshRelation(std::shared_ptr<call_environment> context);
    // The sets installed with SetRefreshed and SetTriggers: null before that (success with null).
    STDMETHOD(Refreshed)(IDDItemRefSet** result) override;
    STDMETHOD(SetRefreshed)(IDDItemRefSet* Set) override;
    STDMETHOD(Triggers)(IDDItemRefSet** result) override;
    STDMETHOD(SetTriggers)(IDDItemRefSet* Set) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

}  // namespace refhost

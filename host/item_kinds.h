// The host's creatable classes and its item kinds as tables, expanded by the module, the reference
// host and the tool: which class stands behind an interface, and for each item kind its host item
// interface and class, the Init call that registers it and the operation that computes it.
#pragma once

#include "host/contract_codes.h"
#include "host/host_model.h"

// Every host class that is created by class identifier, with the interface it is used through.
// The reference host's object of each class bears the class's name.
#define HOST_CLASSES(X)                                       \
    X(DDItemRef, IDDItemRef)                                  \
    X(DDItemRefList, IDDItemRefList)                          \
    X(DDVariable, IDDVariable)                                \
    X(DDTypeSpec, IDDTypeSpec)                                \
    X(DDEnumValue, IDDEnumValue)                              \
    X(DDBitEnumValue, IDDBitEnumValue)                        \
    X(DDStatusClass, IDDStatusClass)                          \
    X(DDOutputClassList, IDDOutputClassList)                  \
    X(DDOutputClass, IDDOutputClass)                          \
    X(DDIndexValueList, IDDIndexValueList)                    \
    X(DDHartCommand, IDDHartCommand)                          \
    X(DDTransaction, IDDTransaction)                          \
    X(DDDataItemList, IDDDataItemList)                        \
    X(DDDataItem, IDDDataItem)                                \
    X(DDResponseCodeList, IDDResponseCodeList)                \
    X(DDResponseCode, IDDResponseCode)                        \
    X(DDMenu, IDDMenu)                                        \
    X(DDMenuItemList, IDDMenuItemList)                        \
    X(DDMenuItem, IDDMenuItem)                                \
    X(DDArray, IDDArray)                                      \
    X(DDArrayElementList, IDDArrayElementList)                \
    X(DDArrayElement, IDDArrayElement)                        \
    X(DDItemCollection, IDDItemCollection)                    \
    X(DDItemCollectionMemberList, IDDItemCollectionMemberList) \
    X(DDItemCollectionMember, IDDItemCollectionMember)        \
    X(DDUnitRelation, IDDUnitRelation)                        \
    X(DDRefreshRelation, IDDRefreshRelation)                  \
    X(DDItemRefSet, IDDItemRefSet)                            \
    X(DDMethod, IDDMethod)                                    \
    X(DDByteString, IDDByteString)

// The item kinds in the order a host registers them (InitRelations registers the unit relations
// before the refresh relations): kind, host item interface, host class, the Init call that
// registers the kind's items, the operation that computes an item's attributes.
// Every expansion ends its parameters with "...", so that a new column is one edit here and one
// where it is used.
#define HOST_ITEM_KINDS(X)                                                                                \
    X(variable, IDDVariable, DDVariable, InitVariables, ComputeVarAttrs)                                  \
    X(command, IDDHartCommand, DDHartCommand, InitCommands, ComputeCmdAttrs)                              \
    X(menu, IDDMenu, DDMenu, InitMenus, ComputeMenuAttrs)                                                 \
    X(method, IDDMethod, DDMethod, InitMethods, ComputeMethodAttrs)                                       \
    X(unit_relation, IDDUnitRelation, DDUnitRelation, InitRelations, ComputeUnitSpecifier)                \
    X(refresh_relation, IDDRefreshRelation, DDRefreshRelation, InitRelations, ComputeRefreshSpecifier)    \
    X(array, IDDArray, DDArray, InitArrays, ComputeArrayAttrs)                                            \
    X(collection, IDDItemCollection, DDItemCollection, InitCollections, ComputeCollectionAttrs)

// The kinds whose items also have a validity, with the operation that computes it.
#define HOST_VALIDITY_KINDS(X)     \
    X(variable, ComputeVarValidity) \
    X(method, ComputeMethodValidity)

// The eight initialisation calls in the order a host makes them. Edit displays are a kind of the
// host that has no items here and no kind code: InitEditDisplays registers nothing.
#define HOST_INIT_CALLS(X) \
    X(InitVariables)       \
    X(InitCommands)        \
    X(InitMenus)           \
    X(InitEditDisplays)    \
    X(InitMethods)         \
    X(InitRelations)       \
    X(InitArrays)          \
    X(InitCollections)

namespace host {

// The host class behind an interface: class_of<IDDEnumValue>::id is CLSID_DDEnumValue. An
// interface without a creatable class does not compile.
template <class Interface>
struct class_of;
#define HOST_CLASS_OF(class_name, interface_name, ...)        \
    template <>                                            \
    struct class_of<interface_name> {                      \
        static constexpr const CLSID& id = CLSID_##class_name; \
        static constexpr const char* name = #class_name;   \
    };
HOST_CLASSES(HOST_CLASS_OF)
#undef HOST_CLASS_OF

using init_call = HRESULT (STDMETHODCALLTYPE IDDDataModel::*)(IComponentModel*, IDDItemRefList*, IDDItemRefList*);

// What a host knows of one item kind:
//   kind_traits<item_kind::menu>::item            IDDMenu
//   kind_traits<item_kind::menu>::host_class      CLSID_DDMenu, class_name "DDMenu"
//   kind_traits<item_kind::menu>::name            "menu"
//   kind_traits<item_kind::menu>::init            &IDDDataModel::InitMenus, init_name "InitMenus"
//   kind_traits<item_kind::menu>::compute         &IDDDataModel::ComputeMenuAttrs, compute_name
//   kind_traits<item_kind::menu>::has_validity    false (validity, validity_name where true)
template <item_kind Kind>
struct kind_traits;

template <item_kind Kind>
struct validity_traits {
    static constexpr bool has_validity = false;
};
#define HOST_VALIDITY_TRAITS(kind_name, validity_operation, ...)                              \
    template <>                                                                             \
    struct validity_traits<item_kind::kind_name> {                                          \
        static constexpr bool has_validity = true;                                          \
        static constexpr auto validity = &IDDDataModel::validity_operation;                 \
        static constexpr const char* validity_name = #validity_operation;                   \
    };
HOST_VALIDITY_KINDS(HOST_VALIDITY_TRAITS)
#undef HOST_VALIDITY_TRAITS

#define HOST_KIND_TRAITS(kind_name, item_interface, class_name_, init_operation, compute_operation, ...) \
    template <>                                                                                     \
    struct kind_traits<item_kind::kind_name> : validity_traits<item_kind::kind_name> {              \
        using item = item_interface;                                                                \
        static constexpr item_kind kind = item_kind::kind_name;                                     \
        static constexpr const char* name = #kind_name;                                             \
        static constexpr const CLSID& host_class = CLSID_##class_name_;                             \
        static constexpr const char* class_name = #class_name_;                                     \
        static constexpr init_call init = &IDDDataModel::init_operation;                            \
        static constexpr const char* init_name = #init_operation;                                   \
        static constexpr auto compute = &IDDDataModel::compute_operation;                           \
        static constexpr const char* compute_name = #compute_operation;                             \
    };
HOST_ITEM_KINDS(HOST_KIND_TRAITS)
#undef HOST_KIND_TRAITS

// The kind of the items a host item interface stands for: item_kind_of<IDDMenu>::kind is menu.
template <class Interface>
struct item_kind_of;
#define HOST_ITEM_KIND_OF(kind_name, item_interface, ...)         \
    template <>                                                 \
    struct item_kind_of<item_interface> {                       \
        static constexpr item_kind kind = item_kind::kind_name; \
    };
HOST_ITEM_KINDS(HOST_ITEM_KIND_OF)
#undef HOST_ITEM_KIND_OF

// The kinds in registration order.
#define HOST_KIND_CODE(kind_name, ...) item_kind::kind_name,
inline constexpr item_kind item_kinds[] = {HOST_ITEM_KINDS(HOST_KIND_CODE)};
#undef HOST_KIND_CODE

// Calls visit.template operator()<Kind>() for each kind, in registration order.
template <class Visitor>
constexpr void for_each_kind(Visitor&& visit) {
#define HOST_VISIT_KIND(kind_name, ...) visit.template operator()<item_kind::kind_name>();
    HOST_ITEM_KINDS(HOST_VISIT_KIND)
#undef HOST_VISIT_KIND
}

// Calls visit.template operator()<Kind>() for the kind given at run time and returns its result;
// otherwise() for a code that names no kind.
template <class Visitor, class Otherwise>
constexpr decltype(auto) visit_kind(item_kind kind, Visitor&& visit, Otherwise&& otherwise) {
    switch (kind) {
#define HOST_VISIT_CASE(kind_name, ...) \
    case item_kind::kind_name: return visit.template operator()<item_kind::kind_name>();
        HOST_ITEM_KINDS(HOST_VISIT_CASE)
#undef HOST_VISIT_CASE
    }
    return otherwise();
}

// The names a person reads: "unit_relation", "DDUnitRelation"; empty for a code that is no kind.
constexpr const char* kind_name(item_kind kind) noexcept {
    return visit_kind(kind, []<item_kind Kind>() { return kind_traits<Kind>::name; }, [] { return ""; });
}
constexpr const char* class_name_of(item_kind kind) noexcept {
    return visit_kind(kind, []<item_kind Kind>() { return kind_traits<Kind>::class_name; }, [] { return ""; });
}

}  // namespace host

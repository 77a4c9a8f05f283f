// The host object model as refhost implements it: one COM class per host class, storing what the
// module sets, with its state readable (and, for test fixtures, writable) as public members.
// One header per family; this one brings them all.
//
// Every attribute remembers whether it was ever set (attribute<T>::touched). Object-valued
// setters accept only refhost objects (E_INVALIDARG for others); lists keep the order and
// positions that Add asks for. Getters of an object-valued attribute that was never set, and the
// As* conversions of an item view to another kind, answer success with a null object, as a real
// host may.
#pragma once

#include "refhost/commands.h"
#include "refhost/menus_and_relations.h"
#include "refhost/methods.h"
#include "refhost/object_base.h"
#include "refhost/references.h"
#include "refhost/variables.h"

namespace refhost {

// The reference host's class of an item kind: item_class_of<host::item_kind::menu>::type is DDMenu.
template <host::item_kind Kind>
struct item_class_of;
#define REFHOST_ITEM_CLASS_OF(kind_name, item_interface, class_name, ...) \
    template <>                                                          \
    struct item_class_of<host::item_kind::kind_name> {                   \
        using type = class_name;                                         \
    };
HOST_ITEM_KINDS(REFHOST_ITEM_CLASS_OF)
#undef REFHOST_ITEM_CLASS_OF

template <host::item_kind Kind>
using item_class_t = typename item_class_of<Kind>::type;

}  // namespace refhost

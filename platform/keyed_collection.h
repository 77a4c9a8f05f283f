// A keyed collection object as automation clients know it: Add, Count, Item, Remove; positions
// from 1, optional text keys compared without regard to case.
#pragma once

#include "com.h"
#include "com_ptr.h"

struct IKeyedCollection : IUnknown {
    // Item, Key (String or empty), Before, After (position or key, or empty)
    STDMETHOD(Add)(VARIANT* item, VARIANT* key, VARIANT* before, VARIANT* after) PURE;
    STDMETHOD(Count)(LONG* result) PURE;
    // Index: position (1-based) or key
    STDMETHOD(Item)(VARIANT* index, VARIANT* result) PURE;
    STDMETHOD(Remove)(VARIANT* index) PURE;
};
PLATFORM_INTERFACE_ID(IKeyedCollection, 0x5E1B7A42, 0x3C0D, 0x4F6E, 0x9A, 0x21, 0x7D, 0x44, 0x10, 0x8B, 0xC2, 0x65);

namespace platform {
com_ptr<IKeyedCollection> create_keyed_collection();
}

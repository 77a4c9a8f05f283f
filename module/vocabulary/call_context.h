// The call context of every item procedure and method body: what the dispatch hands to the
// procedure of a named DD item.
#pragma once

#include "host/host_model.h"

namespace qrv {

// The host objects of the compute request being served. Item procedures reach other items and
// the host's services through them; the dispatch hands them over non-null.
struct call_context {
    IKernel* kernel;
    IComponentModel* component_model;
};

// An attribute or validity procedure fills the host's item object through its setters. It never
// replaces the object; the dispatch hands the same object back to the host. The dispatch calls a
// procedure only with a non-null object.
template <class Item>
using item_procedure = void (*)(const call_context& context, Item* obj);

struct method_call;
using method_body = void (*)(const method_call& call);

// What a method body receives. `name` and `obj` go back to the host unchanged as the arguments of
// MethodServices and on to abort methods; `in_abort` is true only for a method that runs as an
// abort method of another. `dispatch` is the one method body dispatch of the frame, handed down so
// that a body's abort path runs the abort methods through it (the frame sits above the bodies).
struct method_call {
    call_context context;
    BSTR name;
    IUnknown* obj;
    bool in_abort;
    method_body dispatch;
};

}  // namespace qrv

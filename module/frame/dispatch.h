// Dispatch of compute requests: the item procedure of the named item fills the host's object.
// A name that the kind's rows do not hold (compared exactly, UTF-16 code unit by code unit) is
// no error: nothing is called and the object stays as it is. The same holds for a known name
// whose procedure is still null.
#pragma once

#include "module/vocabulary/item_kind.h"
#include "module/frame/name_lookup.h"
#include "platform/hresult_error.h"

namespace qrv {

// The kind's lookup, built from its rows on first use (thread-safe static initialisation); after
// that a request costs one hash of the name and no string conversion.
template <item_kind_description Kind>
const name_lookup<typename Kind::row>& lookup_of() {
    static const name_lookup<typename Kind::row> lookup(Kind::rows());
    return lookup;
}

// Procedures call the host through these; a null one is the host's fault, reported before any call.
void require_host(const call_context& context);
void require_item_object(const void* obj);

// Runs the procedure that `procedure` names in the row of `name` (attributes, validity...).
template <item_kind_description Kind>
void run_procedure(item_procedure<typename Kind::item> Kind::row::*procedure, const call_context& context,
                   olestring_view name, typename Kind::item* obj) {
    const typename Kind::row* row = lookup_of<Kind>().find(name);
    if (!row || !(row->*procedure)) return;
    require_host(context);
    require_item_object(obj);
    (row->*procedure)(context, obj);
}

template <item_kind_description Kind>
void compute_attributes(const call_context& context, olestring_view name, typename Kind::item* obj) {
    run_procedure<Kind>(&Kind::row::attributes, context, name, obj);
}

// The validity procedure runs (where there is one), then the object's Validity is the answer:
// for an unknown name, the validity the object already had. The object must not be null.
template <item_kind_description Kind>
VARIANT_BOOL compute_validity(const call_context& context, olestring_view name, typename Kind::item* obj) {
    require_item_object(obj);
    run_procedure<Kind>(&Kind::row::validity, context, name, obj);
    VARIANT_BOOL validity = VARIANT_FALSE;
    platform::check(obj->Validity(&validity), "Validity");
    return validity;
}

// Runs the body of the method named call.name; nothing for a name that is no method. Method
// bodies use it to run abort methods, nested.
void run_method_body(const method_call& call);

}  // namespace qrv

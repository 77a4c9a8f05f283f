// Item references, their lists and sets.
#include "refhost/references.h"

#include "refhost/host_call.h"

namespace refhost {

DDItemRef::DDItemRef(std::shared_ptr<call_environment> context) : host_class("DDItemRef", std::move(context)) {}

HRESULT DDItemRef::Init(BSTR Name, LONG Kind) {
    return call("Init", [&] {
        name.set(utf8_of(Name));
        kind.set(Kind);
    }, Name, Kind);
}

HRESULT DDItemRef::Name(BSTR* result) {
    return call("Name", [&] {
        require_out(result, "DDItemRef.Name");
        *result = new_bstr(name.get());
        // The trace shows the stored UTF-8 text; the BSTR now belongs to the caller.
        return trace_value(name.get());
    });
}

HRESULT DDItemRef::Kind(LONG* result) {
    return call("Kind", [&] {
        require_out(result, "DDItemRef.Kind");
        *result = kind.get();
        return trace_arg(kind.get());
    });
}

DDItemRefList::DDItemRefList(std::shared_ptr<call_environment> context) : host_class("DDItemRefList", std::move(context)) {}

HRESULT DDItemRefList::Add(IDDItemRef* Ref, LONG Before, LONG After) {
    // own runs before insert_at, so a rejected reference never reaches the list.
    return call("Add", [&] { insert_at(entries, own<DDItemRef>(Ref, "DDItemRefList.Add"), Before, After); }, Ref, Before, After);
}

HRESULT DDItemRefList::Count(LONG* result) {
    return call("Count", [&] {
        require_out(result, "DDItemRefList.Count");
        *result = static_cast<LONG>(entries.size());
        return trace_arg(*result);
    });
}

HRESULT DDItemRefList::Item(LONG Position, IDDItemRef** result) {
    return call("Item", [&] {
        require_out(result, "DDItemRefList.Item");
        return put_out(result, com_ptr<DDItemRef>(entry_at(entries, Position, "DDItemRefList.Item")), "DDItemRefList.Item");
    }, Position);
}

DDItemRefSet::DDItemRefSet(std::shared_ptr<call_environment> context) : host_class("DDItemRefSet", std::move(context)) {}

// The reference arrives through a second pointer, which has to be checked before it is read.
// Nothing looks for duplicates: adding one reference twice gives two entries.
HRESULT DDItemRefSet::Add(IDDItemRef** Ref) {
    return call("Add", [&] {
        if (!Ref) platform::fail(E_POINTER, "DDItemRefSet.Add: null argument");
        entries.push_back(own<DDItemRef>(*Ref, "DDItemRefSet.Add"));
    }, Ref);
}

}  // namespace refhost

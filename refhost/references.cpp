// Item references, their lists and sets, and the item view.
#include "refhost/references.h"

#include "refhost/host_call.h"

namespace refhost {

// Implements item references, the list and set that collect them, and a generic view through which
// a caller reaches an item's own interface. Each operation except QueryInterface runs inside call,
// which gets the operation name and the input arguments. A view stores no state of its own beyond
// the item it wraps: Ref, the conversions and foreign interface queries all go to that item.
DDItemRef::DDItemRef(std::shared_ptr<host_context> context) : host_class("DDItemRef", std::move(context)) {}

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

DDItemRefList::DDItemRefList(std::shared_ptr<host_context> context) : host_class("DDItemRefList", std::move(context)) {}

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

DDItemRefSet::DDItemRefSet(std::shared_ptr<host_context> context) : host_class("DDItemRefSet", std::move(context)) {}

// The reference arrives through a second pointer, which has to be checked before it is read.
// Nothing looks for duplicates: adding one reference twice gives two entries.
HRESULT DDItemRefSet::Add(IDDItemRef** Ref) {
    return call("Add", [&] {
        if (!Ref) platform::fail(E_POINTER, "DDItemRefSet.Add: null argument");
        entries.push_back(own<DDItemRef>(*Ref, "DDItemRefSet.Add"));
    }, Ref);
}

// ---- the item view

com_ptr<IDDItem> make_item_view(item_object& item) { return make_object<DDItem>(item); }

// A C++ reference keeps nothing alive, so the view takes a COM count on the item here and the
// destructor gives it back.
DDItem::DDItem(item_object& target) : host_class("DDItem", target.context()), target_(target) { target_.unknown()->AddRef(); }

DDItem::~DDItem() { target_.unknown()->Release(); }

std::string DDItem::receiver() const {
    const std::string name = target_.name();
    return name.empty() ? std::string(class_name()) : std::string(class_name()) + "(" + name + ")";
}

// Only the IDDItem branch counts a reference on the view. Every other interface, IUnknown
// included, comes from the item, and its count is the item's.
HRESULT DDItem::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == platform::iid_of<IDDItem>()) {
        *object = static_cast<IDDItem*>(this);
        AddRef();
        return S_OK;
    }
    // The item's own identity and interfaces.
    return target_.unknown()->QueryInterface(riid, object);
}

HRESULT DDItem::Ref(IDDItemRef** result) {
    return call("Ref", [&] { return put_out(result, com_ptr<DDItemRef>(target_.ref()), "DDItem.Ref"); });
}

// The kind test decides and the query supplies the pointer, so each caller must pair a kind with
// its matching interface. On a variable, AsArray skips the query and found stays null.
template <class Interface>
HRESULT DDItem::as_kind(const char* op, host::item_kind kind, Interface** result) {
    return call(op, [&] {
        require_out(result, op);
        com_ptr<Interface> found;
        if (target_.kind() == kind) found = com_ptr<IUnknown>(target_.unknown()).query<Interface>();
        return put_out(result, found, op);
    });
}

HRESULT DDItem::AsVariable(IDDVariable** result) { return as_kind("AsVariable", host::item_kind::variable, result); }
HRESULT DDItem::AsArray(IDDArray** result) { return as_kind("AsArray", host::item_kind::array, result); }
HRESULT DDItem::AsCollection(IDDItemCollection** result) { return as_kind("AsCollection", host::item_kind::collection, result); }
HRESULT DDItem::AsMethod(IDDMethod** result) { return as_kind("AsMethod", host::item_kind::method, result); }

}  // namespace refhost

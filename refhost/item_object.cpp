// The item base and the item view.
#include "refhost/item_object.h"

#include "refhost/host_call.h"

namespace refhost {

item_object::item_object(const char* class_name, host::item_kind kind, std::shared_ptr<call_environment> context)
    : host_object(class_name, std::move(context)), kind_(kind) {}

item_object::~item_object() = default;

std::string item_object::name() const { return ref_ ? ref_->name.get() : std::string(); }

std::string item_object::receiver() const {
    return ref_ ? std::string(class_name()) + "(" + ref_->name.get() + ")" : std::string(class_name());
}

void item_object::bind_ref(com_ptr<DDItemRef> ref) { ref_ = std::move(ref); }

void item_object::bind(IDDItemRef** ref) {
    if (!ref) platform::fail(E_POINTER, std::string(class_name()) + ".SetRef: null argument");
    ref_ = own<DDItemRef>(*ref, "SetRef");
}

trace_value item_object::view_out(IDDItem** result) {
    require_out(result, "Item");
    *result = make_item_view(*this).detach();
    return described([&] { return describe_object(*result); });
}

void item_object::begin_compute() {
    if (filled_) reset_attributes();
    filled_ = true;
    computed = false;
}

void item_object::end_compute(std::uint64_t values_version) noexcept {
    computed = true;
    computed_version_ = values_version;
}

// ---- the item view

com_ptr<IDDItem> make_item_view(item_object& item) { return make_object<DDItem>(item); }

DDItem::DDItem(item_object& target) : host_class("DDItem", target.context()), target_(target) { target_.unknown()->AddRef(); }

DDItem::~DDItem() { target_.unknown()->Release(); }

std::string DDItem::receiver() const {
    const std::string name = target_.name();
    return name.empty() ? std::string(class_name()) : std::string(class_name()) + "(" + name + ")";
}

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

// The session services handed to the module: the item registry, the diagnostics sink, the Kernel
// that resolves references, and the ComponentModel that hands out the other two.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refhost/item_object.h"

namespace refhost {

// One registration in the item registry.
struct registered_item {
    std::string name;
    host::item_kind kind = host::item_kind::variable;
    com_ptr<IUnknown> object;  // the item object (DDVariable, DDHartCommand, ...)
    item_object* item = nullptr;
};

class DDItemRegistry final : public host_class<IDDItemRegistry> {
public:
    explicit DDItemRegistry(std::shared_ptr<call_environment> context);
    // Adds the item that the view (or item object) stands for; its reference must be bound.
    STDMETHOD(Add)(IDDItem* Item) override;
    // A new view of the item the reference names (latest registration), or null.
    STDMETHOD(Item)(IDDItemRef* Ref, IDDItem** result) override;

    // Registrations in order; a second registration of a name is kept after the first.
    const std::vector<registered_item>& entries() const noexcept { return entries_; }
    std::vector<registered_item> of_kind(host::item_kind kind) const;
    // The latest registration of name and kind, or null.
    item_object* find(std::string_view name, host::item_kind kind) const;
    void add(item_object& item);
    void clear() noexcept;

private:
    std::vector<registered_item> entries_;
    std::map<std::pair<host::item_kind, std::string>, std::size_t, std::less<>> latest_;
};

class DDDiagnostics final : public host_class<IDDDiagnostics> {
public:
    explicit DDDiagnostics(std::shared_ptr<call_environment> context);
    STDMETHOD(AddMessage)(BSTR Message) override;

    std::vector<std::string> messages;  // in order, UTF-8
};

// Resolves references through the registry. An item whose attributes were never computed, or
// were computed before a value changed, is computed through the module first (re-entrantly, one
// nesting level down; not again while it is being computed). Resolving a name that is not
// registered fails with E_INVALIDARG; element and member lookups answer null where the array or
// collection has no such entry or its reference names no registered item.
class Kernel final : public host_class<IKernel> {
public:
    explicit Kernel(std::shared_ptr<call_environment> context);
    STDMETHOD(ResolveVariable)(IDDItemRef* Ref, IDDVariable** result) override;
    STDMETHOD(ResolveArray)(IDDItemRef* Ref, IDDArray** result) override;
    STDMETHOD(ResolveCollection)(IDDItemRef* Ref, IDDItemCollection** result) override;
    STDMETHOD(ResolveMethod)(IDDItemRef* Ref, IDDMethod** result) override;
    // Index: any numeric variant (empty counts as 0); a non-numeric one is DISP_E_TYPEMISMATCH.
    STDMETHOD(ResolveArrayElement)(IDDArray* Array, VARIANT Index, IDDItem** result) override;
    // MemberName: a String variant (exact comparison); another type is DISP_E_TYPEMISMATCH.
    STDMETHOD(ResolveCollectionMember)(IDDItemCollection* Collection, VARIANT MemberName, IDDItem** result) override;

private:
    template <class Item, class Interface>
    HRESULT resolve(const char* op, host::item_kind kind, IDDItemRef* ref, Interface** result);
};

class ComponentModel final : public host_class<IComponentModel> {
public:
    explicit ComponentModel(std::shared_ptr<call_environment> context);
    STDMETHOD(Registry)(IDDItemRegistry** result) override;
    STDMETHOD(Diagnostics)(IDDDiagnostics** result) override;
    // The services of the running method (call_environment::method_services); E_UNEXPECTED outside a
    // method run.
    STDMETHOD(MethodServices)(IUnknown* Obj, BSTR Name, IDDMethodServices** result) override;
};

}  // namespace refhost

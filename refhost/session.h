// A host session: the Kernel, ComponentModel, item registry, diagnostics sink, CommandList and
// RelationList that the module is given, the data set of current values, the call recorder, and
// the module's IDDDataModel for computing attributes on demand.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "refhost/data_set.h"
#include "refhost/objects.h"
#include "refhost/trace.h"

namespace refhost {

// One registration in the item registry.
struct registered_item {
    std::string name;
    LONG kind = 0;
    com_ptr<IUnknown> object;  // the item object (DDVariable, DDHartCommand, ...)
    item_object* item = nullptr;
};

class DDItemRegistry final : public com_object<IDDItemRegistry> {
public:
    explicit DDItemRegistry(std::shared_ptr<host_context> context);
    // Adds the item that the view (or item object) stands for; its reference must be bound.
    STDMETHOD(Add)(IDDItem* Item) override;
    // A new view of the item the reference names (latest registration), or null.
    STDMETHOD(Item)(IDDItemRef* Ref, IDDItem** result) override;

    // Registrations in order; a second registration of a name is kept after the first.
    const std::vector<registered_item>& entries() const noexcept { return entries_; }
    std::vector<registered_item> of_kind(LONG kind) const;
    // The latest registration of name and kind, or null.
    item_object* find(std::string_view name, LONG kind) const;
    void add(item_object& item);
    void clear() noexcept;

private:
    std::vector<registered_item> entries_;
    std::map<std::pair<LONG, std::string>, std::size_t, std::less<>> latest_;
};

class DDDiagnostics final : public com_object<IDDDiagnostics> {
public:
    explicit DDDiagnostics(std::shared_ptr<host_context> context);
    STDMETHOD(AddMessage)(BSTR Message) override;

    std::vector<std::string> messages;  // in order, UTF-8
};

// Resolves references through the registry. An item whose attributes were never computed is
// computed through the module first (re-entrantly; not again while it is being computed).
// Resolving a name that is not registered fails with E_INVALIDARG; element and member lookups
// answer null where the array or collection has no such entry or its reference names no
// registered item.
class Kernel final : public com_object<IKernel> {
public:
    explicit Kernel(std::shared_ptr<host_context> context);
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
    HRESULT resolve(const char* op, LONG kind, IDDItemRef* ref, Interface** result);
};

class ComponentModel final : public com_object<IComponentModel> {
public:
    explicit ComponentModel(std::shared_ptr<host_context> context);
    STDMETHOD(Registry)(IDDItemRegistry** result) override;
    STDMETHOD(Diagnostics)(IDDDiagnostics** result) override;
    // Method services arrive with the simulated device; until then E_NOTIMPL.
    STDMETHOD(MethodServices)(IUnknown* Obj, BSTR Name, IDDMethodServices** result) override;
};

// The state that a session's objects share. Every refhost object holds its context; the session
// owns it and, when it ends, releases everything the context holds (registry, lists, module), so
// that no reference cycle outlives it.
class host_context {
public:
    static std::shared_ptr<host_context> create();
    host_context(const host_context&) = delete;
    host_context& operator=(const host_context&) = delete;
    ~host_context();

    recorder trace;
    data_set values;
    com_ptr<DDItemRegistry> registry;
    com_ptr<DDDiagnostics> diagnostics;
    com_ptr<Kernel> kernel;
    com_ptr<ComponentModel> component_model;
    com_ptr<DDItemRefList> command_list;
    com_ptr<DDItemRefList> relation_list;
    com_ptr<IDDDataModel> data_model;

    // Computes the item's attributes through the module when that was never done (and the
    // module is there, and the item is not being computed already).
    void ensure_computed(item_object& item);
    // Computes the item's attributes through the module now (the compute operation of its kind).
    void compute(item_object& item);
    // Releases every object the context holds.
    void close() noexcept;

    // The context that class factories give new objects (the latest session's that still lives).
    static std::shared_ptr<host_context> current();
    static void make_current(const std::shared_ptr<host_context>& context);

private:
    host_context() = default;
};

// A host session, the entry point for the tool and tests. Creating one makes it current for the
// class factories (register_host_classes), so that objects the module creates belong to it.
// Destroy a session before unloading the module it uses (its data model is released then).
// Failures throw platform::hresult_error (with the callee's error info).
class session {
public:
    session();
    explicit session(data_set values);
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Makes this session the one whose context class factories use.
    void make_current();
    const std::shared_ptr<host_context>& context() const noexcept { return context_; }

    // ---- the module
    void set_data_model(com_ptr<IDDDataModel> model);
    const com_ptr<IDDDataModel>& data_model() const noexcept { return context_->data_model; }
    // The eight Init* calls in this order: variables, commands, menus, edit displays, methods,
    // relations, arrays, collections.
    void initialise();
    // Computes the item's attributes now through the compute operation of its kind
    // (ComputeVarAttrs, ComputeCmdAttrs, ComputeMenuAttrs, ComputeMethodAttrs,
    // ComputeRefreshSpecifier, ComputeUnitSpecifier, ComputeArrayAttrs, ComputeCollectionAttrs)
    // and marks it computed.
    void compute(item_object& item);

    // ---- the host objects handed to the module
    Kernel& kernel() const noexcept { return *context_->kernel.get(); }
    ComponentModel& component_model() const noexcept { return *context_->component_model.get(); }
    DDItemRegistry& registry() const noexcept { return *context_->registry.get(); }
    DDItemRefList& command_list() const noexcept { return *context_->command_list.get(); }
    DDItemRefList& relation_list() const noexcept { return *context_->relation_list.get(); }
    DDDiagnostics& diagnostics() const noexcept { return *context_->diagnostics.get(); }
    const std::vector<std::string>& messages() const noexcept { return context_->diagnostics->messages; }

    // ---- registry
    // Registered items of a kind, in registration order.
    std::vector<registered_item> items(LONG kind) const { return registry().of_kind(kind); }
    // The latest registration of name and kind, or null.
    item_object* find(std::string_view name, LONG kind) const { return registry().find(name, kind); }
    // A new item object of the kind, bound (SetRef) to a new reference of that name and kind,
    // not registered. Throws E_INVALIDARG for a code that names no item kind.
    com_ptr<IUnknown> create_item(std::string_view name, LONG kind) const;

    // ---- data set
    const data_set& values() const noexcept { return context_->values; }
    void set_values(data_set values) { context_->values = std::move(values); }
    const platform::variant* value(std::string_view name) const noexcept { return context_->values.find(name); }
    void set_value(std::string_view name, platform::variant value) { context_->values.set(name, std::move(value)); }
    // Names of the data set that are no registered variable, in data-set order.
    std::vector<std::string> unregistered_value_names() const;

    // ---- trace and fault injection
    recorder& trace() const noexcept { return context_->trace; }

private:
    std::shared_ptr<host_context> context_;
};

}  // namespace refhost

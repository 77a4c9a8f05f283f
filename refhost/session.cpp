// The session's shared state and services: item registry, diagnostics sink, Kernel,
// ComponentModel, attribute computation through the module, and the session itself.
#include "refhost/session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "refhost/host_call.h"

namespace refhost {

namespace {

// The name and kind a reference gives: read directly from refhost references, through the
// interface from any other.
std::pair<std::string, LONG> ref_parts(IDDItemRef* ref, const char* where) {
    if (!ref) raise(E_POINTER, std::string(where) + ": null reference");
    if (auto* mine = object_of<DDItemRef>(ref)) return {mine->name.get(), mine->kind.get()};
    platform::bstr name;
    LONG kind = 0;
    platform::throw_if_failed(ref->Name(name.put()), "IDDItemRef.Name");
    platform::throw_if_failed(ref->Kind(&kind), "IDDItemRef.Kind");
    return {platform::to_utf8(name.view()), kind};
}

std::string in_quotes(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// ---- registry

DDItemRegistry::DDItemRegistry(std::shared_ptr<host_context> context) : com_object("DDItemRegistry", std::move(context)) {}

void DDItemRegistry::add(item_object& item) {
    DDItemRef* ref = item.ref();
    if (!ref) raise(E_INVALIDARG, std::string("DDItemRegistry.Add: the ") + item.class_name() + " has no reference (SetRef first)");
    if (ref->kind.get() != item.kind())
        raise(E_INVALIDARG, "DDItemRegistry.Add: " + in_quotes(ref->name.get()) + " is a " + item.class_name() + " but its reference has kind " +
                                std::to_string(ref->kind.get()));
    entries_.push_back(registered_item{ref->name.get(), item.kind(), com_ptr<IUnknown>(item.unknown()), &item});
    latest_[{item.kind(), ref->name.get()}] = entries_.size() - 1;
}

HRESULT DDItemRegistry::Add(IDDItem* Item) {
    return call("Add", [&] {
        if (!Item) raise(E_POINTER, "DDItemRegistry.Add: null item");
        auto* item = object_of<item_object>(Item);
        if (!item) raise(E_INVALIDARG, "DDItemRegistry.Add: the item was not made by this host");
        add(*item);
    }, Item);
}

HRESULT DDItemRegistry::Item(IDDItemRef* Ref, IDDItem** result) {
    return call("Item", [&] {
        require_out(result, "DDItemRegistry.Item");
        auto [name, kind] = ref_parts(Ref, "DDItemRegistry.Item");
        item_object* found = find(name, kind);
        *result = found ? make_item_view(*found).detach() : nullptr;
        return found ? object_value("DDItem") : trace_value{};
    }, Ref);
}

std::vector<registered_item> DDItemRegistry::of_kind(LONG kind) const {
    std::vector<registered_item> result;
    for (const registered_item& entry : entries_)
        if (entry.kind == kind) result.push_back(entry);
    return result;
}

item_object* DDItemRegistry::find(std::string_view name, LONG kind) const {
    auto found = latest_.find({kind, std::string(name)});
    return found == latest_.end() ? nullptr : entries_[found->second].item;
}

void DDItemRegistry::clear() noexcept {
    latest_.clear();
    entries_.clear();
}

// ---- diagnostics

DDDiagnostics::DDDiagnostics(std::shared_ptr<host_context> context) : com_object("DDDiagnostics", std::move(context)) {}

HRESULT DDDiagnostics::AddMessage(BSTR Message) {
    return call("AddMessage", [&] { messages.push_back(utf8_of(Message)); }, Message);
}

// ---- kernel

Kernel::Kernel(std::shared_ptr<host_context> context) : com_object("Kernel", std::move(context)) {}

template <class Item, class Interface>
HRESULT Kernel::resolve(const char* op, LONG kind, IDDItemRef* ref, Interface** result) {
    return call(op, [&] {
        std::string where = std::string("Kernel.") + op;
        require_out(result, where.c_str());
        auto [name, ref_kind] = ref_parts(ref, where.c_str());
        if (ref_kind != kind)
            raise(E_INVALIDARG, where + ": the reference to " + in_quotes(name) + " has kind " + std::to_string(ref_kind) + ", not " + std::to_string(kind));
        item_object* found = context()->registry->find(name, kind);
        if (!found) raise(E_INVALIDARG, where + ": no " + item_class_name(kind) + " named " + in_quotes(name) + " is registered");
        context()->ensure_computed(*found);
        return put_out(result, com_ptr<Item>(found->as<Item>()), where.c_str());
    }, ref);
}

HRESULT Kernel::ResolveVariable(IDDItemRef* Ref, IDDVariable** result) {
    return resolve<DDVariable>("ResolveVariable", kind_variable, Ref, result);
}
HRESULT Kernel::ResolveArray(IDDItemRef* Ref, IDDArray** result) { return resolve<DDArray>("ResolveArray", kind_array, Ref, result); }
HRESULT Kernel::ResolveCollection(IDDItemRef* Ref, IDDItemCollection** result) {
    return resolve<DDItemCollection>("ResolveCollection", kind_collection, Ref, result);
}
HRESULT Kernel::ResolveMethod(IDDItemRef* Ref, IDDMethod** result) {
    return resolve<DDMethod>("ResolveMethod", kind_method, Ref, result);
}

namespace {
// The registered item that an element's or member's reference names, computed, as a new view;
// null when the reference is missing or names nothing registered.
trace_value put_referenced_item(host_context& context, DDItemRef* ref, IDDItem** result) {
    item_object* found = ref ? context.registry->find(ref->name.get(), ref->kind.get()) : nullptr;
    if (!found) {
        *result = nullptr;
        return {};
    }
    context.ensure_computed(*found);
    *result = make_item_view(*found).detach();
    return object_value("DDItem");
}
}  // namespace

HRESULT Kernel::ResolveArrayElement(IDDArray* Array, VARIANT Index, IDDItem** result) {
    return call("ResolveArrayElement", [&] {
        require_out(result, "Kernel.ResolveArrayElement");
        com_ptr<DDArray> array = own<DDArray>(Array, "Kernel.ResolveArrayElement");
        std::optional<double> number = platform::numeric_value(Index);
        if (!number) raise(DISP_E_TYPEMISMATCH, "Kernel.ResolveArrayElement: the index is not a number");
        context()->ensure_computed(*array.get());
        DDItemRef* ref = nullptr;
        const bool whole = std::isfinite(*number) && *number == std::floor(*number) &&
                           *number >= std::numeric_limits<LONG>::min() && *number <= std::numeric_limits<LONG>::max();
        if (whole && array->elements.get()) {
            const auto index = static_cast<LONG>(*number);
            for (const auto& element : array->elements.get()->entries) {
                if (element->index.get() == index) {
                    ref = element->item_ref.get().get();
                    break;
                }
            }
        }
        return put_referenced_item(*context(), ref, result);
    }, Array, Index);
}

HRESULT Kernel::ResolveCollectionMember(IDDItemCollection* Collection, VARIANT MemberName, IDDItem** result) {
    return call("ResolveCollectionMember", [&] {
        require_out(result, "Kernel.ResolveCollectionMember");
        com_ptr<DDItemCollection> collection = own<DDItemCollection>(Collection, "Kernel.ResolveCollectionMember");
        platform::variant name = stored_variant(MemberName);
        if (name.type() != VT_BSTR) raise(DISP_E_TYPEMISMATCH, "Kernel.ResolveCollectionMember: the member name is not a String");
        const std::string wanted = utf8_of(name.get().bstrVal);
        context()->ensure_computed(*collection.get());
        DDItemRef* ref = nullptr;
        if (collection->members.get()) {
            for (const auto& member : collection->members.get()->entries) {
                if (member->name.get() == wanted) {
                    ref = member->item_ref.get().get();
                    break;
                }
            }
        }
        return put_referenced_item(*context(), ref, result);
    }, Collection, MemberName);
}

// ---- component model

ComponentModel::ComponentModel(std::shared_ptr<host_context> context) : com_object("ComponentModel", std::move(context)) {}

HRESULT ComponentModel::Registry(IDDItemRegistry** result) {
    return call("Registry", [&] { return put_out(result, context()->registry, "ComponentModel.Registry"); });
}

HRESULT ComponentModel::Diagnostics(IDDDiagnostics** result) {
    return call("Diagnostics", [&] { return put_out(result, context()->diagnostics, "ComponentModel.Diagnostics"); });
}

HRESULT ComponentModel::MethodServices(IUnknown* Obj, BSTR Name, IDDMethodServices** result) {
    return call("MethodServices", [&] {
        require_out(result, "ComponentModel.MethodServices");
        // The services of a running method (working values, HART commands through the simulated
        // transmitter, abort handling) are a separate part of the host that is not built yet.
        raise(E_NOTIMPL, "ComponentModel.MethodServices: this host runs no methods yet");
    }, Obj, Name);
}

// ---- context

namespace {
std::mutex current_mutex;
std::vector<std::weak_ptr<host_context>>& current_stack() {
    static std::vector<std::weak_ptr<host_context>> stack;
    return stack;
}
}  // namespace

std::shared_ptr<host_context> host_context::create() {
    std::shared_ptr<host_context> context(new host_context());
    context->registry = make_object<DDItemRegistry>(context);
    context->diagnostics = make_object<DDDiagnostics>(context);
    context->kernel = make_object<Kernel>(context);
    context->component_model = make_object<ComponentModel>(context);
    context->command_list = make_object<DDItemRefList>(context);
    context->relation_list = make_object<DDItemRefList>(context);
    return context;
}

host_context::~host_context() = default;

void host_context::close() noexcept {
    if (registry) registry->clear();
    // Release in an order that lets nothing call into a released part.
    data_model = nullptr;
    command_list = nullptr;
    relation_list = nullptr;
    component_model = nullptr;
    kernel = nullptr;
    diagnostics = nullptr;
    registry = nullptr;
    values = data_set();
}

std::shared_ptr<host_context> host_context::current() {
    std::lock_guard lock(current_mutex);
    auto& stack = current_stack();
    while (!stack.empty()) {
        if (auto context = stack.back().lock(); context && context->registry) return context;
        stack.pop_back();
    }
    return nullptr;
}

void host_context::make_current(const std::shared_ptr<host_context>& context) {
    std::lock_guard lock(current_mutex);
    auto& stack = current_stack();
    std::erase_if(stack, [&](const std::weak_ptr<host_context>& entry) { return entry.expired() || entry.lock() == context; });
    stack.push_back(context);
}

void host_context::ensure_computed(item_object& item) {
    if (item.computed || item.computing || !data_model) return;
    compute(item);
}

namespace {
template <class Interface, class Compute>
void compute_through(host_context& context, item_object& item, const char* op, Compute member) {
    platform::bstr name(platform::from_utf8(item.name()));
    com_ptr<Interface> object(dynamic_cast<Interface*>(item.unknown()));
    com_ptr<Interface> result;
    // Obj travels by reference: the module hands it back (and could replace it), so it gets a
    // reference of its own.
    HRESULT hr = (context.data_model.get()->*member)(context.kernel.get(), context.component_model.get(), name.address(),
                                                     object.address(), result.put());
    if (FAILED(hr)) throw platform::hresult_error(hr, std::string(op) + "(" + item.name() + ")");
}
}  // namespace

void host_context::compute(item_object& item) {
    if (!data_model) raise(E_UNEXPECTED, "no module data model is set to compute " + in_quotes(item.name()));
    struct computing_flag {
        item_object& item;
        bool previous;
        ~computing_flag() { item.computing = previous; }
    } flag{item, item.computing};
    item.computing = true;
    switch (item.kind()) {
    case kind_variable: compute_through<IDDVariable>(*this, item, "ComputeVarAttrs", &IDDDataModel::ComputeVarAttrs); break;
    case kind_command: compute_through<IDDHartCommand>(*this, item, "ComputeCmdAttrs", &IDDDataModel::ComputeCmdAttrs); break;
    case kind_menu: compute_through<IDDMenu>(*this, item, "ComputeMenuAttrs", &IDDDataModel::ComputeMenuAttrs); break;
    case kind_method: compute_through<IDDMethod>(*this, item, "ComputeMethodAttrs", &IDDDataModel::ComputeMethodAttrs); break;
    case kind_refresh_relation:
        compute_through<IDDRefreshRelation>(*this, item, "ComputeRefreshSpecifier", &IDDDataModel::ComputeRefreshSpecifier);
        break;
    case kind_unit_relation:
        compute_through<IDDUnitRelation>(*this, item, "ComputeUnitSpecifier", &IDDDataModel::ComputeUnitSpecifier);
        break;
    case kind_array: compute_through<IDDArray>(*this, item, "ComputeArrayAttrs", &IDDDataModel::ComputeArrayAttrs); break;
    case kind_collection:
        compute_through<IDDItemCollection>(*this, item, "ComputeCollectionAttrs", &IDDDataModel::ComputeCollectionAttrs);
        break;
    default: raise(E_INVALIDARG, "no compute operation for item kind " + std::to_string(item.kind()));
    }
    item.computed = true;
}

// ---- session

session::session() : context_(host_context::create()) { host_context::make_current(context_); }

session::session(data_set values) : session() { context_->values = std::move(values); }

session::~session() {
    context_->close();
    std::lock_guard lock(current_mutex);
    std::erase_if(current_stack(), [&](const std::weak_ptr<host_context>& entry) { return entry.expired() || entry.lock() == context_; });
}

void session::make_current() { host_context::make_current(context_); }

void session::set_data_model(com_ptr<IDDDataModel> model) { context_->data_model = std::move(model); }

void session::initialise() {
    IDDDataModel* model = context_->data_model.get();
    if (!model) raise(E_UNEXPECTED, "initialise: no module data model is set");
    using init = HRESULT (IDDDataModel::*)(IComponentModel*, IDDItemRefList*, IDDItemRefList*);
    static constexpr std::pair<init, const char*> steps[] = {
        {&IDDDataModel::InitVariables, "InitVariables"},     {&IDDDataModel::InitCommands, "InitCommands"},
        {&IDDDataModel::InitMenus, "InitMenus"},             {&IDDDataModel::InitEditDisplays, "InitEditDisplays"},
        {&IDDDataModel::InitMethods, "InitMethods"},         {&IDDDataModel::InitRelations, "InitRelations"},
        {&IDDDataModel::InitArrays, "InitArrays"},           {&IDDDataModel::InitCollections, "InitCollections"},
    };
    for (const auto& [step, name] : steps)
        platform::throw_if_failed((model->*step)(context_->component_model.get(), context_->command_list.get(), context_->relation_list.get()), name);
}

void session::compute(item_object& item) { context_->compute(item); }

com_ptr<IUnknown> session::create_item(std::string_view name, LONG kind) const {
    com_ptr<IUnknown> object;
    switch (kind) {
    case kind_variable: object = make_object<DDVariable>(context_); break;
    case kind_command: object = make_object<DDHartCommand>(context_); break;
    case kind_menu: object = make_object<DDMenu>(context_); break;
    case kind_method: object = make_object<DDMethod>(context_); break;
    case kind_refresh_relation: object = make_object<DDRefreshRelation>(context_); break;
    case kind_unit_relation: object = make_object<DDUnitRelation>(context_); break;
    case kind_array: object = make_object<DDArray>(context_); break;
    case kind_collection: object = make_object<DDItemCollection>(context_); break;
    default: raise(E_INVALIDARG, "create_item: " + std::to_string(kind) + " is no item kind code");
    }
    auto ref = make_object<DDItemRef>(context_);
    ref->name.set(std::string(name));
    ref->kind.set(kind);
    object_of<item_object>(object.get())->bind_ref(std::move(ref));
    return object;
}

std::vector<std::string> session::unregistered_value_names() const {
    std::vector<std::string> variables;
    for (const registered_item& item : registry().of_kind(kind_variable)) variables.push_back(item.name);
    return names_not_in(context_->values, variables);
}

}  // namespace refhost

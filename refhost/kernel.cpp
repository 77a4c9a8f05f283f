// The session services: item registry, diagnostics sink, Kernel resolution (computing items on
// first use and after value changes) and ComponentModel.
#include "refhost/kernel.h"

#include <cmath>
#include <limits>

#include "refhost/host_call.h"
#include "refhost/objects.h"
#include "refhost/quoted.h"

namespace refhost {

namespace {

// The name and kind a reference gives: read directly from refhost references, through the
// interface from any other.
std::pair<std::string, LONG> ref_parts(IDDItemRef* ref, const char* where) {
    // `where` names the calling operation, so that the error tells which one got the null.
    if (!ref) platform::fail(E_POINTER, std::string(where) + ": null reference");
    if (auto* mine = object_of<DDItemRef>(ref)) return {mine->name.get(), mine->kind.get()};
    platform::bstr name;
    LONG kind = 0;
    // A reference of another implementation may fail in its own getters; the error then names the
    // getter.
    platform::check(ref->Name(name.put()), "IDDItemRef.Name");
    platform::check(ref->Kind(&kind), "IDDItemRef.Kind");
    return {platform::to_utf8(name.view()), kind};
}

}  // namespace

// ---- registry

DDItemRegistry::DDItemRegistry(std::shared_ptr<call_environment> context) : host_class("DDItemRegistry", std::move(context)) {}

void DDItemRegistry::add(item_object& item) {
    // The name under which an item is registered comes from its reference, so an item without one
    // cannot be entered.
    DDItemRef* ref = item.ref();
    if (!ref) platform::fail(E_INVALIDARG, std::string("DDItemRegistry.Add: the ") + item.class_name() + " has no reference (SetRef first)");
    // Lookups combine a reference's name with a kind. If the two kinds could differ, the item
    // would be filed under one and asked for under the other.
    if (ref->kind.get() != host::code_of(item.kind()))
        platform::fail(E_INVALIDARG, "DDItemRegistry.Add: " + in_quotes(ref->name.get()) + " is a " + item.class_name() + " but its reference has kind " +
                                         std::to_string(ref->kind.get()));
    // The com_ptr keeps the object alive, and the plain item pointer beside it relies on that. The
    // name is a copy, so the entry keeps it whatever happens to the reference later.
    entries_.push_back(registered_item{ref->name.get(), item.kind(), com_ptr<IUnknown>(item.unknown()), &item});
    // Stores a position, not a pointer, since entries_ may move its elements as it grows.
    // Registering variable "x" twice gives entries 0 and 1 with the map at 1; a method "x" has a
    // key of its own.
    latest_[{item.kind(), ref->name.get()}] = entries_.size() - 1;
}

HRESULT DDItemRegistry::Add(IDDItem* Item) {
    return call("Add", [&] {
        if (!Item) platform::fail(E_POINTER, "DDItemRegistry.Add: null item");
        // Only this host's own objects can be registered, because the registry works on
        // item_object and not through the interface.
        auto* item = object_of<item_object>(Item);
        if (!item) platform::fail(E_INVALIDARG, "DDItemRegistry.Add: the item was not made by this host");
        add(*item);
    }, Item);
}

HRESULT DDItemRegistry::Item(IDDItemRef* Ref, IDDItem** result) {
    return call("Item", [&] {
        require_out(result, "DDItemRegistry.Item");
        auto [name, kind] = ref_parts(Ref, "DDItemRegistry.Item");
        // The kind code is not checked: one that fits no registration finds nothing and gives
        // null, where the Kernel's resolve would fail. The item is also not computed here.
        item_object* found = find(name, host::item_kind{kind});
        *result = found ? make_item_view(*found).detach() : nullptr;
        return described([&] { return describe_object(*result); });
    }, Ref);
}

std::vector<registered_item> DDItemRegistry::of_kind(host::item_kind kind) const {
    std::vector<registered_item> result;
    for (const registered_item& entry : entries_)
        if (entry.kind == kind) result.push_back(entry);
    return result;
}

item_object* DDItemRegistry::find(std::string_view name, host::item_kind kind) const {
    // The pointer returned is borrowed from the entry and lasts only while something holds the
    // object; clear() drops the registry's hold.
    auto found = latest_.find({kind, std::string(name)});
    return found == latest_.end() ? nullptr : entries_[found->second].item;
}

void DDItemRegistry::clear() noexcept {
    // The positions go before the entries they point into.
    latest_.clear();
    entries_.clear();
}

// ---- diagnostics

DDDiagnostics::DDDiagnostics(std::shared_ptr<call_environment> context) : host_class("DDDiagnostics", std::move(context)) {}

HRESULT DDDiagnostics::AddMessage(BSTR Message) {
    return call("AddMessage", [&] { messages.push_back(utf8_of(Message)); }, Message);
}

// ---- kernel

Kernel::Kernel(std::shared_ptr<call_environment> context) : host_class("Kernel", std::move(context)) {}

template <class Item, class Interface>
HRESULT Kernel::resolve(const char* op, host::item_kind kind, IDDItemRef* ref, Interface** result) {
    return call(op, [&] {
        std::string where = std::string("Kernel.") + op;
        require_out(result, where.c_str());
        auto [name, ref_kind] = ref_parts(ref, where.c_str());
        if (ref_kind != host::code_of(kind))
            platform::fail(E_INVALIDARG, where + ": the reference to " + in_quotes(name) + " has kind " + std::to_string(ref_kind) + ", not " +
                                             std::to_string(host::code_of(kind)));
        item_object* found = context()->registry()->find(name, kind);
        if (!found) platform::fail(E_INVALIDARG, where + ": no " + host::class_name_of(kind) + " named " + in_quotes(name) + " is registered");
        context()->ensure_computed(*found);
        return put_out(result, com_ptr<Item>(found->as<Item>()), where.c_str());
    }, ref);
}

HRESULT Kernel::ResolveVariable(IDDItemRef* Ref, IDDVariable** result) {
    return resolve<DDVariable>("ResolveVariable", host::item_kind::variable, Ref, result);
}
HRESULT Kernel::ResolveArray(IDDItemRef* Ref, IDDArray** result) { return resolve<DDArray>("ResolveArray", host::item_kind::array, Ref, result); }
HRESULT Kernel::ResolveCollection(IDDItemRef* Ref, IDDItemCollection** result) {
    return resolve<DDItemCollection>("ResolveCollection", host::item_kind::collection, Ref, result);
}
HRESULT Kernel::ResolveMethod(IDDItemRef* Ref, IDDMethod** result) {
    return resolve<DDMethod>("ResolveMethod", host::item_kind::method, Ref, result);
}

namespace {
// The registered item that an element's or member's reference names, computed, as a new view;
// null when the reference is missing or names nothing registered.
trace_value put_referenced_item(call_environment& context, DDItemRef* ref, IDDItem** result) {
    item_object* found = ref ? context.registry()->find(ref->name.get(), host::item_kind{ref->kind.get()}) : nullptr;
    if (!found) {
        *result = nullptr;
        return {};
    }
    context.ensure_computed(*found);
    *result = make_item_view(*found).detach();
    return described([&] { return describe_object(*result); });
}
}  // namespace

HRESULT Kernel::ResolveArrayElement(IDDArray* Array, VARIANT Index, IDDItem** result) {
    return call("ResolveArrayElement", [&] {
        require_out(result, "Kernel.ResolveArrayElement");
        // Holds a reference of its own, so the array survives whatever the module does while
        // computing.
        com_ptr<DDArray> array = own<DDArray>(Array, "Kernel.ResolveArrayElement");
        std::optional<double> number = platform::numeric_value(stored_variant(Index, "Kernel.ResolveArrayElement").get());
        if (!number) platform::fail(DISP_E_TYPEMISMATCH, "Kernel.ResolveArrayElement: the index is not a number");
        // The elements are filled by the module, so the array must be computed before they are
        // searched.
        context()->ensure_computed(*array.get());
        DDItemRef* ref = nullptr;
        // The range test must precede the cast, as converting a double outside LONG's range is
        // undefined. An index of 3.0 becomes 3; 2.5, NaN and 1e12 are numbers but match no
        // element, so they give null and not a type error.
        const bool whole = std::isfinite(*number) && *number == std::floor(*number) &&
                           *number >= std::numeric_limits<LONG>::min() && *number <= std::numeric_limits<LONG>::max();
        if (whole && array->elements.get()) {
            const auto index = static_cast<LONG>(*number);
            for (const auto& element : array->elements.get()->entries) {
                // The first element with the index wins, unlike the registry, where the latest
                // registration does.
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
        platform::variant name = stored_variant(MemberName, "Kernel.ResolveCollectionMember");
        // No conversion is tried: the number 5 does not find a member named "5".
        if (name.type() != VT_BSTR) platform::fail(DISP_E_TYPEMISMATCH, "Kernel.ResolveCollectionMember: the member name is not a String");
        const std::string wanted = utf8_of(name.get().bstrVal);
        // As with arrays, the members exist only once the module has computed the collection.
        context()->ensure_computed(*collection.get());
        DDItemRef* ref = nullptr;
        if (collection->members.get()) {
            for (const auto& member : collection->members.get()->entries) {
                // Compared as UTF-8 bytes, so upper and lower case differ. The first match wins.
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

ComponentModel::ComponentModel(std::shared_ptr<call_environment> context) : host_class("ComponentModel", std::move(context)) {}

HRESULT ComponentModel::Registry(IDDItemRegistry** result) {
    return call("Registry", [&] { return put_out(result, com_ptr<DDItemRegistry>(context()->registry()), "ComponentModel.Registry"); });
}

HRESULT ComponentModel::Diagnostics(IDDDiagnostics** result) {
    return call("Diagnostics", [&] { return put_out(result, com_ptr<DDDiagnostics>(context()->diagnostics()), "ComponentModel.Diagnostics"); });
}

HRESULT ComponentModel::MethodServices(IUnknown* Obj, BSTR Name, IDDMethodServices** result) {
    return call("MethodServices", [&] {
        require_out(result, "ComponentModel.MethodServices");
        com_ptr<IDDMethodServices> services = context()->method_services(utf8_of(Name));
        if (!services) platform::fail(E_UNEXPECTED, "ComponentModel.MethodServices: no method is running");
        return put_out(result, services, "ComponentModel.MethodServices");
    }, Obj, Name);
}

}  // namespace refhost

// The part common to the eight item classes (reference, computation state, the IDDItem view they
// answer QueryInterface with) and the generic item view itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/item_kinds.h"
#include "refhost/object_base.h"
#include "refhost/references.h"

namespace refhost {

class item_object;

// A new IDDItem view of an item.
com_ptr<IDDItem> make_item_view(item_object& item);

class item_object : public host_object {
public:
    ~item_object() override;

    host::item_kind kind() const noexcept { return kind_; }
    // Reference bound with SetRef (null until then) and the name it gives ("" without one).
    DDItemRef* ref() const noexcept { return ref_.get(); }
    std::string name() const;
    std::string receiver() const override;
    // Whether the attributes were computed through the module (Kernel computes them on the first
    // resolve, and again after a value changed; session::compute sets it too).
    bool computed = false;
    // Set while the attributes are being computed, so that a resolve inside that computation
    // does not start it again.
    bool computing = false;

    // Binds the item to a reference directly (what SetRef does, without a host call).
    void bind_ref(com_ptr<DDItemRef> ref);

    // ---- the session's computations
    // Whether the attributes were computed for the values of that version of the data set.
    bool computed_for(std::uint64_t values_version) const noexcept { return computed && computed_version_ == values_version; }
    // Before a computation: an object that an earlier computation filled starts over from what
    // a new object holds, so that nothing of the earlier values' attributes stays behind.
    void begin_compute();
    void end_compute(std::uint64_t values_version) noexcept;

protected:
    item_object(const char* class_name, host::item_kind kind, std::shared_ptr<call_environment> context);
    void bind(IDDItemRef** ref);
    trace_value view_out(IDDItem** result);
    // Puts every attribute back to what a new object of the class holds (the reference stays).
    virtual void reset_attributes() = 0;

private:
    host::item_kind kind_;
    com_ptr<DDItemRef> ref_;
    bool filled_ = false;
    std::uint64_t computed_version_ = 0;
};

// An item class: a host class that also answers QueryInterface for IDDItem with a new view.
template <class Interface>
class item_class : public host_class<Interface, item_object> {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (object && riid == platform::iid_of<IDDItem>()) {
            try {
                *object = make_item_view(*this).detach();
                return S_OK;
            } catch (...) {
                *object = nullptr;
                return E_OUTOFMEMORY;
            }
        }
        return platform::unknown_object<Interface>::QueryInterface(riid, object);
    }

protected:
    // The class's name and kind are the host's for the interface (DDMenu, menu for IDDMenu).
    explicit item_class(std::shared_ptr<call_environment> context)
        : host_class<Interface, item_object>(host::class_of<Interface>::name, host::item_kind_of<Interface>::kind,
                                             std::move(context)) {}
};

// The generic view of an item (IDDItem). A new view is made for every Item call; it holds its
// item. QueryInterface for anything but IDDItem goes to the item, whose identity it shares.
//
// AsVariable, AsArray, AsCollection and AsMethod of another kind answer success with a null
// object, as a real host may: a caller has to check the object, not only the HRESULT.
class DDItem final : public host_class<IDDItem> {
public:
    explicit DDItem(item_object& target);
    ~DDItem() override;
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD(Ref)(IDDItemRef** result) override;
    STDMETHOD(AsVariable)(IDDVariable** result) override;
    STDMETHOD(AsArray)(IDDArray** result) override;
    STDMETHOD(AsCollection)(IDDItemCollection** result) override;
    STDMETHOD(AsMethod)(IDDMethod** result) override;

    std::string receiver() const override;
    item_object& target() const noexcept { return target_; }
    host_object* viewed() noexcept override { return &target_; }

private:
    template <class Interface>
    HRESULT as_kind(const char* op, host::item_kind kind, Interface** result);
    item_object& target_;
};

}  // namespace refhost

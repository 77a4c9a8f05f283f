// What every refhost object shares: the stored attribute that knows whether it was set, the
// host-object base (class name, session context, the one host-call path), the item base of the
// eight item classes, and the list and failure helpers of the object families.
//
// The COM methods of refhost objects are the module's way in: each one is a host call, counted,
// traced and subject to fault injection (see trace.h). The tool and the tests read the public
// members instead, which leaves the trace alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/item_kinds.h"
#include "platform/com_ptr.h"
#include "platform/unknown_object.h"
#include "refhost/trace.h"

namespace refhost {

using platform::com_ptr;
using platform::make_object;

class host_context;
class item_object;
class DDItemRef;

// A stored attribute that knows whether it was ever set, so that "never set" and "set to the
// initial value" differ.
template <class T>
class attribute {
public:
    attribute() = default;
    explicit attribute(T initial) : value_(std::move(initial)) {}
    const T& get() const noexcept { return value_; }
    const T& operator*() const noexcept { return value_; }
    const T* operator->() const noexcept { return &value_; }
    bool touched() const noexcept { return touched_; }
    void set(T value) {
        value_ = std::move(value);
        touched_ = true;
    }

private:
    T value_{};
    bool touched_ = false;
};

// Number of refhost COM objects alive in this process (for leak checks in tests).
long live_objects() noexcept;

// The C++ side of every refhost COM object: its host class name and the session context whose
// recorder and data set it uses.
class host_object {
public:
    host_object(const host_object&) = delete;
    host_object& operator=(const host_object&) = delete;
    virtual ~host_object();

    // Host class name as the trace shows it ("DDVariable").
    const char* class_name() const noexcept { return class_name_; }
    const std::shared_ptr<host_context>& context() const noexcept { return context_; }
    // The object as the trace names the receiver of a call: its class name, and for an item
    // bound to a name "DDVariable(measured_unit)".
    virtual std::string receiver() const { return class_name_; }
    // The object's IUnknown (its one interface).
    virtual IUnknown* unknown() noexcept = 0;
    template <class T>
    T* as() noexcept {
        return dynamic_cast<T*>(this);
    }

protected:
    host_object(const char* class_name, std::shared_ptr<host_context> context);
    // Runs one host operation through the session's recorder (defined in host_call.h).
    template <class Body, class... Args>
    HRESULT call(const char* op, Body&& body, const Args&... args) noexcept;

private:
    const char* class_name_;
    std::shared_ptr<host_context> context_;
};

// A refhost class with one interface: reference counting and QueryInterface from the platform,
// the rest from Base.
template <class Interface, class Base = host_object>
class host_class : public platform::unknown_object<Interface>, public Base {
public:
    IUnknown* unknown() noexcept override { return static_cast<Interface*>(this); }

protected:
    template <class... Args>
    explicit host_class(Args&&... args) : Base(std::forward<Args>(args)...) {}
};

// A new IDDItem view of an item (references.cpp).
com_ptr<IDDItem> make_item_view(item_object& item);

// ---- Items: the part common to the eight item classes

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
    item_object(const char* class_name, host::item_kind kind, std::shared_ptr<host_context> context);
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
    explicit item_class(std::shared_ptr<host_context> context)
        : host_class<Interface, item_object>(host::class_of<Interface>::name, host::item_kind_of<Interface>::kind,
                                             std::move(context)) {}
};

// ---- Helpers of the object families

// Inserts at the place that a host list's Add names: Before = k goes in front of the k-th entry
// (1 <= k <= count + 1, so Before = 1 also fits an empty list), After = k behind it
// (1 <= k <= count), both 0 appends; anything else (negative, out of range, both given) fails
// with E_INVALIDARG and leaves the list as it was.
template <class Entry>
void insert_at(std::vector<Entry>& entries, Entry entry, LONG before, LONG after) {
    const auto count = static_cast<long long>(entries.size());
    if (before != 0 && after != 0)
        platform::fail(E_INVALIDARG, "Add: Before and After are both given (" + std::to_string(before) + ", " + std::to_string(after) + ")");
    if (before != 0) {
        if (before < 1 || before > count + 1)
            platform::fail(E_INVALIDARG, "Add: Before = " + std::to_string(before) + " is no position of a list of " + std::to_string(count));
        entries.insert(entries.begin() + (before - 1), std::move(entry));
    } else if (after != 0) {
        if (after < 1 || after > count)
            platform::fail(E_INVALIDARG, "Add: After = " + std::to_string(after) + " is no position of a list of " + std::to_string(count));
        entries.insert(entries.begin() + after, std::move(entry));
    } else {
        entries.push_back(std::move(entry));
    }
}

}  // namespace refhost

// What every refhost object shares: the stored attribute that knows whether it was set, the
// host-object base (class name, call environment, the one host-call path), how the trace describes
// an object, and the list helper of the object families.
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

#include "platform/com_ptr.h"
#include "platform/unknown_object.h"
#include "refhost/trace.h"

namespace refhost {

using platform::com_ptr;
using platform::make_object;

class call_environment;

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

// The C++ side of every refhost COM object: its host class name and the call environment of the
// session it belongs to.
class host_object {
public:
    host_object(const host_object&) = delete;
    host_object& operator=(const host_object&) = delete;
    virtual ~host_object();

    // Host class name as the trace shows it ("DDVariable").
    const char* class_name() const noexcept { return class_name_; }
    const std::shared_ptr<call_environment>& context() const noexcept { return context_; }
    // The object as the trace names the receiver of a call: its class name, and for an item
    // bound to a name "DDVariable(measured_unit)".
    virtual std::string receiver() const { return class_name_; }
    // The object's IUnknown (its one interface).
    virtual IUnknown* unknown() noexcept = 0;
    template <class T>
    T* as() noexcept {
        return dynamic_cast<T*>(this);
    }
    // How the trace describes the object where it is passed or handed out: by its class name,
    // unless its class tells more.
    virtual trace_value description(trace_identity identity) const { return trace_object{class_name_, identity}; }
    // The object that this one is a view of (an IDDItem view's item), else null.
    virtual host_object* viewed() noexcept { return nullptr; }

protected:
    host_object(const char* class_name, std::shared_ptr<call_environment> context);
    // Runs one host operation through the session's recorder (defined in host_call.h).
    template <class Body, class... Args>
    HRESULT call(const char* op, Body&& body, const Args&... args) noexcept;

private:
    const char* class_name_;
    std::shared_ptr<call_environment> context_;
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

// The refhost object behind an interface pointer (also through an IDDItem view to its item), or
// null for a null pointer or an object of another class.
template <class T>
T* object_of(IUnknown* object) noexcept {
    if (!object) return nullptr;
    if (T* found = dynamic_cast<T*>(object)) return found;
    auto* mine = dynamic_cast<host_object*>(object);
    host_object* viewed = mine ? mine->viewed() : nullptr;
    return viewed ? dynamic_cast<T*>(viewed) : nullptr;
}

// Description of an interface pointer as the trace keeps it: a refhost object as it describes
// itself (a reference by name and kind, a byte string by its bytes, any other by its class name),
// another object as "foreign", null as nothing.
trace_value describe_object(IUnknown* object);
// Description of a VARIANT as the trace keeps it (by-reference variants by the value they point to).
trace_value describe_variant(const VARIANT& value);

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

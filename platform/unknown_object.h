// IUnknown for plain objects: one reference count and QueryInterface over the listed interfaces
// (the first one answers for IUnknown). Objects start with one reference, owned by their creator.
#pragma once

#include <atomic>

#include <utility>

#include "com.h"
#include "com_ids.h"
#include "com_ptr.h"

namespace platform {

template <class First, class... Others>
class unknown_object : public First, public Others... {
public:
    unknown_object(const unknown_object&) = delete;
    unknown_object& operator=(const unknown_object&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == iid_of<IUnknown>() || riid == iid_of<First>()) {
            *object = static_cast<First*>(this);
        } else {
            (void)((riid == iid_of<Others>() ? (*object = static_cast<Others*>(this), true) : false) || ...);
        }
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    unknown_object() noexcept = default;
    virtual ~unknown_object() = default;
    ULONG reference_count() const noexcept { return references_.load(std::memory_order_relaxed); }

private:
    std::atomic<ULONG> references_{1};
};

// A new object of class T, owned by the pointer returned (its one starting reference).
template <class T, class... Args>
com_ptr<T> make_object(Args&&... args) {
    return com_ptr<T>::attach(new T(std::forward<Args>(args)...));
}

}  // namespace platform

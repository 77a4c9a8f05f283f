// Reference counting shared by the module's COM objects. Every live object and every server
// lock keeps the library loaded (DllCanUnloadNow).
#pragma once

#include <atomic>

#include "platform/com.h"
#include "platform/module_lifetime.h"

namespace qrv {

// The objects of the library that are alive now (class factories included).
platform::module_lifetime& live_objects() noexcept;

// LockServer's locks. An unlock without a lock is refused: letting the count drop below the
// number of locks taken would let the library unload under a live object.
class server_lock_count {
public:
    void lock() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    bool unlock() noexcept {
        long held = count_.load(std::memory_order_relaxed);
        while (held > 0 && !count_.compare_exchange_weak(held, held - 1, std::memory_order_relaxed)) {
        }
        return held > 0;
    }
    bool none() const noexcept { return count_.load(std::memory_order_relaxed) == 0; }

private:
    std::atomic<long> count_{0};
};
server_lock_count& server_locks() noexcept;

inline bool library_in_use() noexcept { return !live_objects().can_unload() || !server_locks().none(); }

// Base of the module's objects: AddRef and Release for all the interfaces listed; the derived
// class answers QueryInterface. Objects start with one reference, owned by their creator.
template <class... Interfaces>
class com_object : public Interfaces... {
public:
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;

    STDMETHOD_(ULONG, AddRef)() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    com_object() noexcept { live_objects().lock(); }
    virtual ~com_object() { live_objects().unlock(); }

    // QueryInterface's answer with the interface pointer it hands out.
    template <class Interface>
    HRESULT hand_out(Interface* pointer, void** object) noexcept {
        *object = pointer;
        pointer->AddRef();
        return S_OK;
    }
    static HRESULT no_interface(void** object) noexcept {
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references_{1};
};

}  // namespace qrv

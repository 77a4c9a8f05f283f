// Owning smart pointer for COM interface pointers: the way code holds a reference. AddRef and
// Release are called by hand only where references are counted or handed across an interface:
// the platform layer's objects, runtime, variants and error info, refhost's out-parameters and
// its DDItem view, and the Windows host-library setup tool.
#pragma once

#include <utility>

#include "com.h"
#include "hresult_error.h"

namespace platform {

template <class T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    // Takes a new reference to an existing pointer.
    explicit com_ptr(T* pointer) noexcept : pointer_(pointer) {
        if (pointer_) pointer_->AddRef();
    }
    com_ptr(const com_ptr& other) noexcept : com_ptr(other.pointer_) {}
    com_ptr(com_ptr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    template <class U>
    com_ptr(const com_ptr<U>& other) noexcept : com_ptr(static_cast<T*>(other.get())) {}
    ~com_ptr() { reset(); }

    com_ptr& operator=(const com_ptr& other) noexcept {
        com_ptr copy(other);
        swap(copy);
        return *this;
    }
    com_ptr& operator=(com_ptr&& other) noexcept {
        com_ptr moved(std::move(other));
        swap(moved);
        return *this;
    }
    com_ptr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    // Takes over a reference the caller already owns.
    static com_ptr attach(T* pointer) noexcept {
        com_ptr result;
        result.pointer_ = pointer;
        return result;
    }
    T* detach() noexcept { return std::exchange(pointer_, nullptr); }
    void reset() noexcept {
        if (T* old = std::exchange(pointer_, nullptr)) old->Release();
    }
    // Out-parameter slot: releases what is held and hands out the address to fill.
    T** put() noexcept {
        reset();
        return &pointer_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    // Address of the held pointer for by-reference arguments that the callee only reads.
    T** address() noexcept { return &pointer_; }

    T* get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }
    void swap(com_ptr& other) noexcept { std::swap(pointer_, other.pointer_); }

    // Copies the pointer to an out-parameter with a new reference.
    void copy_to(T** out) const noexcept {
        *out = pointer_;
        if (pointer_) pointer_->AddRef();
    }

    // QueryInterface that throws the failure.
    template <class U>
    com_ptr<U> query() const {
        com_ptr<U> result;
        if (!pointer_) fail(E_POINTER, "query of a null interface pointer");
        check(pointer_->QueryInterface(iid_of<U>(), result.put_void()), "QueryInterface");
        return result;
    }
    // QueryInterface that answers null instead of throwing.
    template <class U>
    com_ptr<U> try_query() const noexcept {
        com_ptr<U> result;
        if (pointer_) pointer_->QueryInterface(iid_of<U>(), result.put_void());
        return result;
    }

private:
    T* pointer_ = nullptr;
};

template <class T, class U>
bool operator==(const com_ptr<T>& a, const com_ptr<U>& b) noexcept {
    return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
}

// Creates an object through the class table and asks for interface T.
template <class T>
com_ptr<T> create_instance(REFCLSID clsid) {
    com_ptr<T> result;
    check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid_of<T>(), result.put_void()), "CoCreateInstance");
    return result;
}

}  // namespace platform

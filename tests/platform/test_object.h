// A minimal COM object for tests: counts its references and tells when it is destroyed.
#pragma once

#include <atomic>

#include "platform/com.h"
#include "platform/com_ids.h"

struct ITestThing : IUnknown {
    STDMETHOD(Value)(LONG* result) PURE;
};
PLATFORM_INTERFACE_ID(ITestThing, 0x0C1E2B7A, 0x11AA, 0x4B2C, 0x90, 0x01, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77);

class test_thing final : public ITestThing {
public:
    explicit test_thing(bool* destroyed = nullptr, LONG value = 7) : destroyed_(destroyed), value_(value) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (riid == platform::iid_of<IUnknown>() || riid == platform::iid_of<ITestThing>()) {
            *object = static_cast<ITestThing*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = --references_;
        if (left == 0) {
            if (destroyed_) *destroyed_ = true;
            delete this;
        }
        return left;
    }
    STDMETHOD(Value)(LONG* result) override {
        *result = value_;
        return S_OK;
    }
    ULONG references() const { return references_; }

private:
    std::atomic<ULONG> references_{1};
    bool* destroyed_;
    LONG value_;
};

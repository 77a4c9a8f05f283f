// A minimal COM object for tests: counts its references and tells when it is destroyed.
#pragma once

#include "platform/com.h"
#include "platform/com_ids.h"
#include "platform/unknown_object.h"

// Gives tests a COM object whose lifetime can be watched. Value hands back the number given at
// construction, and the destructor raises the caller's flag. That flag is optional, but when
// passed it must outlive the object's last reference.
struct ITestThing : IUnknown {
    STDMETHOD(Value)(LONG* result) PURE;
};
PLATFORM_INTERFACE_ID(ITestThing, 0x0C1E2B7A, 0x11AA, 0x4B2C, 0x90, 0x01, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77);

class test_thing final : public platform::unknown_object<ITestThing> {
public:
    explicit test_thing(bool* destroyed = nullptr, LONG value = 7) : destroyed_(destroyed), value_(value) {}
    ~test_thing() override {
        if (destroyed_) *destroyed_ = true;
    }
    STDMETHOD(Value)(LONG* result) override {
        *result = value_;
        return S_OK;
    }
    ULONG references() const { return reference_count(); }

private:
    bool* destroyed_;
    LONG value_;
};

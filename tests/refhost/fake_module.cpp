// A stand-in component library with the four exports of a DD module, for the module-loading
// tests: its DDDataModel class is the scriptable fake, LockServer holds it loaded.
#include <atomic>

#include "test_support.h"

namespace {

// Plays a loadable COM component through its exported entry points. DllGetClassObject hands out
// the one static factory for CLSID_DDDataModel, and its CreateInstance passes on a fake data model
// unless aggregation is asked for. LockServer and DllCanUnloadNow share this count: the module
// reports that it may be unloaded only while the count is zero.
std::atomic<long> locks{0};

class factory final : public IClassFactory {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (riid == platform::iid_of<IUnknown>() || riid == platform::iid_of<IClassFactory>()) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object, so the counts are fixed and no Release destroys it.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** object) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        return refhost_test::fake_data_model::make()->QueryInterface(riid, object);
    }
    STDMETHOD(LockServer)(BOOL lock) override {
        locks += lock ? 1 : -1;
        return S_OK;
    }
} data_model_factory;

}  // namespace

extern "C" {
COM_EXPORT HRESULT DllCanUnloadNow() { return locks == 0 ? S_OK : S_FALSE; }
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (clsid != CLSID_DDDataModel) {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return data_model_factory.QueryInterface(riid, object);
}
COM_EXPORT HRESULT DllRegisterServer() { return S_OK; }
#ifndef FAKE_MODULE_WITHOUT_UNREGISTER
// Reports failure although DllRegisterServer succeeds.
COM_EXPORT HRESULT DllUnregisterServer() { return SELFREG_E_CLASS; }
#endif
}

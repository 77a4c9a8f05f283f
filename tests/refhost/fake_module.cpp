// A stand-in component library with the four exports of a DD module, for the module-loading
// tests: its DDDataModel class is the scriptable fake, LockServer holds it loaded.
#include "platform/class_factory.h"
#include "test_support.h"

namespace {

platform::server_lock_count locks;

platform::com_ptr<IUnknown> make_data_model() { return refhost_test::fake_data_model::make().query<IUnknown>(); }

// A static object, as long-lived as the library: only the locks hold the library loaded.
platform::class_factory<platform::com_ptr<IUnknown> (*)()> data_model_factory(make_data_model, OLESTR("fake module"), {.locks = &locks});

}  // namespace

extern "C" {
COM_EXPORT HRESULT DllCanUnloadNow() { return locks.none() ? S_OK : S_FALSE; }
COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_DDDataModel) return CLASS_E_CLASSNOTAVAILABLE;
    return data_model_factory.QueryInterface(riid, object);
}
COM_EXPORT HRESULT DllRegisterServer() { return S_OK; }
#ifndef FAKE_MODULE_WITHOUT_UNREGISTER
COM_EXPORT HRESULT DllUnregisterServer() { return SELFREG_E_CLASS; }
#endif
}

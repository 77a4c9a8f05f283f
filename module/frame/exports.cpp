// The library's four exports: the standard entry points of an in-process component server.
#include "host/host_model.h"
#include "module/frame/library_lifetime.h"
#include "module/frame/data_model.h"
#include "module/frame/identity.h"
#include "module/frame/kernel_information.h"
#include "module/frame/registration.h"
#include "platform/boundary.h"
#include "platform/class_factory.h"
#include "platform/library.h"
#include "platform/registration_store.h"

namespace {

// Its address names the library file as loaded.
void anchor_of_this_library() {}

std::string library_file() {
    // An address inside this library finds the library's own file, not the executable of the
    // process that loaded it.
    return platform::module_file_of(reinterpret_cast<const void*>(&anchor_of_this_library));
}

template <class Body>
HRESULT call(Body&& body) noexcept {
    // Exceptions must not cross the COM interface, and one that escaped this noexcept function
    // would end the process, so the boundary turns the outcome into the returned HRESULT.
    return platform::com_boundary(qrv::identity::library_source, body);
}

// The library's creatable classes; each DllGetClassObject hands out a new factory, a live object.
struct creatable_class {
    const CLSID& clsid;
    platform::com_ptr<IUnknown> (*make)();
    olestring_view source;
};
const creatable_class creatable_classes[] = {
    {CLSID_KernelInformation, qrv::make_kernel_information, qrv::identity::kernel_information_source},
    {CLSID_DDDataModel, qrv::make_data_model, qrv::identity::data_model_source},
};

}  // namespace

// Runs without the boundary because library_in_use is noexcept and only reads the two counters:
// live objects and server locks.
STDAPI COM_EXPORT DllCanUnloadNow() { return qrv::library_in_use() ? S_FALSE : S_OK; }

STDAPI COM_EXPORT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return call([&] {
        platform::require_pointer(ppv);
        *ppv = nullptr;  // hosts rely on a null class object after a failure, as COM defines it
        const creatable_class* found = nullptr;
        for (const creatable_class& c : creatable_classes)
            if (c.clsid == rclsid) found = &c;
        if (!found) platform::fail(CLASS_E_CLASSNOTAVAILABLE, "DllGetClassObject: the library has no such class");
        platform::com_ptr<IClassFactory> factory =
            platform::make_class_factory(found->make, found->source, {&qrv::server_locks(), &qrv::live_objects()});
        void* answer = nullptr;
        platform::check(factory->QueryInterface(riid, &answer), "DllGetClassObject: QueryInterface");
        *ppv = answer;
    });
}

STDAPI COM_EXPORT DllRegisterServer() {
    // The file path is looked up inside the lambda, so a failure there also comes back as an
    // HRESULT.
    return call([] { platform::apply_registration(qrv::registration_edits(library_file())); });
}

STDAPI COM_EXPORT DllUnregisterServer() {
    return call([] { platform::apply_registration(qrv::unregistration_edits()); });
}

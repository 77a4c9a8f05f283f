// Loading the module library and reaching its classes through DllGetClassObject.
#include "refhost/loaded_module.h"

#include <filesystem>

#include "platform/boundary.h"
#include "platform/utf.h"

#ifndef REFHOST_MODULE_FILE_NAME
#error "the build names the module file (REFHOST_MODULE_FILE_NAME)"
#endif

namespace refhost {

namespace {
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND): what a missing export is reported as.
constexpr HRESULT export_not_found = static_cast<HRESULT>(0x8007007Fu);

}  // namespace

// Fixed when the program is built: the macro must expand to a string literal.
std::string module_file_name() { return REFHOST_MODULE_FILE_NAME; }

std::string find_module_file(const std::optional<std::string>& override_path) {
    if (override_path && !override_path->empty()) return *override_path;
    return (std::filesystem::path(platform::directory_of(platform::program_path())) / module_file_name()).string();
}

loaded_module loaded_module::load(const std::string& path) {
    loaded_module module;
    module.path_ = path;
    // The function addresses below point into this library and are valid only while it stays
    // loaded, so both are kept in one object.
    module.library_ = platform::library::load(path);
    // Looks up an export or throws with its name. A library lacking one of the four is refused at
    // load, so the later methods call the pointers without testing them.
    auto find = [&](const char* name) {
        void* address = module.library_.symbol(name);
        if (!address) platform::fail(export_not_found, path + " has no export " + name);
        return address;
    };
    module.can_unload_now_ = reinterpret_cast<can_unload_now_fn>(find("DllCanUnloadNow"));
    module.get_class_object_ = reinterpret_cast<get_class_object_fn>(find("DllGetClassObject"));
    module.register_server_ = reinterpret_cast<server_fn>(find("DllRegisterServer"));
    module.unregister_server_ = reinterpret_cast<server_fn>(find("DllUnregisterServer"));
    return module;
}

// Asks the module directly for the class, so the class need not be registered with the system.
platform::com_ptr<IClassFactory> loaded_module::class_factory(REFCLSID clsid) const {
    platform::com_ptr<IClassFactory> factory;
    platform::check(get_class_object_(clsid, platform::iid_of<IClassFactory>(), factory.put_void()), "DllGetClassObject");
    // A success code with a null pointer would otherwise be dereferenced by the create functions.
    if (!factory) platform::fail(E_UNEXPECTED, "DllGetClassObject of " + path_ + " succeeded without a class factory");
    return factory;
}

platform::com_ptr<IKernelInformation> loaded_module::create_kernel_information() const {
    platform::com_ptr<IKernelInformation> object;
    // The temporary factory lives until the end of the full expression, long enough for
    // CreateInstance. The null first argument means that the object is not aggregated into
    // another.
    platform::check(class_factory(CLSID_KernelInformation)->CreateInstance(nullptr, platform::iid_of<IKernelInformation>(), object.put_void()),
                    "KernelInformation CreateInstance");
    return object;
}

// Each call makes a new object. Its code lies in the library, so it must be released before the
// library is unloaded.
platform::com_ptr<IDDDataModel> loaded_module::create_data_model() const {
    platform::com_ptr<IDDDataModel> object;
    platform::check(class_factory(CLSID_DDDataModel)->CreateInstance(nullptr, platform::iid_of<IDDDataModel>(), object.put_void()),
                    "DDDataModel CreateInstance");
    return object;
}

// Compared with S_OK exactly: S_FALSE, the usual answer for "still in use", is also a success code
// and would pass a SUCCEEDED test.
bool loaded_module::can_unload_now() const { return can_unload_now_() == S_OK; }

// Hands the result back as it is; unlike the create functions, a failure does not throw.
HRESULT loaded_module::register_server() const { return register_server_(); }

HRESULT loaded_module::unregister_server() const { return unregister_server_(); }

}  // namespace refhost

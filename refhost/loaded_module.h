// Loading the device-description module by its file and reaching it only through its exports, as
// any host would.
#pragma once

#include <optional>
#include <string>

#include "host/host_model.h"
#include "platform/com_ptr.h"
#include "platform/library.h"

namespace refhost {

// The module's file name on this platform ("XDLKVS_H9ed40201" plus the shared-library suffix).
std::string module_file_name();
// Where the module is: `override_path` when given, else the module file in the folder of the
// running program (the build puts every output in one bin folder).
std::string find_module_file(const std::optional<std::string>& override_path = std::nullopt);

// A loaded module library with its four exports. Move-only; unloading happens when it is
// destroyed, so release every object of the module (and end sessions using its data model) first.
class loaded_module {
public:
    // Loads the library and looks up DllCanUnloadNow, DllGetClassObject, DllRegisterServer and
    // DllUnregisterServer. Throws platform::hresult_error when the file does not load or an export
    // is missing (the message names the file and the export).
    static loaded_module load(const std::string& path);

    loaded_module(loaded_module&&) noexcept = default;
    loaded_module& operator=(loaded_module&&) noexcept = default;

    const std::string& path() const noexcept { return path_; }
    // DllGetClassObject for a class (IClassFactory).
    platform::com_ptr<IClassFactory> class_factory(REFCLSID clsid) const;
    // New KernelInformation / DDDataModel objects through their class factories.
    platform::com_ptr<IKernelInformation> create_kernel_information() const;
    platform::com_ptr<IDDDataModel> create_data_model() const;
    // DllCanUnloadNow answered S_OK.
    bool can_unload_now() const;
    // DllRegisterServer / DllUnregisterServer, their HRESULT as returned.
    HRESULT register_server() const;
    HRESULT unregister_server() const;

private:
    using can_unload_now_fn = HRESULT (*)();
    using get_class_object_fn = HRESULT (*)(REFCLSID, REFIID, void**);
    using server_fn = HRESULT (*)();

    loaded_module() = default;
    std::string path_;
    platform::library library_;
    can_unload_now_fn can_unload_now_ = nullptr;
    get_class_object_fn get_class_object_ = nullptr;
    server_fn register_server_ = nullptr;
    server_fn unregister_server_ = nullptr;
};

}  // namespace refhost

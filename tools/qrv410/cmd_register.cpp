// qrv410 register / unregister: the module's own DllRegisterServer and DllUnregisterServer, called
// through its exports as an installer would, on the default store or the one --store names.
#include <memory>

#include "platform/hresult_error.h"
#include "platform/registration_store.h"
#include "refhost/loaded_module.h"
#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"

namespace qrv410 {
namespace {

void run_server_registration(const common_options& common, const std::optional<std::string>& store, std::ostream& out, bool registering) {
    if (store) {
        if (store->empty()) throw usage_error("--store: no file given");
        // The module reaches the store through the platform runtime that this program shares.
        try {
            platform::use_registration_store_file(*store);
        } catch (const platform::hresult_error& failure) {
            throw usage_error("--store: " + error_text(failure));
        }
    }
    const std::string file = module_file(common);
    refhost::loaded_module module = [&] {
        try {
            return refhost::loaded_module::load(file);
        } catch (const platform::hresult_error& failure) {
            throw host_failure(failure.code(), "loading the module failed: " + error_text(failure));
        }
    }();
    const char* entry = registering ? "DllRegisterServer" : "DllUnregisterServer";
    try {
        platform::check(registering ? module.register_server() : module.unregister_server(), entry);  // takes the module's error info
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), std::string(entry) + " failed: " + error_text(failure));
    }
    out << (registering ? "Registered " : "Unregistered ") << file << (registering ? " in " : " from ") << platform::registration_store_path()
        << '\n';
}

// --store FILE, and the registration (or its removal) with the store it names.
command_run declare_server_registration(CLI::App& command, const common_options& common, bool registering) {
    auto store = std::make_shared<std::optional<std::string>>();
    command.add_option("--store", *store,
                       "Registration store file (default: $COMRT_REGISTRY_FILE, else $XDG_DATA_HOME/comrt/registry.txt, else "
                       "~/.local/share/comrt/registry.txt)")
        ->type_name("FILE");
    return [&common, store, registering](std::ostream& out) { run_server_registration(common, *store, out, registering); };
}

}  // namespace

command_run declare_register(CLI::App& command, const common_options& common, const typed_words&) {
    return declare_server_registration(command, common, true);
}
command_run declare_unregister(CLI::App& command, const common_options& common, const typed_words&) {
    return declare_server_registration(command, common, false);
}

}  // namespace qrv410

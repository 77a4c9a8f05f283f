// qrv410 register / unregister: the module's own DllRegisterServer and DllUnregisterServer, called
// through its exports as an installer would, on the default store or the one --store names.

#include "platform/hresult_error.h"

#include "platform/registration_store.h"
#include "refhost/loaded_module.h"
#include "tools/qrv410/commands.h"
#include "host_operations/errors.h"

namespace qrv410 {
namespace {

void declare_store(CLI::App& command, invocation& arguments) {
    command.add_option("--store", arguments.store,
                       "Registration store file (default: $COMRT_REGISTRY_FILE, else $XDG_DATA_HOME/comrt/registry.txt, else "
                       "~/.local/share/comrt/registry.txt)");
}

void run_server_registration(const invocation& arguments, std::ostream& out, bool registering) {
    if (arguments.store) {
        if (arguments.store->empty()) throw usage_error("--store: no file given");
        // The module reaches the store through the platform runtime that this program shares.
        try {
            platform::use_registration_store_file(*arguments.store);
        } catch (const platform::hresult_error& failure) {
            throw usage_error("--store: " + error_text(failure));
        }
    }
    const std::string file = module_file(arguments.common);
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

}  // namespace

void declare_register(CLI::App& command, invocation& arguments) { declare_store(command, arguments); }
void run_register(const invocation& arguments, std::ostream& out) { run_server_registration(arguments, out, true); }
void declare_unregister(CLI::App& command, invocation& arguments) { declare_store(command, arguments); }
void run_unregister(const invocation& arguments, std::ostream& out) { run_server_registration(arguments, out, false); }

}  // namespace qrv410

// The class registration database: where DllRegisterServer records class identifiers,
// programmatic identifiers and type libraries. On Windows the registry's classes: for all users
// (HKEY_LOCAL_MACHINE\Software\Classes) when the process may write there, as from an elevated
// prompt, else the current user's (HKEY_CURRENT_USER\Software\Classes); elsewhere a text file
// (see registration_store_path).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One change: set a named value of a key (the empty name is the key's default value), remove a
// key with everything below it, or remove a key only if nothing is left in it (a key that
// others may share, such as a type library's with several versions). Keys are
// backslash-separated paths such as "CLSID\{...}\InprocServer32".
struct registration_edit {
    enum class action { set_value, delete_tree, delete_if_empty } what;
    std::string key;
    std::string name;
    std::string value;
};

// Applies the edits in order, as one change. On Linux the store is read, edited and replaced
// atomically under an edit lock, so concurrent registrations serialise and a failure leaves the
// previous contents; lines of other programs stay as they were, byte for byte. A store that
// exists but cannot be read, or is no text file, fails with REGDB_E_READREGDB and is not
// touched; a failed write is REGDB_E_WRITEREGDB. Both leave error info with the system's reason.
void apply_registration(const std::vector<registration_edit>& edits);
// The value, or nothing when the store or the value is missing. A store that cannot be read
// fails as apply_registration does.
std::optional<std::string> read_registration(const std::string& key, const std::string& name);
// Where the Linux store lives: $COMRT_REGISTRY_FILE, else $XDG_DATA_HOME/comrt/registry.txt,
// else ~/.local/share/comrt/registry.txt. A symbolic link there is written through.
// On Windows, the name of the registry location that registration writes to now; removals also
// reach the current user's classes.
std::string registration_store_path();
// Makes `file` this process's store, for this call on (on Linux, by setting
// $COMRT_REGISTRY_FILE). Windows has one store, the registry: there it fails with E_NOTIMPL.
void use_registration_store_file(const std::string& file);

}  // namespace platform

// The class registration database: where DllRegisterServer records class identifiers,
// programmatic identifiers and type libraries. On Windows the per-user classes of the registry
// (HKEY_CURRENT_USER\Software\Classes); elsewhere a text file (see registration_store_path).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One change: set a named value of a key (the empty name is the key's default value), or remove
// a key with everything below it. Keys are backslash-separated paths such as
// "CLSID\{...}\InprocServer32".
struct registration_edit {
    enum class action { set_value, delete_tree } what;
    std::string key;
    std::string name;
    std::string value;
};

// Applies the edits in order, as one change: on Linux the file is rewritten atomically, so a
// failure leaves the previous contents.
void apply_registration(const std::vector<registration_edit>& edits);
std::optional<std::string> read_registration(const std::string& key, const std::string& name);
// Where the Linux store lives: $COMRT_REGISTRY_FILE, else $XDG_DATA_HOME/comrt/registry.txt,
// else ~/.local/share/comrt/registry.txt. On Windows, the registry location's name.
std::string registration_store_path();

}  // namespace platform

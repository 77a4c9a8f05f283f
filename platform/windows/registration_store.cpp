// The class registration database on Windows: the registry's classes for all users when this
// process may write there (an elevated prompt), else the current user's.
#include "../hresult_error.h"
#include "../registration_store.h"
#include "../utf.h"

namespace platform {
namespace {

// Applies lists of registration edits to the registry and reads single values back, with the given
// keys taken relative to the classes key. A trial open for writing decides the root, and that
// decision is taken afresh in each public call that needs it, not stored. Edits run in the order
// given and stop at the first one that throws, with the earlier ones left in place.
const wchar_t* const classes_key = L"Software\\Classes";

// Opens the key only to learn whether these rights are granted; nothing is written, and any
// failure counts as not writable.
bool machine_classes_writable() {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, classes_key, 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key);
    if (status != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

HKEY writable_root() { return machine_classes_writable() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

std::wstring full_key(const std::string& key) { return std::wstring(classes_key) + L"\\" + from_utf8(key); }

// A key that is already gone counts as deleted in both steps. The second call takes away the key
// itself if the first left it behind.
void delete_tree(HKEY root, const std::wstring& key) {
    LSTATUS status = RegDeleteTreeW(root, key.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) fail(HRESULT_FROM_WIN32(status), "RegDeleteTreeW failed");
    status = RegDeleteKeyW(root, key.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) fail(HRESULT_FROM_WIN32(status), "RegDeleteKeyW failed");
}

// Leaves the key alone, without an error, when it can't be opened or queried or still has a subkey
// or value.
void delete_if_empty(HKEY root, const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
    DWORD subkeys = 0, values = 0;
    LSTATUS status = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                      nullptr, nullptr);
    RegCloseKey(opened);
    if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) {
        status = RegDeleteKeyW(root, key.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) fail(HRESULT_FROM_WIN32(status), "RegDeleteKeyW failed");
    }
}

}  // namespace

std::string registration_store_path() {
    return machine_classes_writable() ? "HKEY_LOCAL_MACHINE\\Software\\Classes" : "HKEY_CURRENT_USER\\Software\\Classes";
}

void use_registration_store_file(const std::string&) {
    fail(E_NOTIMPL, "registrations on Windows are kept in the registry, not in a file");
}

// Values go to the one writable store; removals apply to the user's store and, when writable, the
// machine's, so that unregistering finds what an earlier registration wrote to either.
void apply_registration(const std::vector<registration_edit>& edits) {
    // Chosen once, so the values of one list all go to the same store.
    const HKEY root = writable_root();
    for (const auto& edit : edits) {
        const std::wstring key = full_key(edit.key);
        switch (edit.what) {
        case registration_edit::action::set_value: {
            std::wstring name = from_utf8(edit.name), value = from_utf8(edit.value);
            // An empty name stands for the key's default value, passed as null. The size is in
            // bytes and counts the terminator: "abc" takes (3 + 1) * 2 = 8.
            LSTATUS status = RegSetKeyValueW(root, key.c_str(), name.empty() ? nullptr : name.c_str(), REG_SZ, value.c_str(),
                                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            if (status != ERROR_SUCCESS) fail(HRESULT_FROM_WIN32(status), "RegSetKeyValueW failed");
            break;
        }
        case registration_edit::action::delete_tree:
            if (root == HKEY_LOCAL_MACHINE) delete_tree(HKEY_LOCAL_MACHINE, key);
            delete_tree(HKEY_CURRENT_USER, key);
            break;
        case registration_edit::action::delete_if_empty:
            if (root == HKEY_LOCAL_MACHINE) delete_if_empty(HKEY_LOCAL_MACHINE, key);
            delete_if_empty(HKEY_CURRENT_USER, key);
            break;
        }
    }
}

// Reads from the root that apply_registration() writes values to. A value that is missing, isn't
// REG_SZ, or doesn't fit 2048 characters with its terminator gives nullopt.
std::optional<std::string> read_registration(const std::string& key, const std::string& name) {
    std::wstring k = full_key(key), n = from_utf8(name);
    wchar_t buffer[2048];
    DWORD size = sizeof buffer;
    if (RegGetValueW(writable_root(), k.c_str(), n.empty() ? nullptr : n.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return to_utf8(buffer);
}

}  // namespace platform

// The class registration database on Windows: the current user's classes in the registry.
#include "../hresult_error.h"
#include "../registration_store.h"
#include "../utf.h"

namespace platform {
namespace {

const wchar_t* const kClassesRoot = L"Software\\Classes\\";

std::wstring full_key(const std::string& key) { return kClassesRoot + from_utf8(key); }

}  // namespace

std::string registration_store_path() { return "HKEY_CURRENT_USER\\Software\\Classes"; }

void apply_registration(const std::vector<registration_edit>& edits) {
    for (const auto& edit : edits) {
        std::wstring key = full_key(edit.key);
        if (edit.what == registration_edit::action::set_value) {
            std::wstring name = from_utf8(edit.name), value = from_utf8(edit.value);
            LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.empty() ? nullptr : name.c_str(), REG_SZ,
                                             value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            if (status != ERROR_SUCCESS) throw_hresult(HRESULT_FROM_WIN32(status), "RegSetKeyValueW");
        } else {
            LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) throw_hresult(HRESULT_FROM_WIN32(status), "RegDeleteTreeW");
            RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
        }
    }
}

std::optional<std::string> read_registration(const std::string& key, const std::string& name) {
    std::wstring k = full_key(key), n = from_utf8(name);
    wchar_t buffer[2048];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.empty() ? nullptr : n.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return to_utf8(buffer);
}

}  // namespace platform

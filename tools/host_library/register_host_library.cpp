// Installs the reference host's type library XDLHartTypes as a host's setup does: registers the
// library (and with it the automation marshaler for its interfaces, so that callers in other
// apartments reach the module through proxies), or with /u removes it again.
//
//   register_host_library [/u] [path\to\XDLHartTypes.tlb]   (default: next to this program)
#include <cstdio>
#include <cwchar>
#include <string>

#include "host/host_model.h"
#include "platform/com.h"
#include "platform/hresult_error.h"
#include "platform/registration_store.h"
#include "platform/utf.h"

namespace {

std::wstring default_library_path() {
    wchar_t program[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"XDLHartTypes.tlb";
}

int failed(const char* what, HRESULT hr) {
    std::fprintf(stderr, "register_host_library: %s failed with 0x%08lX\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// The library's own key stays when another version is registered in it.
void remove_library_key_if_empty() {
    wchar_t libid[40];
    StringFromGUID2(LIBID_XDLHartTypes, libid, 40);
    try {
        platform::apply_registration({{platform::registration_edit::action::delete_if_empty, "TypeLib\\" + platform::to_utf8(libid), "", ""}});
    } catch (const platform::hresult_error&) {
        // Left behind, as UnRegisterTypeLib itself may leave it: nothing of the library remains in it.
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool unregister = false;
    std::wstring path;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"/u") == 0 || std::wcscmp(argv[i], L"-u") == 0) unregister = true;
        else path = argv[i];
    }
    if (path.empty()) path = default_library_path();

    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return failed("LoadTypeLibEx", hr);
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (FAILED(hr)) {
        library->Release();
        return failed("GetLibAttr", hr);
    }
    const bool ours = attributes->guid == LIBID_XDLHartTypes && attributes->wMajorVerNum == XDLHartTypes_version_major &&
                      attributes->wMinorVerNum == XDLHartTypes_version_minor;
    const TLIBATTR library_id = *attributes;
    library->ReleaseTLibAttr(attributes);
    if (!ours) {
        library->Release();
        std::fprintf(stderr, "register_host_library: %ls is not XDLHartTypes %u.%u\n", path.c_str(), XDLHartTypes_version_major,
                     XDLHartTypes_version_minor);
        return 1;
    }
    if (unregister) {
        library->Release();
        hr = UnRegisterTypeLib(library_id.guid, library_id.wMajorVerNum, library_id.wMinorVerNum, library_id.lcid, library_id.syskind);
        if (FAILED(hr)) return failed("UnRegisterTypeLib", hr);
        remove_library_key_if_empty();
        std::printf("Unregistered XDLHartTypes %u.%u\n", XDLHartTypes_version_major, XDLHartTypes_version_minor);
        return 0;
    }
    wchar_t full_path[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full_path, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        library->Release();
        return failed("GetFullPathNameW", HRESULT_FROM_WIN32(GetLastError()));
    }
    hr = RegisterTypeLib(library, full_path, nullptr);
    library->Release();
    if (FAILED(hr)) return failed("RegisterTypeLib", hr);
    std::printf("Registered XDLHartTypes %u.%u from %ls\n", XDLHartTypes_version_major, XDLHartTypes_version_minor, full_path);
    return 0;
}

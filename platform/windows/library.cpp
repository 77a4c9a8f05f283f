// Loading DLLs and finding the file that holds a piece of code.
#include <utility>

#include "../hresult_error.h"
#include "../library.h"
#include "../utf.h"

namespace platform {

// Wraps a loaded DLL in a movable owner and answers where a piece of code lives on disk. load()
// hands back an owner with a live handle or throws, and symbol() looks names up through that
// handle until unload() or the destructor gives it back. Apart from that, module_file_of() turns a
// code address into a UTF-8 path, which directory_of() can cut down to its folder.
library library::load(const std::string& path) {
    library result;
    olestring wide = from_utf8(path);
    result.handle_ = LoadLibraryW(wide.c_str());
    if (!result.handle_) fail(HRESULT_FROM_WIN32(GetLastError()), "cannot load " + path);
    return result;
}

library::library(library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
library& library::operator=(library&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}
library::~library() { unload(); }

// Clears handle_ before freeing, so a second call, or the destructor after a move, does nothing.
void library::unload() noexcept {
    if (void* handle = std::exchange(handle_, nullptr)) FreeLibrary(static_cast<HMODULE>(handle));
}

void* library::symbol(const char* name) const noexcept {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

std::string module_file_of(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        fail(HRESULT_FROM_WIN32(GetLastError()), "GetModuleHandleExW failed");
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) fail(HRESULT_FROM_WIN32(GetLastError()), "GetModuleFileNameW failed");
    path.resize(length);
    return to_utf8(path);
}

std::string program_path() {
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) fail(HRESULT_FROM_WIN32(GetLastError()), "GetModuleFileNameW failed");
    path.resize(length);
    return to_utf8(path);
}

// "C:\lib\a.dll" has its last separator at index 6 and gives "C:\lib"; a bare "a.dll" gives ".".
std::string directory_of(const std::string& file) {
    auto separator = file.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    // "C:\file.dll" lies in the root "C:\", which keeps its backslash; so does "\file.dll".
    if (separator == 2 && file.size() > 1 && file[1] == ':') return file.substr(0, 3);
    if (separator == 0) return file.substr(0, 1);
    return file.substr(0, separator);
}

}  // namespace platform

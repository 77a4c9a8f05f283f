// Loading shared libraries with the dynamic loader.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <utility>

#include "../library.h"
#include "../boundary.h"
#include "../hresult_error.h"
#include "../utf.h"

namespace platform {

// Owns dlopen handles and finds the file and folder that code was loaded from. A handle opened by
// load stays with one object at a time, passes on by move, and is closed through unload. Pointers
// from symbol are good only while that handle stays open.
library library::load(const std::string& path) {
    library result;
    result.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!result.handle_) {
        // dlerror clears its message when called, so one call's result is kept.
        const char* error = dlerror();
        std::string why = error ? error : "unknown reason";
        // The loader's message starts with the file's name; say it once.
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        const std::string description = "cannot load " + path + ": " + why;
        fail(static_cast<HRESULT>(0x8007007Eu) /* module not found */, description);
    }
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

void library::unload() noexcept {
    // Clearing the member first makes repeated calls, and destroying a moved-from object,
    // harmless.
    if (void* handle = std::exchange(handle_, nullptr)) dlclose(handle);
}

void* library::symbol(const char* name) const noexcept { return handle_ ? dlsym(handle_, name) : nullptr; }

std::string module_file_of(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) fail(E_FAIL, "dladdr found no file for the address");
    std::string file = info.dli_fname;
    // If realpath fails, the loader's own name is kept; otherwise its malloc'd buffer must be
    // freed.
    if (char* resolved = realpath(file.c_str(), nullptr)) {
        file = resolved;
        free(resolved);
    }
    return file;
}

std::string program_path() {
    // The loader's name of the main program is argv[0], which a search along PATH leaves without
    // its folder; the kernel keeps the file itself.
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) fail(E_FAIL, std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
    if (static_cast<std::size_t>(length) == path.size()) fail(E_FAIL, "the program's path is longer than 4096 bytes");
    path.resize(static_cast<std::size_t>(length));
    return path;
}

// "/opt/a.so" gives "/opt", "/a.so" gives "/", and "a.so" gives ".".
std::string directory_of(const std::string& file) {
    auto slash = file.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

}  // namespace platform

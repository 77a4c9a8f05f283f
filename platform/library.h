// Loading a component library by its file and finding the file a piece of code was loaded from.
#pragma once

#include <string>

namespace platform {

class library {
public:
    library() noexcept = default;
    // Loads the library; throws hresult_error with the loader's message when it cannot.
    static library load(const std::string& path);
    library(library&& other) noexcept;
    library& operator=(library&& other) noexcept;
    library(const library&) = delete;
    library& operator=(const library&) = delete;
    ~library();

    // Address of an exported symbol, or null.
    void* symbol(const char* name) const noexcept;
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    void unload() noexcept;

private:
    void* handle_ = nullptr;
};

// Full path of the library or program file that holds the given address (UTF-8).
std::string module_file_of(const void* address);
// Full path of the running program's file as the system knows it (UTF-8), whatever folder it
// was started from or by which name: the folder it lies in is where its own files are.
std::string program_path();
// Directory part of such a path, without a trailing separator except for a root.
std::string directory_of(const std::string& file);

}  // namespace platform

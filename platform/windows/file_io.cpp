// Whole-file reads and replacements and edit locks on Windows (Win32 file calls, ReplaceFileW and
// named mutexes).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <io.h>
#include <random>
#include <string_view>
#include <utility>

#include "../com.h"
#include "../file_io.h"
#include "../utf.h"

namespace platform {
namespace {

std::wstring wide(const std::string& path) { return from_utf8(path); }

// The system's text for a Win32 error, in lower case and without the closing full stop.
std::string win32_reason(DWORD error) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length != 0 && buffer) text = to_utf8(olestring_view(buffer, length));
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) text.pop_back();
    if (text.empty()) return "system error " + std::to_string(error);
    if (text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

[[noreturn]] void fail(const std::string& verb, const std::string& file, DWORD error) {
    throw file_error("cannot " + verb + " " + file + ": " + win32_reason(error), std::error_code(static_cast<int>(error), std::system_category()));
}

[[noreturn]] void fail_with(const std::string& verb, const std::string& file, const std::string& reason, std::errc code) {
    throw file_error("cannot " + verb + " " + file + ": " + reason, std::make_error_code(code));
}

class handle {
public:
    explicit handle(HANDLE h = INVALID_HANDLE_VALUE) noexcept : h_(h) {}
    handle(handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
    handle& operator=(handle&& other) noexcept {
        std::swap(h_, other.h_);
        return *this;
    }
    ~handle() {
        if (valid()) CloseHandle(h_);
    }
    bool valid() const noexcept { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const noexcept { return h_; }
    // Closes and reports whether that succeeded.
    bool close() noexcept { return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE h_;
};

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 || (slash == 2 && path[1] == ':') ? slash + 1 : slash);
}

std::string name_of(const std::string& path) {
    auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every other program may go on reading, writing and replacing the file while it is open here:
// the edit lock, not a sharing mode, is what keeps editors apart.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A directory, device, pipe or console is refused before a byte is read.
void require_regular(HANDLE file, const std::string& verb, const std::string& shown) {
    if (GetFileType(file) != FILE_TYPE_DISK) fail_with(verb, shown, "it is not a regular file", std::errc::invalid_argument);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) fail(verb, shown, GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) fail_with(verb, shown, system_reason(EISDIR), std::errc::is_a_directory);
}

// Opened with backup semantics, so that a directory opens too and is refused as such.
handle open_for_reading(const std::string& path) {
    return handle(CreateFileW(wide(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

void write_all(HANDLE file, std::string_view content, const std::string& path) {
    for (std::size_t done = 0; done < content.size();) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr)) fail("write", path, GetLastError());
        done += written;
    }
}

bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Editors of one file meet at a mutex named after the file's full path (case-folded, as Windows
// names are), within the user's session.
std::wstring lock_name(const std::string& path) {
    wchar_t full[32768];
    DWORD length = GetFullPathNameW(wide(path).c_str(), 32768, full, nullptr);
    std::wstring name = length > 0 && length < 32768 ? std::wstring(full, length) : wide(path);
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t c : name) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 0x100000001b3ull;
    }
    wchar_t text[64];
    std::swprintf(text, 64, L"Local\\qrv410-file-edit-%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Refuses an existing target that is a folder or read-only; answers whether it exists.
bool check_writable_target(const std::string& path, const std::string& target) {
    const DWORD attributes = GetFileAttributesW(wide(target).c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed && GetLastError() != ERROR_FILE_NOT_FOUND) fail("write", path, GetLastError());
    if (existed && (attributes & FILE_ATTRIBUTE_DIRECTORY)) fail_with("write", path, system_reason(EISDIR), std::errc::is_a_directory);
    if (existed && (attributes & FILE_ATTRIBUTE_READONLY))
        fail_with("write", path, "the file is read-only; it is left as it was", std::errc::permission_denied);
    return existed;
}

}  // namespace

std::string resolve_file_links(const std::string& path) {
    handle file(CreateFileW(wide(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return path;  // missing: its own answer
    wchar_t final_path[32768];
    DWORD length = GetFinalPathNameByHandleW(file.get(), final_path, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= 32768) return path;
    std::wstring text(final_path, length);
    if (text.starts_with(L"\\\\?\\UNC\\")) text = L"\\\\" + text.substr(8);
    else if (text.starts_with(L"\\\\?\\")) text = text.substr(4);
    return to_utf8(text);
}

std::string read_regular_file(const std::string& path, std::size_t max_bytes) {
    handle file = open_for_reading(path);
    if (!file.valid()) fail("read", path, GetLastError());
    require_regular(file.get(), "read", path);
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) fail("read", path, GetLastError());
        if (got == 0) return content;
        if (content.size() + got > max_bytes) fail_with("read", path, "it is larger than " + size_text(max_bytes), std::errc::file_too_large);
        content.append(buffer, got);
    }
}

// The new content goes to a temporary file beside the target, which then takes the target's place
// (ReplaceFileW keeps the old file's attributes and security; a new file gets the folder's).
// The mode of a new file has no meaning here.
void replace_file(const std::string& path, std::string_view content, unsigned, std::size_t max_bytes) {
    if (content.size() > max_bytes)
        fail_with("write", path, "it would be " + std::to_string(content.size()) + " bytes, larger than the " + size_text(max_bytes) + " that can be read back",
                  std::errc::file_too_large);
    const std::string target = resolve_file_links(path);
    const bool existed = check_writable_target(path, target);

    std::random_device random;
    std::string temporary;
    handle file;
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temporary = folder_of(target) + "\\." + name_of(target).substr(0, 200) + "." + suffix + ".tmp";
        HANDLE created = CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            file = handle(created);
            break;
        }
        if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
            fail_with("write", path, "cannot create a temporary file in the folder " + folder_of(target) + ": " + win32_reason(GetLastError()),
                      std::errc::io_error);
    }
    try {
        write_all(file.get(), content, path);
        if (!FlushFileBuffers(file.get())) fail("write", path, GetLastError());
        if (!file.close()) fail("write", path, GetLastError());
        const std::wstring from = wide(temporary), to = wide(target);
        bool moved = existed ? ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                             : MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        if (!moved) fail("write", path, GetLastError());
    } catch (...) {
        DeleteFileW(wide(temporary).c_str());
        throw;
    }
}

std::optional<file_edit_lock> file_edit_lock::acquire(const std::string& path, bool wait) {
    file_edit_lock lock;
    lock.path_ = resolve_file_links(path);
    lock.shown_ = path;
    if (exists(lock.path_)) {
        // Only a regular file can be edited.
        handle file = open_for_reading(lock.path_);
        if (!file.valid()) fail("lock", path, GetLastError());
        require_regular(file.get(), "lock", path);
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, lock_name(lock.path_).c_str());
    if (!mutex) fail("lock", path, GetLastError());
    // An editor that ended without unlocking leaves the mutex abandoned, which hands it on.
    DWORD waited = WaitForSingleObject(mutex, wait ? INFINITE : 0);
    if (waited == WAIT_TIMEOUT) {
        CloseHandle(mutex);
        return std::nullopt;
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        DWORD error = GetLastError();
        CloseHandle(mutex);
        fail("lock", path, error);
    }
    lock.lock_handle_ = reinterpret_cast<std::intptr_t>(mutex);
    lock.file_exists_ = exists(lock.path_);
    lock.remove_stale_temporaries();
    return lock;
}

void file_edit_lock::remove_stale_temporaries() const noexcept {
    // A name longer than the temporary's stem shares the stem with other long names, whose saves
    // may be running: only exact stems are cleaned.
    const std::string name = name_of(path_);
    if (name.size() > 200) return;
    const std::string folder = folder_of(path_);
    const std::string stem = "." + name + ".";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(folder + "\\" + stem + "*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string entry = to_utf8(found.cFileName);
        const std::string_view digits = std::string_view(entry).substr(std::min(entry.size(), stem.size()));
        if (entry.size() == stem.size() + 12 && digits.size() == 12 &&
            std::all_of(digits.begin(), digits.begin() + 8, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            DeleteFileW(wide(folder + "\\" + entry).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void check_replaceable(const std::string& path) {
    const std::string target = resolve_file_links(path);
    check_writable_target(path, target);
    const DWORD folder = GetFileAttributesW(wide(folder_of(target)).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        fail_with("write", path, "no file can be made in the folder " + folder_of(target), std::errc::no_such_file_or_directory);
}

// A mutex belongs to the thread that took it: the lock is given up on that thread.
file_edit_lock::~file_edit_lock() {
    if (lock_handle_ == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(lock_handle_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

std::optional<std::string> file_edit_lock::read(std::size_t max_bytes) const {
    if (!file_exists_) return std::nullopt;
    return read_regular_file(path_, max_bytes);
}

bool is_terminal(std::FILE* stream) noexcept { return stream && _isatty(_fileno(stream)) != 0; }

}  // namespace platform

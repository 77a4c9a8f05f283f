// The parts of the file calls that both systems share: reasons for errno values, sizes in
// messages, and moving an edit lock (each system acquires and releases it in its own way).
#include "file_io.h"

#include <cstring>
#include <filesystem>
#include <utility>

namespace platform {

// Supplies texts for messages, a test for whether two paths lead to one file, and the taking and
// moving of edit locks. Both public ways to lock go through the private acquire, which waits for a
// busy lock or answers nothing, as its flag says. The lock travels with its handle, and -1 marks
// an object that holds none.
std::string system_reason(int error) {
    std::string text = std::strerror(error);
    // A second capital marks an acronym, which keeps its case; "Permission denied" becomes
    // "permission denied".
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t mib = std::size_t(1) << 20;
    // 16777216 bytes give "16 MiB", while 1048577 give "1048577 bytes", so no size is rounded.
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code failure;
    if (std::filesystem::equivalent(a, b, failure)) return true;
    std::error_code failure_a, failure_b;
    auto resolved = [](const std::string& path, std::error_code& failure) {
        try {
            return std::filesystem::weakly_canonical(resolve_file_links(path), failure);
        } catch (const file_error& unresolved) {
            failure = unresolved.code();
            return std::filesystem::path();
        }
    };
    const std::filesystem::path path_a = resolved(a, failure_a);
    const std::filesystem::path path_b = resolved(b, failure_b);
    // A path that failed to resolve never counts as the same file.
    return !failure_a && !failure_b && path_a == path_b;
}

file_edit_lock file_edit_lock::acquire(const std::string& path) { return std::move(*acquire(path, true)); }

std::vector<file_edit_lock> file_edit_lock::acquire_all(const std::vector<std::string>& paths) {
    std::size_t awaited = 0;
    for (;;) {
        // Lives for one round, so continue releases every lock taken in it. With A, B and C where
        // C is busy, A and B are given back, then the next round waits for C first and tries the
        // other two.
        std::vector<std::optional<file_edit_lock>> held(paths.size());
        if (paths.empty()) return {};
        held[awaited] = acquire(paths[awaited], true);
        std::optional<std::size_t> busy;
        for (std::size_t i = 0; i < paths.size() && !busy; ++i) {
            if (i == awaited) continue;
            held[i] = acquire(paths[i], false);
            if (!held[i]) busy = i;
        }
        if (busy) {
            // Everything held goes back before waiting for the busy one.
            awaited = *busy;
            continue;
        }
        std::vector<file_edit_lock> locks;
        locks.reserve(paths.size());
        for (std::optional<file_edit_lock>& lock : held) locks.push_back(std::move(*lock));
        return locks;
    }
}

file_edit_lock::file_edit_lock(file_edit_lock&& other) noexcept
    : path_(std::move(other.path_)), shown_(std::move(other.shown_)), lock_handle_(std::exchange(other.lock_handle_, -1)),
      file_exists_(other.file_exists_) {}

file_edit_lock& file_edit_lock::operator=(file_edit_lock&& other) noexcept {
    // The lock held here so far passes to the source and lasts as long as that object keeps it.
    std::swap(path_, other.path_);
    std::swap(shown_, other.shown_);
    std::swap(lock_handle_, other.lock_handle_);
    std::swap(file_exists_, other.file_exists_);
    return *this;
}

}  // namespace platform

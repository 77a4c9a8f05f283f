// Files that are read whole and replaced whole: bounded reads of regular files, replacement that
// never leaves a half-written file, and an advisory lock around read-edit-write cycles. The host
// side (data sets, the Linux registration store) uses these.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// A file operation that failed. what() reads "cannot <verb> <file>: <reason>", with the
// system's reason in lower case ("permission denied", "no space left on device").
class file_error : public std::runtime_error {
public:
    file_error(const std::string& message, std::error_code code) : std::runtime_error(message), code_(code) {}
    std::error_code code() const noexcept { return code_; }

private:
    std::error_code code_;
};

// The system's text for an errno value, starting in lower case.
std::string system_reason(int error);

// The file that a write through `path` reaches: symbolic links in the last component followed
// (relative targets from the link's folder), up to the system's limit. A missing file is its own
// answer.
std::string resolve_file_links(const std::string& path);

// The whole content of a regular file of at most `max_bytes`. A directory, device, FIFO or socket
// is refused without reading or blocking on it; so is a larger file.
std::string read_regular_file(const std::string& path, std::size_t max_bytes);

// Replaces the file (through its symbolic links) by one holding `content`: a temporary file in
// the same folder is written, flushed to disk, given the old file's mode (and owner, where
// permitted) and renamed over it, and the folder is flushed. A new file gets `new_file_mode`
// less the umask. On failure the old file stays as it was and no temporary file remains. Hard
// links to the old file keep the old content: the name gets a new file.
// Refused before anything is written: content beyond `max_bytes` (the limit its readers take, so
// that nothing is saved that cannot be read back), and an existing file that this user may not
// write (the rename would need only the folder's permission, as an editor's save-as does).
void replace_file(const std::string& path, std::string_view content, unsigned new_file_mode = 0666, std::size_t max_bytes = SIZE_MAX);
// "16 MiB" or "1000 bytes", for messages about size limits.
std::string size_text(std::size_t bytes);

// Refuses, with the reason, a file that replace_file could not replace: an existing file this user
// may not write or that is no regular file, or a folder where no file can be made. Checked before
// a run starts work whose result it saves, so that the work is not lost at the end; it reads
// permissions and changes nothing.
void check_replaceable(const std::string& path);

// Whether two names lead to one file: for existing files their identity after following links
// (device and inode; volume and file index), for files not made yet the resolved folder and name.
bool same_file(const std::string& a, const std::string& b);

// Whether the stream writes to a terminal (progress lines go only there).
bool is_terminal(std::FILE* stream) noexcept;

// An exclusive advisory lock (flock) on editing one file, for read-edit-write cycles that must
// not lose each other's updates. An existing file is locked itself (and relocked when another
// editor replaced it meanwhile); a missing one through its folder until it exists. Cooperating
// editors only: plain readers and other programs are not held back.
// Told once, on another thread, when a wait for a file's lock has lasted lock_wait_notice_delay:
// the path as given. The wait goes on.
using lock_wait_notice = std::function<void(const std::string& path)>;
inline constexpr std::chrono::milliseconds lock_wait_notice_delay{1000};

class file_edit_lock {
public:
    // Blocks until the lock is held, telling `waiting` when the wait lasts. `path` is resolved
    // through its links first. A path naming something other than a regular file fails, as does a
    // folder that cannot be opened. Once the lock is held, temporary files that a killed save of
    // this file left beside it are removed.
    static file_edit_lock acquire(const std::string& path, const lock_wait_notice& waiting = {});
    // The locks of several files at once. It never waits for one lock while holding another (it
    // waits for the busy one holding none, then takes the others without waiting, and starts
    // again when one of those is busy), so runs that lock files in any order never wait for each
    // other in a circle. The paths must name distinct files. `waiting` is told at most once a file.
    static std::vector<file_edit_lock> acquire_all(const std::vector<std::string>& paths, const lock_wait_notice& waiting = {});

    file_edit_lock(file_edit_lock&& other) noexcept;
    file_edit_lock& operator=(file_edit_lock&& other) noexcept;
    file_edit_lock(const file_edit_lock&) = delete;
    file_edit_lock& operator=(const file_edit_lock&) = delete;
    ~file_edit_lock();

    // The locked file's resolved path.
    const std::string& path() const noexcept { return path_; }
    // The content of the locked file (at most `max_bytes`), or nothing when it does not exist.
    std::optional<std::string> read(std::size_t max_bytes) const;

private:
    file_edit_lock() = default;
    // The lock, or nothing when `wait` is false and another editor holds it.
    static std::optional<file_edit_lock> acquire(const std::string& path, bool wait);
    // Waits for the lock, telling `waiting` once the wait lasted lock_wait_notice_delay.
    static file_edit_lock acquire_telling(const std::string& path, const lock_wait_notice& waiting);
    // Removes temporary files of replace_file that a killed save left beside the locked file.
    void remove_stale_temporaries() const noexcept;
    std::string path_;
    std::string shown_;  // as given, for messages
    // What holds the lock: the locked file's or folder's descriptor on Linux, a named mutex's
    // handle on Windows; -1 when none.
    std::intptr_t lock_handle_ = -1;
    bool file_exists_ = false;
};

}  // namespace platform

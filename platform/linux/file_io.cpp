// Whole-file reads and replacements and edit locks on Linux (POSIX calls and flock).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "../file_io.h"

namespace platform {
namespace {

// The name of a temporary file beside the target stays within the file-name limit whatever the
// length of the target's own name.
constexpr std::size_t temporary_name_prefix = 200;
// Links followed before giving up, as the kernel's own limit for path resolution.
constexpr int max_links = 40;

[[noreturn]] void fail(const std::string& verb, const std::string& file, int error) {
    throw file_error("cannot " + verb + " " + file + ": " + system_reason(error), std::error_code(error, std::generic_category()));
}

[[noreturn]] void fail_with(const std::string& verb, const std::string& file, const std::string& reason, std::errc code) {
    throw file_error("cannot " + verb + " " + file + ": " + reason, std::make_error_code(code));
}

class descriptor {
public:
    explicit descriptor(int fd = -1) noexcept : fd_(fd) {}
    descriptor(descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    descriptor& operator=(descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes and reports the result, which can carry a late write error.
    int close() noexcept { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

std::string folder_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens for reading without blocking (a FIFO would wait for a writer) and refuses anything but a
// regular file before a byte is read.
int open_nonblocking(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

void require_regular(int fd, const std::string& verb, const std::string& shown) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(verb, shown, errno);
    if (S_ISDIR(info.st_mode)) fail(verb, shown, EISDIR);
    if (!S_ISREG(info.st_mode)) fail_with(verb, shown, "it is not a regular file", std::errc::invalid_argument);
}

std::string read_all(int fd, const std::string& path, std::size_t max_bytes) {
    std::string content;
    char buffer[65536];
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("read", path, errno);
        if (got == 0) return content;
        if (content.size() + static_cast<std::size_t>(got) > max_bytes)
            fail_with("read", path, "it is larger than " + size_text(max_bytes), std::errc::file_too_large);
        content.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

void write_all(int fd, std::string_view content, const std::string& path) {
    for (std::size_t done = 0; done < content.size();) {
        ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) fail("write", path, errno);
        done += static_cast<std::size_t>(written);
    }
}

// 0 when locked; 1 when `wait` is false and another holds the lock; -1 with errno on failure.
int lock_exclusive(int fd, bool wait) {
    int result;
    do result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    if (result != 0 && !wait && errno == EWOULDBLOCK) return 1;
    return result;
}

// The folder locks this process holds for files that do not exist yet, by folder. flock locks
// conflict between descriptors even in one process, so the editors of two new files in one folder
// would wait for each other for ever; within the process they share the one lock instead (which
// still keeps other processes' creators out), and only editors of the same new file take turns.
// The registry's own descriptor carries the lock.
struct folder_lock_registry {
    std::mutex guard;
    std::condition_variable released;
    struct held {
        int fd;
        std::set<std::string> files;
    };
    std::map<std::pair<dev_t, ino_t>, held> folders;
};

folder_lock_registry& folder_locks() {
    static folder_lock_registry registry;
    return registry;
}

std::pair<dev_t, ino_t> identity_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {0, 0};
    return {status.st_dev, status.st_ino};
}

// Takes the folder's lock for an editor of the new file `path` in it: as lock_exclusive answers.
int lock_folder(int folder, const std::string& path, bool wait) {
    folder_lock_registry& registry = folder_locks();
    std::unique_lock<std::mutex> hold(registry.guard);
    const std::pair<dev_t, ino_t> key = identity_of(folder);
    for (;;) {
        auto found = registry.folders.find(key);
        if (found == registry.folders.end()) break;
        if (found->second.files.insert(path).second) return 0;
        if (!wait) return 1;
        registry.released.wait(hold);
    }
    const int carrier = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (carrier < 0) return -1;
    // Waiting for another process holds the registry: this process's other creators in the folder
    // would wait for that same lock anyway.
    if (const int locked = lock_exclusive(carrier, wait); locked != 0) {
        const int error = errno;
        ::close(carrier);
        errno = error;
        return locked;
    }
    registry.folders.emplace(key, folder_lock_registry::held{carrier, {path}});
    return 0;
}

void unlock_folder(int folder, const std::string& path) {
    folder_lock_registry& registry = folder_locks();
    {
        std::lock_guard<std::mutex> hold(registry.guard);
        auto found = registry.folders.find(identity_of(folder));
        if (found == registry.folders.end()) return;
        found->second.files.erase(path);
        if (found->second.files.empty()) {
            ::close(found->second.fd);
            registry.folders.erase(found);
        }
    }
    registry.released.notify_all();
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `entry` is a temporary file of replace_file for the target whose stem is `stem`
// (".NAME."): the stem, 8 hexadecimal digits, ".tmp".
bool is_temporary_of(std::string_view entry, std::string_view stem) {
    if (entry.size() != stem.size() + 12 || !entry.starts_with(stem) || !entry.ends_with(".tmp")) return false;
    const std::string_view digits = entry.substr(stem.size(), 8);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A temporary file beside the target, created exclusively under a name no one else uses.
std::pair<descriptor, std::string> create_temporary(const std::string& target, unsigned mode, const std::string& shown) {
    std::random_device random;
    std::string folder = folder_of(target);
    std::string stem = ".";
    stem += std::string_view(name_of(target)).substr(0, temporary_name_prefix);
    stem += '.';
    for (int attempt = 0;; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string temporary = (folder == "/" ? "/" : folder + "/") + stem + suffix + ".tmp";
        descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (fd.get() >= 0) return {std::move(fd), temporary};
        if (errno != EEXIST || attempt == 100)
            fail_with("write", shown, "cannot create a temporary file in the folder " + folder + ": " + system_reason(errno),
                      std::errc(errno));
    }
}

// Refuses an existing target that is no regular file or that this user may not write; answers
// whether it exists, its status in `old`.
bool check_writable_target(const std::string& path, const std::string& target, struct stat& old) {
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) fail("write", path, errno);
    if (exists && S_ISDIR(old.st_mode)) fail("write", path, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) fail_with("write", path, "it is not a regular file", std::errc::invalid_argument);
    // With the effective identity, as the process would open the file for writing.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        fail_with("write", path, "the file is not writable for this user (" + system_reason(errno) + "); it is left as it was",
                  std::errc(errno));
    return exists;
}

}  // namespace

void check_replaceable(const std::string& path) {
    const std::string target = resolve_file_links(path);
    struct stat old {};
    check_writable_target(path, target, old);
    // The temporary file is made in the folder and renamed over the target there.
    const std::string folder = folder_of(target);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        fail_with("write", path, "no file can be made in the folder " + folder + " (" + system_reason(errno) + ")", std::errc(errno));
}

std::string resolve_file_links(const std::string& path) {
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        if (followed == max_links) fail("resolve", path, ELOOP);
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) fail("resolve", path, errno);
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : folder_of(current) + "/" + target;
    }
}

std::string read_regular_file(const std::string& path, std::size_t max_bytes) {
    descriptor fd(open_nonblocking(path));
    if (fd.get() < 0) fail("read", path, errno);
    require_regular(fd.get(), "read", path);
    return read_all(fd.get(), path, max_bytes);
}

void replace_file(const std::string& path, std::string_view content, unsigned new_file_mode, std::size_t max_bytes) {
    if (content.size() > max_bytes)
        fail_with("write", path, "it would be " + std::to_string(content.size()) + " bytes, larger than the " + size_text(max_bytes) + " that can be read back",
                  std::errc::file_too_large);
    const std::string target = resolve_file_links(path);
    struct stat old {};
    const bool exists = check_writable_target(path, target, old);

    auto [fd, temporary] = create_temporary(target, exists ? 0600 : new_file_mode, path);
    try {
        write_all(fd.get(), content, path);
        if (exists) {
            // Owner first: changing it clears set-id bits that the mode then restores. Only a
            // privileged editor may give the file back to another owner; others keep their own.
            if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) fail("write", path, errno);
            if (::fchmod(fd.get(), old.st_mode & 07777) != 0) fail("write", path, errno);
        }
        if (::fsync(fd.get()) != 0) fail("write", path, errno);
        if (fd.close() != 0) fail("write", path, errno);
        if (::rename(temporary.c_str(), target.c_str()) != 0) fail("write", path, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The rename reaches the disk with the folder.
    descriptor folder(::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0 && ::fsync(folder.get()) != 0 && errno == EIO) fail("write", path, errno);
}

std::optional<file_edit_lock> file_edit_lock::acquire(const std::string& path, bool wait) {
    // Through the kernel's own resolution first: names such as /dev/stdin lead through links that
    // only it can follow to a pipe or terminal, which is no file to edit.
    if (struct stat reached {}; ::stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
        if (S_ISDIR(reached.st_mode)) fail("read", path, EISDIR);
        fail_with("read", path, "it is not a regular file", std::errc::invalid_argument);
    }
    file_edit_lock lock;
    lock.path_ = resolve_file_links(path);
    lock.shown_ = path;
    for (;;) {
        descriptor fd(open_nonblocking(lock.path_));
        if (fd.get() >= 0) {
            require_regular(fd.get(), "read", path);
            const int locked = lock_exclusive(fd.get(), wait);
            if (locked < 0) fail("lock", path, errno);
            if (locked > 0) return std::nullopt;
            // Another editor may have replaced the file while this one waited: the lock must be
            // on the file that the name holds now.
            struct stat held {}, now {};
            if (::fstat(fd.get(), &held) != 0) fail("lock", path, errno);
            if (::stat(lock.path_.c_str(), &now) == 0 && same_file(held, now)) {
                lock.lock_handle_ = fd.release();
                lock.file_exists_ = true;
                lock.remove_stale_temporaries();
                return lock;
            }
            continue;
        }
        if (errno != ENOENT) fail("lock", path, errno);
        // No file yet: creators meet at the folder, and whoever comes second finds the file.
        const std::string folder_name = folder_of(lock.path_);
        descriptor folder(::open(folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) {
            const int error = errno;
            if (lock.path_ == path) fail_with("lock", path, "the folder " + folder_name + ": " + system_reason(error), std::errc(error));
            fail_with("lock", path, "it leads to " + lock.path_ + ", whose folder " + folder_name + " cannot be opened: " + system_reason(error),
                      std::errc(error));
        }
        const int locked = lock_folder(folder.get(), lock.path_, wait);
        if (locked < 0) fail("lock", path, errno);
        if (locked > 0) return std::nullopt;
        struct stat now {};
        if (::lstat(lock.path_.c_str(), &now) != 0 && errno == ENOENT) {
            lock.lock_handle_ = folder.release();
            lock.file_exists_ = false;
            lock.remove_stale_temporaries();
            return lock;
        }
        unlock_folder(folder.get(), lock.path_);
    }
}

void file_edit_lock::remove_stale_temporaries() const noexcept {
    // A name longer than the temporary's stem shares the stem with other long names, whose saves
    // may be running: only exact stems are cleaned.
    const std::string name = name_of(path_);
    if (name.size() > temporary_name_prefix) return;
    const std::string folder = folder_of(path_);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const std::string stem = "." + name + ".";
    while (const dirent* entry = ::readdir(listing))
        if (is_temporary_of(entry->d_name, stem)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
    ::closedir(listing);
}

file_edit_lock::~file_edit_lock() {
    if (lock_handle_ < 0) return;
    if (!file_exists_) unlock_folder(static_cast<int>(lock_handle_), path_);
    ::close(static_cast<int>(lock_handle_));
}

std::optional<std::string> file_edit_lock::read(std::size_t max_bytes) const {
    if (!file_exists_) return std::nullopt;
    return read_all(static_cast<int>(lock_handle_), shown_, max_bytes);
}

bool is_terminal(std::FILE* stream) noexcept { return stream && isatty(fileno(stream)) == 1; }

}  // namespace platform

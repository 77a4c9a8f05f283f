// The parts of the file calls that both systems share: reasons for errno values, sizes in
// messages, and moving an edit lock (each system acquires and releases it in its own way).
#include "file_io.h"

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

// Builds the waiting policy for edit locks on one primitive, acquire(path, wait), which either
// blocks or returns nothing when another editor holds the file. A single lock is tried without
// waiting first, and only a busy one starts a thread that may report the delay. Several locks are
// taken in rounds that block on at most one file while holding none. Beside this stand the helpers
// for message texts and for telling whether two names mean one file.
std::string system_reason(int error) {
    std::string text = std::strerror(error);
    // A capital followed by another capital is kept, so an acronym at the start is not broken.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t mib = std::size_t(1) << 20;
    // Only whole multiples are shortened: 16777216 gives "16 MiB", while 1572864 stays "1572864
    // bytes".
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code failure;
    // Fails with an error rather than an answer when a file is missing, so the resolved paths
    // decide then.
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
    return !failure_a && !failure_b && path_a == path_b;
}

namespace {

// Calls `notice` once after `delay` on a thread of its own, unless it is ended first; its end
// waits for a notice under way.
class delayed_notice {
public:
    delayed_notice(std::chrono::milliseconds delay, std::function<void()> notice)
        : thread_([this, delay, notice = std::move(notice)] {
              std::unique_lock lock(guard_);
              // The wait gives false only if the delay passed with ended_ still unset. The notice
              // runs with guard_ held, so the destructor cannot get past its own lock until it
              // returns.
              if (!ended_changed_.wait_for(lock, delay, [this] { return ended_; })) notice();
          }) {}
    delayed_notice(const delayed_notice&) = delete;
    delayed_notice& operator=(const delayed_notice&) = delete;
    ~delayed_notice() {
        {
            std::lock_guard lock(guard_);
            ended_ = true;
        }
        ended_changed_.notify_one();
        thread_.join();
    }

private:
    std::mutex guard_;
    std::condition_variable ended_changed_;
    bool ended_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

file_edit_lock file_edit_lock::acquire(const std::string& path, const lock_wait_notice& waiting) { return acquire_telling(path, waiting); }

file_edit_lock file_edit_lock::acquire_telling(const std::string& path, const lock_wait_notice& waiting) {
    if (!waiting) return std::move(*acquire(path, true));
    if (std::optional<file_edit_lock> free = acquire(path, false)) return std::move(*free);
    // Capturing by reference is sound because the destructor joins the thread before this function
    // returns.
    const delayed_notice notice(lock_wait_notice_delay, [&] { waiting(path); });
    return std::move(*acquire(path, true));
}

std::vector<file_edit_lock> file_edit_lock::acquire_all(const std::vector<std::string>& paths, const lock_wait_notice& waiting) {
    std::vector<bool> told(paths.size());
    std::size_t awaited = 0;
    for (;;) {
        // Made anew each round, so `continue` destroys it and releases every lock before the next
        // blocking wait.
        std::vector<std::optional<file_edit_lock>> held(paths.size());
        if (paths.empty()) return {};
        const lock_wait_notice once = [&](const std::string& path) {
            if (!told[awaited]) waiting(path);
            told[awaited] = true;
        };
        held[awaited] = acquire_telling(paths[awaited], waiting ? once : lock_wait_notice());
        std::optional<std::size_t> busy;
        // With files A, B, C and C busy, A and B are released, the next round waits for C, then
        // tries A and B.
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

// The source's handle becomes -1, so its destructor releases nothing.
file_edit_lock::file_edit_lock(file_edit_lock&& other) noexcept
    : path_(std::move(other.path_)), shown_(std::move(other.shown_)), lock_handle_(std::exchange(other.lock_handle_, -1)),
      file_exists_(other.file_exists_) {}

// The lock held here before passes to `other` and lasts until that object is destroyed.
file_edit_lock& file_edit_lock::operator=(file_edit_lock&& other) noexcept {
    std::swap(path_, other.path_);
    std::swap(shown_, other.shown_);
    std::swap(lock_handle_, other.lock_handle_);
    std::swap(file_exists_, other.file_exists_);
    return *this;
}

}  // namespace platform

// Counts a component library's live objects and server locks for DllCanUnloadNow.
#pragma once

#include <atomic>

namespace platform {

class module_lifetime {
public:
    void lock() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    void unlock() noexcept { count_.fetch_sub(1, std::memory_order_relaxed); }
    bool can_unload() const noexcept { return count_.load(std::memory_order_relaxed) == 0; }
    long count() const noexcept { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<long> count_{0};
};

// LockServer's locks. An unlock without a lock is refused: letting the count drop below the
// number of locks taken would let the library unload under a live object.
class server_lock_count {
public:
    void lock() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    bool unlock() noexcept {
        long held = count_.load(std::memory_order_relaxed);
        while (held > 0 && !count_.compare_exchange_weak(held, held - 1, std::memory_order_relaxed)) {
        }
        return held > 0;
    }
    bool none() const noexcept { return count_.load(std::memory_order_relaxed) == 0; }

private:
    std::atomic<long> count_{0};
};

}  // namespace platform

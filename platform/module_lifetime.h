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

}  // namespace platform

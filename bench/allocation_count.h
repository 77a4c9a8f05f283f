// Counts the module's own heap allocations: operator new calls made while a measured module call
// runs on this thread and no host call is running inside it (the host's objects allocate as they
// must; that is not the module's work).
#pragma once

#include <cstdint>

namespace bench {

// Counting is on for the lifetime of a scope.
class counting_allocations {
public:
    counting_allocations() noexcept;
    ~counting_allocations();
    counting_allocations(const counting_allocations&) = delete;
    counting_allocations& operator=(const counting_allocations&) = delete;
};

// Allocations counted so far on this thread.
std::uint64_t module_allocations() noexcept;

// Every allocation on this thread, the host's included, for the lifetime of a scope: what a whole
// host request costs, to tell the host's work beside the module's own.
class counting_all_allocations {
public:
    counting_all_allocations() noexcept;
    ~counting_all_allocations();
    counting_all_allocations(const counting_all_allocations&) = delete;
    counting_all_allocations& operator=(const counting_all_allocations&) = delete;
};

std::uint64_t all_allocations() noexcept;

}  // namespace bench

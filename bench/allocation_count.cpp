// Global operator new replaced for the benchmark program: the module library, loaded into it,
// allocates through these too, so its allocations can be told apart from the host's.
#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

#include "refhost/host_call_depth.h"

namespace bench {
namespace {
thread_local bool counting = false;
thread_local std::uint64_t counted = 0;

void* allocate(std::size_t size) {
    if (counting && refhost::host_calls_running() == 0) ++counted;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
}  // namespace

counting_allocations::counting_allocations() noexcept { counting = true; }
counting_allocations::~counting_allocations() { counting = false; }
std::uint64_t module_allocations() noexcept { return counted; }

}  // namespace bench

void* operator new(std::size_t size) { return bench::allocate(size); }
void* operator new[](std::size_t size) { return bench::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return bench::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

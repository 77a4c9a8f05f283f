// Global operator new replaced for the benchmark program: the module library, loaded into it,
// allocates through these too, so its allocations can be told apart from the host's. On Linux the
// program also stands in front of the platform runtime's BSTR allocations (they take malloc, not
// operator new), so that a text the module allocates counts as well.
#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

#ifndef _WIN32
#include <dlfcn.h>

#include "platform/com.h"
#endif

#include "refhost/host_call_depth.h"

namespace bench {
namespace {
thread_local bool counting = false;
thread_local std::uint64_t counted = 0;
thread_local bool counting_all = false;
thread_local std::uint64_t counted_all = 0;

void count_allocation() noexcept {
    if (counting && refhost::host_calls_running() == 0) ++counted;
    if (counting_all) ++counted_all;
}

void* allocate(std::size_t size) {
    count_allocation();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
}  // namespace

counting_allocations::counting_allocations() noexcept { counting = true; }
counting_allocations::~counting_allocations() { counting = false; }
std::uint64_t module_allocations() noexcept { return counted; }
counting_all_allocations::counting_all_allocations() noexcept { counting_all = true; }
counting_all_allocations::~counting_all_allocations() { counting_all = false; }
std::uint64_t all_allocations() noexcept { return counted_all; }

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

#ifndef _WIN32
// Every BSTR the runtime makes goes through one of these two (SysAllocString and VariantCopy call
// them); the program exports its own (ENABLE_EXPORTS), which the loader binds in front of the
// runtime's, counts the call and hands it on to the runtime.
namespace {
template <class Function>
Function runtime_function(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (!found) std::abort();
    return reinterpret_cast<Function>(found);
}
}  // namespace

extern "C" BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    static const auto runtime = runtime_function<BSTR (*)(const OLECHAR*, UINT)>("SysAllocStringLen");
    bench::count_allocation();
    return runtime(text, length);
}

extern "C" BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    static const auto runtime = runtime_function<BSTR (*)(const char*, UINT)>("SysAllocStringByteLen");
    bench::count_allocation();
    return runtime(bytes, length);
}
#endif

// Thread-exit cleanups on Windows: a fiber-local slot whose callback the OS calls when a thread
// ends, holding that thread's list.
#include <utility>
#include <vector>

#include "../com.h"
#include "../thread_exit.h"

namespace platform {
namespace {

using cleanup_list = std::vector<std::pair<void (*)(void*), void*>>;

void WINAPI run_cleanups(void* data) {
    auto* list = static_cast<cleanup_list*>(data);
    if (!list) return;
    while (!list->empty()) {
        auto [cleanup, object] = list->back();
        list->pop_back();
        cleanup(object);
    }
    delete list;
}

DWORD slot() {
    static const DWORD index = FlsAlloc(&run_cleanups);
    return index;
}

}  // namespace

void at_thread_exit(void (*cleanup)(void*), void* data) {
    const DWORD index = slot();
    if (index == FLS_OUT_OF_INDEXES) return;  // the object then lives as long as the process
    auto* list = static_cast<cleanup_list*>(FlsGetValue(index));
    if (!list) {
        list = new cleanup_list();
        FlsSetValue(index, list);
    }
    list->emplace_back(cleanup, data);
}

}  // namespace platform

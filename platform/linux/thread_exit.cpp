// Thread-exit cleanups on Linux: a thread_local list whose destructor runs them.
#include <utility>
#include <vector>

#include "../thread_exit.h"

namespace platform {
namespace {

class cleanups {
public:
    ~cleanups() {
        while (!list_.empty()) {
            auto [cleanup, data] = list_.back();
            list_.pop_back();
            cleanup(data);
        }
    }
    void add(void (*cleanup)(void*), void* data) { list_.emplace_back(cleanup, data); }

private:
    std::vector<std::pair<void (*)(void*), void*>> list_;
};

thread_local cleanups of_this_thread;

}  // namespace

void at_thread_exit(void (*cleanup)(void*), void* data) { of_this_thread.add(cleanup, data); }

}  // namespace platform

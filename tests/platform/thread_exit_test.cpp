// Per-thread objects: made once per thread, destroyed when their thread ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/thread_exit.h"

namespace {

// Checks that work tied to a thread is done when that thread ends. A cleanup gets just a void
// pointer, so the recording goes through this global, which the first test points at its local
// vector and resets afterwards. Both tests read their final results after join, when the worker's
// cleanups are over.
std::vector<int>* ended = nullptr;  // what the cleanups of a finished thread recorded

struct counted {
    static inline int alive = 0;
    counted() { ++alive; }
    ~counted() { --alive; }
};

TEST(thread_exit, cleanups_run_when_the_thread_ends_most_recent_first) {
    std::vector<int> order;
    ended = &order;
    std::thread worker([] {
        for (int i = 1; i <= 3; ++i)
            platform::at_thread_exit([](void* number) { ended->push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(number))); },
                                     reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
        EXPECT_TRUE(ended->empty()) << "nothing runs before the thread ends";
    });
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    ended = nullptr;
}

TEST(thread_exit, each_thread_has_its_own_instance_until_it_ends) {
    // The main thread's instance is made first so that with_main includes it, and it stays alive,
    // so the worker's instance cannot get the same address.
    counted* main_thread = &platform::thread_instance<counted>();
    const int with_main = counted::alive;
    counted* first = nullptr;
    counted* again = nullptr;
    int during = 0;
    std::thread worker([&] {
        first = &platform::thread_instance<counted>();
        again = &platform::thread_instance<counted>();
        during = counted::alive;
    });
    worker.join();
    EXPECT_EQ(first, again) << "made once per thread";
    EXPECT_NE(first, main_thread);
    EXPECT_EQ(during, with_main + 1);
    EXPECT_EQ(counted::alive, with_main) << "the worker's instance is gone with the worker";
}

}  // namespace

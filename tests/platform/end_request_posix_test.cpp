// The wait for a request to end the process, on POSIX systems: each signal that ends a process
// normally is caught and named while a watch lives, the handling from before comes back after it,
// a signal ignored before stays ignored, and a signal from another thread wakes a wait at once.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/end_request.h"

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t counted[65] = {};
extern "C" void count_signal(int number) { counted[number] = counted[number] + 1; }

// Installs the test's own counting handler for a signal (so that no signal ends the test
// program) and gives back the one before when it ends.
class own_handler {
public:
    explicit own_handler(int number, void (*handler)(int) = count_signal) : number_(number) {
        struct sigaction handling {};
        handling.sa_handler = handler;
        sigemptyset(&handling.sa_mask);
        sigaction(number, &handling, &before_);
        counted[number] = 0;
    }
    ~own_handler() { sigaction(number_, &before_, nullptr); }
    own_handler(const own_handler&) = delete;
    own_handler& operator=(const own_handler&) = delete;

private:
    int number_;
    struct sigaction before_ {};
};

TEST(end_request_watch, catches_and_names_each_signal_that_ends_a_process_then_gives_the_handler_back) {
    const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    for (const auto& [number, name] : signals) {
        SCOPED_TRACE(name);
        const int other = number == SIGINT ? SIGTERM : SIGINT;
        own_handler before(number), other_before(other);
        {
            platform::end_request_watch watch;
            EXPECT_FALSE(watch.wait(0ms));
            EXPECT_EQ(watch.request(), "");
            ASSERT_EQ(raise(number), 0);
            EXPECT_TRUE(watch.wait(0ms));
            EXPECT_EQ(watch.request(), name);
            // A second request keeps the first one's name.
            ASSERT_EQ(raise(other), 0);
            EXPECT_EQ(watch.request(), name);
            EXPECT_EQ(counted[number], 0) << "the handler from before ran while the watch lived";
        }
        ASSERT_EQ(raise(number), 0);
        EXPECT_EQ(counted[number], 1) << "the handler from before is not back";
    }
}

TEST(end_request_watch, leaves_a_signal_ignored_that_was_ignored_before) {
    own_handler ignored(SIGHUP, SIG_IGN);
    {
        platform::end_request_watch watch;
        ASSERT_EQ(raise(SIGHUP), 0);
        EXPECT_FALSE(watch.wait(50ms));
        EXPECT_EQ(watch.request(), "");
    }
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(end_request_watch, a_signal_from_another_thread_wakes_the_wait_and_one_watch_is_allowed_at_a_time) {
    own_handler before(SIGTERM);
    platform::end_request_watch watch;
    EXPECT_THROW(platform::end_request_watch second, std::logic_error);
    std::thread sender([] {
        std::this_thread::sleep_for(100ms);
        kill(getpid(), SIGTERM);
    });
    const auto started = std::chrono::steady_clock::now();
    const bool came = watch.wait(10s);
    const auto waited = std::chrono::steady_clock::now() - started;
    sender.join();
    EXPECT_TRUE(came);
    EXPECT_EQ(watch.request(), "SIGTERM");
    EXPECT_LT(waited, 5s);
}

}  // namespace

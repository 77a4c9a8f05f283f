// A clock for the HART-IP server's and link's timers that moves only when the test moves it, and
// a bounded wait for what they do once it has moved: a test states what happens after so long
// without waiting that long, and a busy machine cannot make a timer run out early.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace simulator_test {

class manual_clock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    time_point now() const {
        const time_point set(std::chrono::nanoseconds(elapsed_.load()));
        if (!running_) return set;
        return set + (std::chrono::steady_clock::now() - time_point(std::chrono::nanoseconds(running_since_.load())));
    }
    void advance(std::chrono::nanoseconds by) { elapsed_ += by.count(); }
    // An hour ahead, and from then on with the steady clock: every wait on it ends.
    void run_free() {
        advance(std::chrono::hours(1));
        running_since_ = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        running_ = true;
    }
    // For the options' `now`; the clock must outlive whatever reads it.
    std::function<time_point()> source() const {
        return [this] { return now(); };
    }

private:
    // Far from the epoch, so that a deadline a little before now is still a time on this clock.
    std::atomic<std::chrono::nanoseconds::rep> elapsed_{std::chrono::nanoseconds(std::chrono::hours(1)).count()};
    std::atomic<std::chrono::nanoseconds::rep> running_since_{0};
    std::atomic<bool> running_{false};
};

// Declared after the links that read the clock, so that it goes first: a test that failed lets the
// clock run, and a link still waiting for an answer on it gives up instead of hanging the test.
class free_clock_on_failure {
public:
    explicit free_clock_on_failure(manual_clock& clock) : clock_(clock) {}
    ~free_clock_on_failure() {
        if (::testing::Test::HasFailure()) clock_.run_free();
    }
    free_clock_on_failure(const free_clock_on_failure&) = delete;
    free_clock_on_failure& operator=(const free_clock_on_failure&) = delete;

private:
    manual_clock& clock_;
};

// Waits up to `limit` of real time for `condition`, which the server or link makes true as soon
// as it acts: a bound for a failing test, never a time that a passing one waits out.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

}  // namespace simulator_test

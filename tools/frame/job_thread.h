// One thread that runs the frame's work on the host, one job after the other: the module and the
// host's objects live in that thread's apartment, and the session is used from one thread at a
// time whatever thread the web server answers on.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace frame {

class job_thread {
public:
    job_thread();
    // Runs the jobs already queued, then ends the thread.
    ~job_thread();
    job_thread(const job_thread&) = delete;
    job_thread& operator=(const job_thread&) = delete;

    // Runs `job` on the thread and answers its result, or throws what it threw.
    template <class Job>
    std::invoke_result_t<Job> run(Job job) {
        using result = std::invoke_result_t<Job>;
        std::packaged_task<result()> task(std::move(job));
        std::future<result> done = task.get_future();
        post([&task] { task(); });
        return done.get();
    }

    // Queues `job` and returns at once; it must catch what it throws.
    void start(std::function<void()> job) { post(std::move(job)); }

private:
    void post(std::function<void()> job);
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace frame

// The frame's host thread.
#include "tools/frame/job_thread.h"

#include "platform/apartment.h"

namespace frame {

job_thread::job_thread() : thread_([this] { work(); }) {}

job_thread::~job_thread() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void job_thread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void job_thread::work() {
    // The host's thread joins a single-threaded apartment, as a host's user-interface thread does.
    platform::com_apartment apartment;
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace frame

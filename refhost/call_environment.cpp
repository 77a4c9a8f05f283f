// Which session the objects made through the class factories join, per thread.
#include "refhost/call_environment.h"

#include <algorithm>
#include <vector>

#include "platform/thread_exit.h"

namespace refhost {

namespace {

// Environments whose call into the module runs on this thread, innermost last.
struct running_call_list : std::vector<std::shared_ptr<call_environment>> {};
// Environments made default on this thread, newest last.
struct thread_default_list : std::vector<std::weak_ptr<call_environment>> {};

running_call_list& running_calls() { return platform::thread_instance<running_call_list>(); }
thread_default_list& thread_defaults() { return platform::thread_instance<thread_default_list>(); }

}  // namespace

call_environment::~call_environment() = default;

std::shared_ptr<call_environment> call_environment::current() {
    if (!running_calls().empty()) return running_calls().back();
    while (!thread_defaults().empty()) {
        if (auto environment = thread_defaults().back().lock(); environment && !environment->closed()) return environment;
        thread_defaults().pop_back();
    }
    return nullptr;
}

void call_environment::make_default_on_this_thread() {
    drop_default_on_this_thread();
    thread_defaults().push_back(weak_from_this());
}

void call_environment::drop_default_on_this_thread() noexcept {
    std::erase_if(thread_defaults(), [&](const std::weak_ptr<call_environment>& entry) {
        auto environment = entry.lock();
        return !environment || environment.get() == this;
    });
}

call_environment::running_call::running_call(call_environment& environment) { running_calls().push_back(environment.shared_from_this()); }

call_environment::running_call::~running_call() { running_calls().pop_back(); }

}  // namespace refhost

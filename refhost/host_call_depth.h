// How many host calls are running on this thread: lets a measurement tell the work of the host's
// objects apart from the work of the module that called them.
#pragma once

namespace refhost {

unsigned host_calls_running() noexcept;

namespace detail {
// Kept by every host call for as long as it runs.
class host_call_scope {
public:
    host_call_scope() noexcept;
    ~host_call_scope();
    host_call_scope(const host_call_scope&) = delete;
    host_call_scope& operator=(const host_call_scope&) = delete;
};
}  // namespace detail

}  // namespace refhost

// The per-thread count of running host calls.
#include "refhost/host_call_depth.h"

namespace refhost {
namespace {
thread_local unsigned running = 0;
}

unsigned host_calls_running() noexcept { return running; }

namespace detail {
host_call_scope::host_call_scope() noexcept { ++running; }
host_call_scope::~host_call_scope() { --running; }
}  // namespace detail

}  // namespace refhost

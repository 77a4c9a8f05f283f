// Requests to end the process on Linux: a handler for SIGINT, SIGTERM, SIGHUP and
// SIGQUIT that records the first signal and wakes the waiter through a pipe (write() is safe in a
// signal handler; the pipe does not block it when full).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "../end_request.h"

namespace platform {
namespace {

constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t watched_count = std::size(watched);

// Lock-free atomics, so that the handler may use them and other threads see what it stored.
std::atomic<int> received{0};         // the first signal caught, 0 while none
std::atomic<int> wake_write_end{-1};  // the pipe's end the handler writes to
static_assert(std::atomic<int>::is_always_lock_free);
int wake_read_end = -1;
struct sigaction before[watched_count];
bool installed[watched_count] = {};
std::atomic<bool> watching{false};

extern "C" void on_end_request(int number) {
    const int saved_errno = errno;
    int none = 0;
    received.compare_exchange_strong(none, number);
    const int descriptor = wake_write_end;
    if (descriptor >= 0) {
        const char byte = 1;
        if (::write(descriptor, &byte, 1) < 0) {
            // A full pipe has woken the waiter already.
        }
    }
    errno = saved_errno;
}

}  // namespace

end_request_watch::end_request_watch() {
    if (watching.exchange(true)) throw std::logic_error("a process has one end_request_watch at a time");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        watching = false;
        throw std::system_error(error, std::generic_category(), "cannot make the pipe that wakes the wait for an end request");
    }
    wake_read_end = ends[0];
    wake_write_end = ends[1];
    received = 0;
    for (std::size_t i = 0; i < watched_count; ++i) {
        installed[i] = false;
        if (::sigaction(watched[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN) continue;
        struct sigaction handling {};
        handling.sa_handler = on_end_request;
        sigemptyset(&handling.sa_mask);
        handling.sa_flags = SA_RESTART;  // other threads' calls go on rather than fail with EINTR
        installed[i] = ::sigaction(watched[i], &handling, nullptr) == 0;
    }
}

end_request_watch::~end_request_watch() {
    for (std::size_t i = 0; i < watched_count; ++i)
        if (installed[i]) ::sigaction(watched[i], &before[i], nullptr);
    ::close(wake_write_end.exchange(-1));
    ::close(wake_read_end);
    wake_read_end = -1;
    watching = false;
}

bool end_request_watch::wait(std::chrono::milliseconds timeout) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    while (received == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) break;
        pollfd entry{wake_read_end, POLLIN, 0};
        const int result = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (result > 0) {
            char drained[64];
            while (::read(wake_read_end, drained, sizeof drained) > 0) {
            }
        } else if (result < 0 && errno != EINTR) {
            break;
        }
    }
    return received != 0;
}

std::string end_request_watch::request() const {
    const int number = received;
    switch (number) {
    case 0: return "";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(number);
    }
}

}  // namespace platform

// Requests to end the process on Windows: a console control handler for Ctrl-C, Ctrl-Break, the
// console window closing, logoff and shutdown. The system ends the process once the handler of
// the last three returns, so that handler waits until the watch is destroyed.
#include "../com.h"

#include <atomic>
#include <stdexcept>
#include <system_error>

#include "../end_request.h"

namespace platform {
namespace {

constexpr LONG none = -1;
volatile LONG received = none;  // the first console event caught
HANDLE requested = nullptr;     // set when an event came
HANDLE finished = nullptr;      // set when the watch ends
std::atomic<bool> watching{false};

// The events live as long as the process: a handler may still wait on `finished` while the watch
// ends.
void make_events() {
    if (!requested) requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!finished) finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!requested || !finished)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "cannot make the events of the wait for an end request");
}

BOOL WINAPI on_console_event(DWORD type) {
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
    }
    InterlockedCompareExchange(&received, static_cast<LONG>(type), none);
    SetEvent(requested);
    // Returning from these ends the process: wait until the work is kept.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) WaitForSingleObject(finished, INFINITE);
    return TRUE;
}

}  // namespace

end_request_watch::end_request_watch() {
    if (watching.exchange(true)) throw std::logic_error("a process has one end_request_watch at a time");
    try {
        make_events();
    } catch (...) {
        watching = false;
        throw;
    }
    received = none;
    ResetEvent(requested);
    ResetEvent(finished);
    if (!SetConsoleCtrlHandler(on_console_event, TRUE)) {
        const DWORD error = GetLastError();
        watching = false;
        throw std::system_error(static_cast<int>(error), std::system_category(), "cannot watch the console's requests to end");
    }
}

end_request_watch::~end_request_watch() {
    SetEvent(finished);
    SetConsoleCtrlHandler(on_console_event, FALSE);
    watching = false;
}

bool end_request_watch::wait(std::chrono::milliseconds timeout) {
    const auto count = timeout.count() < 0 ? 0 : timeout.count();
    const DWORD bounded = count >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(count);
    return WaitForSingleObject(requested, bounded) == WAIT_OBJECT_0 || received != none;
}

std::string end_request_watch::request() const {
    switch (received) {
    case none: return "";
    case CTRL_C_EVENT: return "Ctrl-C";
    case CTRL_BREAK_EVENT: return "Ctrl-Break";
    case CTRL_CLOSE_EVENT: return "console closed";
    case CTRL_LOGOFF_EVENT: return "logoff";
    case CTRL_SHUTDOWN_EVENT: return "shutdown";
    default: return "console event " + std::to_string(received);
    }
}

}  // namespace platform

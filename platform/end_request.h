// Waiting until the process is asked to end, so that a program that runs until then (a server)
// can keep its work first: SIGINT, SIGTERM, SIGHUP and SIGQUIT on POSIX systems; Ctrl-C,
// Ctrl-Break, the console window closing, logoff and shutdown on Windows.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// While a watch lives, those requests are caught and recorded instead of ending the process; its
// destructor gives back the handling there was before. One watch at a time in a process (a
// second one throws std::logic_error). A signal that was ignored when the watch began (SIGHUP
// under nohup, SIGINT in a shell's background job) stays ignored: it would not end the process.
//
// Windows ends the process as soon as the handler of a console close, logoff or shutdown
// returns; the handler therefore waits until the watch is destroyed (within the few seconds the
// system grants): destroy it once the work is kept.
class end_request_watch {
public:
    end_request_watch();
    ~end_request_watch();
    end_request_watch(const end_request_watch&) = delete;
    end_request_watch& operator=(const end_request_watch&) = delete;

    // Waits up to `timeout` for a request; true once one has come (also before the call).
    bool wait(std::chrono::milliseconds timeout);
    // The first request, as a person knows it ("SIGHUP", "Ctrl-C", "console closed"); empty while
    // none has come.
    std::string request() const;
};

}  // namespace platform

// The browser frame's web server: the page and its JSON API over one frame_session, for the
// run's token only. Safe by default: bound to the loopback address unless told otherwise; every
// request but the first page load carries the run's token (a cookie the page load sets, or
// ?token=); the Host header must name this server by localhost or an address (no DNS rebinding)
// and an Origin, when sent, this server (no cross-site requests); request bodies are bounded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host_operations/online_run.h"
#include "host_operations/state_options.h"

namespace frame {

struct server_options {
    std::string listen = "127.0.0.1";  // the address to bind
    int port = 8410;                   // 0: any free port
    std::size_t body_limit = 64 * 1024;
};

class frame_server {
public:
    // Binds the port (a host_operations::usage_error when it cannot) and makes the run's token.
    // `device`: the device the online operations reach.
    frame_server(host_operations::common_options options, host_operations::device_choice device, server_options server);
    ~frame_server();
    frame_server(const frame_server&) = delete;
    frame_server& operator=(const frame_server&) = delete;

    int port() const noexcept;
    const std::string& token() const noexcept;
    // The page's address with the token: http://127.0.0.1:8410/?token=...
    std::string url() const;
    // Answers requests until stop() (from another thread).
    void run();
    void stop();

private:
    struct state;
    std::unique_ptr<state> state_;
};

// Whether `listen` is a loopback address (127.0.0.0/8, ::1, localhost).
bool is_loopback(const std::string& listen);

}  // namespace frame

// The frame's events for every open page: edits, the progress and end of transfers and method
// runs. Pages follow them as server-sent events; each event has a number, so that a page asks for
// what came after the last one it saw.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host_operations/json_values.h"

namespace frame {

struct frame_event {
    std::uint64_t id = 0;  // from 1
    std::string type;      // "edited", "progress", "exchange", "done"
    host_operations::json data;
};

class event_hub {
public:
    void publish(std::string type, host_operations::json data);
    // The events after `after`, waiting up to `wait` for one when there is none yet (or until
    // close()). Only the latest events are kept; a page that fell behind gets those.
    std::vector<frame_event> since(std::uint64_t after, std::chrono::milliseconds wait);
    // The number of the latest event (0: none yet): a page follows the events after it.
    std::uint64_t last_id() const;
    // Wakes every waiter for good (the server is stopping).
    void close();
    bool closed() const;

private:
    static constexpr std::size_t kept = 256;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<frame_event> events_;
    std::uint64_t last_ = 0;
    bool closed_ = false;
};

// An event as a server-sent event's text: "id: N\nevent: TYPE\ndata: JSON\n\n".
std::string event_stream_text(const frame_event& event);

}  // namespace frame

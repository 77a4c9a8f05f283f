// The frame's events.
#include "tools/frame/event_hub.h"

namespace frame {

// Keeps a bounded queue of numbered events and hands waiting readers those after the number they
// give. One mutex guards the queue, the last number and the closed flag; publish() and close()
// change them under it, then wake every waiter.
void event_hub::publish(std::string type, host_operations::json data) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(frame_event{++last_, std::move(type), std::move(data)});
        // Numbers keep rising when old events go: after 300 events the queue holds 45 to 300.
        if (events_.size() > kept) events_.pop_front();
    }
    arrived_.notify_all();
}

std::vector<frame_event> event_hub::since(std::uint64_t after, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so an event already there or a closed hub returns at
    // once; a timeout gives an empty list.
    arrived_.wait_for(lock, wait, [&] { return closed_ || last_ > after; });
    std::vector<frame_event> found;
    for (const frame_event& event : events_)
        if (event.id > after) found.push_back(event);
    return found;
}

void event_hub::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    arrived_.notify_all();
}

std::uint64_t event_hub::last_id() const {
    std::lock_guard lock(mutex_);
    return last_;
}

bool event_hub::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::string event_stream_text(const frame_event& event) {
    // One line of JSON: dump() without indentation writes no line breaks.
    return "id: " + std::to_string(event.id) + "\nevent: " + event.type + "\ndata: " + event.data.dump(-1, ' ', false, host_operations::json::error_handler_t::replace) + "\n\n";
}

}  // namespace frame

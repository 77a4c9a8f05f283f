// What a long operation tells as it goes and how it is asked to stop, so that a graphical front end
// can draw a bar and a stop button and the command line prints one line per step and turns Ctrl-C
// into the same stop request.
//
// The stop rule: the exchange in progress finishes (a request is never cut on the wire); the
// operation then sends nothing more of its own, but a download stopped after __XDL__init_download
// still runs __XDL__post_download so that the device's lock is restored; nothing is saved into the
// data set; the report says "stopped" and what was done. A method run that is asked to stop meets
// it as the host's abort request (AbortRequested answers true), and takes its own abort path.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace host_operations {

// One step of an operation: the step-th request of `total` in its phase ("reading", "writing"),
// and what it is, by the variables it carries ("command 13 read_tag_descriptor_date (tag,
// descriptor, date)", a device parameter by its number: "command 144 read_unit_parameter 35
// (nul_unit, direction_output)"). A request sent again is told again as the same step, with its
// attempt and why the send before was not taken.
struct progress_step {
    std::string phase;
    std::size_t step = 0;  // from 1
    std::size_t total = 0;
    std::string doing;
    int attempt = 1;               // 2, 3: sent again
    std::string resent_because{};  // for a send again: "no reply", "busy", ...
};

struct operation_control {
    // Told before each request goes out, and before each send again of it; may be empty.
    std::function<void(const progress_step&)> progress;
    // Asked between requests; true once the operation is to stop. May be empty (never stops).
    std::function<bool()> stop_requested;

    void tell(const progress_step& step) const {
        if (progress) progress(step);
    }
    bool stopping() const { return stop_requested && stop_requested(); }
};

}  // namespace host_operations

// What a person reads of the frames exchanged with the device: the time on the loop, each reply's
// response code or why it has none, and the device's commands by number with their response texts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "refhost/method_services.h"
#include "host_operations/presenter.h"

namespace host_operations {

// The sum of the exchanges' times on a 1200 bit/s loop, in milliseconds.
double wire_time_ms(std::span<const refhost::exchange_record> exchanges);
// "257.3 ms", "1.25 s".
std::string wire_time_text(double ms);
// Bytes on the wire: every request and reply frame, preambles included.
std::size_t wire_bytes(std::span<const refhost::exchange_record> exchanges);

// The communication-error bits of a reply's first status byte, named ("longitudinal parity").
std::string communication_error_text(std::uint8_t bits);

// A reply as the host met it: its response code, or why it has none.
struct reply_outcome {
    std::optional<int> response_code;
    std::string problem;  // no reply, a communication error, an unreadable frame
};
reply_outcome outcome_of(const refhost::exchange_record& exchange);

// The device's commands by number, as the module describes them for the values in force.
class command_names {
public:
    explicit command_names(presenter& view);
    // "" for a number no command has.
    std::string name(int number) const;
    // "command 15 read_pv_output_info" ("command 99" for a number no command has).
    std::string named(int number) const;
    // The command's own text for the code, else the text HART gives it for every command.
    std::string response_text(int number, int code) const;

private:
    presenter& view_;
    std::map<int, std::pair<std::string, platform::com_ptr<refhost::DDHartCommand>>> commands_;
};

}  // namespace host_operations

// Times, outcomes and command names of the frames exchanged with the device.
#include "host_operations/exchange_text.h"

#include <cstdio>
#include <utility>
#include <variant>

#include "hart/frame.h"
#include "host_operations/text_table.h"

namespace host_operations {

// Turns recorded exchanges with the device into what a person reads: totals over a span of them,
// the outcome of a single reply, and names and texts for commands. The totals and outcome_of()
// keep no state between calls. command_names asks the host for the commands once, in its
// constructor, and looks numbers up in that map afterwards. The code that outcome_of() yields is
// of the kind response_text() takes.
double wire_time_ms(std::span<const refhost::exchange_record> exchanges) {
    double total = 0;
    for (const refhost::exchange_record& exchange : exchanges) total += exchange.wire_time.count();
    return total;
}

std::string wire_time_text(double ms) {
    char text[32];
    // Below 1000 the text stays in milliseconds with one decimal; 1000 itself already reads "1.00
    // s".
    if (ms < 1000)
        std::snprintf(text, sizeof text, "%.1f ms", ms);
    else
        std::snprintf(text, sizeof text, "%.2f s", ms / 1000);
    return text;
}

std::size_t wire_bytes(std::span<const refhost::exchange_record> exchanges) {
    std::size_t total = 0;
    // An exchange without a reply still adds the bytes of its request.
    for (const refhost::exchange_record& exchange : exchanges) total += exchange.request.size() + (exchange.reply ? exchange.reply->size() : 0);
    return total;
}

std::string communication_error_text(std::uint8_t bits) {
    static constexpr std::pair<std::uint8_t, const char*> errors[] = {
        {hart::comm_vertical_parity, "vertical parity"},  {hart::comm_overrun, "overrun"},
        {hart::comm_framing, "framing"},                  {hart::comm_longitudinal_parity, "longitudinal parity"},
        {hart::comm_buffer_overflow, "buffer overflow"},
    };
    std::string text;
    for (const auto& [bit, name] : errors)
        if (bits & bit) append_separated(text, name);
    // When no bit of the table is set, as for 0, the text would otherwise be empty.
    return text.empty() ? "none named" : text;
}

reply_outcome outcome_of(const refhost::exchange_record& exchange) {
    if (!exchange.reply) return {std::nullopt, "no reply"};
    const std::variant<hart::reply, std::string> read = hart::read_reply(*exchange.reply);
    if (const std::string* reason = std::get_if<std::string>(&read)) return {std::nullopt, "unreadable reply: " + *reason};
    const hart::reply& reply = std::get<hart::reply>(read);
    // With comm_error set the first status byte holds error bits, so it must not pass as a
    // response code.
    if (reply.comm_error) return {std::nullopt, "communication error: " + communication_error_text(reply.first_status)};
    return {reply.first_status, ""};
}

command_names::command_names(presenter& view) : view_(view) {
    device_host& host = view.host();
    for (const std::string& name : host.names(host::code_of(host::item_kind::command))) {
        platform::com_ptr<refhost::DDHartCommand> command = host.compute<host::item_kind::command>(name);
        // A command whose number was not set is left out. Of two with the same number the first
        // stays, since emplace does not replace an entry.
        if (command->number.touched()) commands_.emplace(*command->number, std::make_pair(name, command));
    }
}

std::string command_names::name(int number) const {
    auto found = commands_.find(number);
    return found == commands_.end() ? std::string() : found->second.first;
}

std::string command_names::named(int number) const {
    std::string text = "command " + std::to_string(number);
    if (const std::string own = name(number); !own.empty()) text += " " + own;
    return text;
}

std::string command_names::response_text(int number, int code) const {
    auto found = commands_.find(number);
    if (found != commands_.end())
        if (const refhost::DDResponseCodeList* codes = found->second.second->response_codes->get())
            for (const auto& entry : codes->entries)
                if (entry && *entry->code == code) return view_.text(*entry->description);
    // Reached when the number is unknown, the command has no code list, or the list has no entry
    // for this code.
    return hart_common_response_text(code);
}

}  // namespace host_operations

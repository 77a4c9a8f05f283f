// The summary of a transfer with the device, for people and as JSON.
#include "host_operations/transfer_report.h"

#include <algorithm>

#include "host_operations/exchange_text.h"
#include "host_operations/literals.h"
#include "host_operations/text_table.h"

namespace host_operations {
namespace {

std::string count_text(std::size_t count, const char* noun) { return std::to_string(count) + " " + noun + (count == 1 ? "" : "s"); }

json identity_check_json(const identity_check& check) {
    auto identity = [](const std::optional<device_identity>& known) { return known ? identity_json(*known) : json(nullptr); };
    return json{{"data_set", identity(check.recorded)}, {"device", identity(check.device)}, {"other_device_meant", check.other_device_meant}};
}

void print_identity_check(const identity_check& check, std::ostream& out) {
    if (!check.recorded)
        out << "Note: " << check.data_set_file << " records no device identity (it was not made by upload), so it is downloaded without comparing it with the device\n";
    else if (check.other_device_meant && check.device)
        out << "Meant for another device (--to-other-device): the data set is of " << identity_text(*check.recorded) << "; the device is of "
            << identity_text(*check.device) << '\n';
}

}  // namespace

std::size_t transfer_report::refused_writes() const noexcept {
    return writes && writes->refused ? 1 : 0;
}

json transfer_report::to_json(presenter& view, const json& extra) const {
    const command_names names(view);
    const double wire_ms = wire_time_ms(exchanges);
    const std::size_t bytes = wire_bytes(exchanges);
    json document = json::object();
    document["variables_read"] = reads.read;
    document["not_carried"] = reads.not_carried;
    if (writes) {
        document["variables_written"] = writes->written;
        json& left_out = document["skipped"] = json::array();
        for (const skipped_variable& skip : skipped) left_out.push_back(json{{"name", skip.name}, {"reason", skip.reason}});
        document["warnings"] = writes->warnings;
        document["refused_writes"] = refused_writes();
        document["host_write_requests"] = writes->requests;
        json& differing = document["held_differently"] = json::array();
        for (const held_differently& difference : differences)
            differing.push_back(json{{"name", difference.name}, {"sent", difference.sent}, {"held", difference.held}});
        document["lock"] = lock ? json(*lock) : json(nullptr);
        if (lock_changed) document["lock_changed"] = lock_change_json(*lock_changed);
    }
    if (identity) document["identity"] = identity_check_json(*identity);
    document["device_health"] = device_health_json(health);
    json& commands = document["commands"] = json::array();
    for (const refhost::exchange_record& exchange : exchanges) {
        const reply_outcome outcome = outcome_of(exchange);
        commands.push_back(json{{"method", exchange.method.empty() ? json(nullptr) : json(exchange.method)},
                                {"number", exchange.command},
                                {"name", names.name(exchange.command)},
                                {"attempt", exchange.attempt},
                                {"request", hart::hex_text(exchange.request)},
                                {"reply", exchange.reply ? json(hart::hex_text(*exchange.reply)) : json(nullptr)},
                                {"response_code", outcome.response_code ? json(*outcome.response_code) : json(nullptr)},
                                {"wire_time_ms", exchange.wire_time.count()}});
    }
    document["commands_sent"] = exchanges.size();
    document["host_requests"] = reads.requests;
    document["bytes_on_wire"] = bytes;
    document["wire_time_ms"] = wire_ms;
    if (network) document["measured_time_ms"] = network->measured_time_ms();
    for (const auto& [key, value] : extra.items()) document[key] = value;
    if (network) document[network->report_key()] = network->report();
    document["saved"] = saved ? json(*saved) : json(nullptr);
    if (stopped) document["stopped"] = true;
    document["failure"] = failure          ? json(*failure)
                          : module_failure ? json(module_failure->what())
                          : !save_failures.empty() ? json(save_failures.front())
                                                   : json(nullptr);
    return document;
}

void transfer_report::print(const std::string& title, presenter& view, std::ostream& out, bool as_json, const json& extra) const {
    const command_names names(view);
    const double wire_ms = wire_time_ms(exchanges);
    const std::size_t bytes = wire_bytes(exchanges);
    if (as_json) {
        out << json_text(to_json(view, extra)) << '\n';
        return;
    }
    print_device_health(health, out);
    if (identity) print_identity_check(*identity, out);
    if (writes) {
        out << title << ": " << count_text(writes->written.size(), "variable") << " written, " << skipped.size() << " skipped";
        out << ", " << refused_writes() << (refused_writes() == 1 ? " refused write\n" : " refused writes\n");
        if (!skipped.empty()) {
            out << "Skipped:\n";
            text_table table("  ");
            for (const skipped_variable& skip : skipped) table.add({skip.name, skip.reason});
            table.print(out);
        }
        for (const std::string& warning : writes->warnings) out << "Warning: " << warning << '\n';
        if (read_first) {
            std::vector<std::string> checked, carried;
            for (const std::string& name : reads.read)
                (std::find(sent_unchanged.begin(), sent_unchanged.end(), name) == sent_unchanged.end() ? checked : carried).push_back(name);
            if (!checked.empty()) out << "Read from the device first, for the check and the report: " << joined(checked) << '\n';
            if (!carried.empty()) out << "Read from the device first, to be sent unchanged: " << joined(carried) << '\n';
        } else if (!reads.read.empty()) {
            out << "Read back: " << count_text(reads.read.size(), "variable");
            if (!reads.not_carried.empty()) out << " (no read reply carries " << joined(reads.not_carried) << ")";
            if (differences.empty()) out << ", each as written\n";
            else out << "; the device holds " << differences.size() << " otherwise:\n";
            text_table table("  ");
            for (const held_differently& difference : differences) table.add({difference.name, "sent " + difference.sent, "held " + difference.held});
            table.print(out);
        }
        if (lock) out << "Lock: " << *lock << '\n';
        if (lock_changed) out << lock_change_text(*lock_changed) << '\n';
        out << "Commands sent: " << exchanges.size() << " (" << writes->requests << " write and " << reads.requests << " read requests of the host)\n";
    } else {
        out << title << ": " << count_text(reads.read.size(), "variable") << " read";
        if (!reads.not_carried.empty()) out << "; no read reply carries " << joined(reads.not_carried);
        out << '\n';
        out << "Commands sent: " << exchanges.size() << " (" << reads.requests << " read requests of the host)\n";
    }
    out << "Bytes on the wire: " << bytes << '\n';
    out << "Time on a 1200 bit/s loop: " << wire_time_text(wire_ms) << (network ? " (" + network->measured_text() + ")" : std::string()) << '\n';
    if (network) network->print(out);
    if (saved) out << "Saved to " << *saved << ".\n";
    for (const std::string& not_saved : save_failures) out << "Not saved: " << not_saved << '\n';
    if (left_as_it_was) out << *left_as_it_was << " left as it was.\n";
}

void transfer_report::finish() const {
    std::string kept;
    for (const std::string& not_saved : save_failures) kept += "; " + not_saved;
    if (left_as_it_was) kept += "; " + *left_as_it_was + " left as it was";
    const std::optional<std::string> network_failure = network ? network->failure_text() : std::nullopt;
    std::string cause = network_failure ? "; " + *network_failure : std::string();
    const std::optional<std::string> place = network ? network->place_text() : std::nullopt;
    if (place && (module_failure || failure || network_failure)) cause += "; " + *place;
    if (module_failure) throw host_failure(module_failure->code(), module_failure->what() + cause + kept);
    if (failure) throw host_failure(E_FAIL, *failure + cause + kept);
    if (!cause.empty()) throw host_failure(E_FAIL, cause.substr(2) + kept);
    if (!kept.empty()) throw host_failure(E_FAIL, kept.substr(2));
}

}  // namespace host_operations

// The device status of the replies and the diagnostics of command 48.
#include "host_operations/device_health.h"

#include "hart/frame.h"
#include "host_operations/device_transfers.h"
#include "host_operations/exchange_text.h"
#include "host_operations/text_table.h"
#include "host_operations/value_format.h"

namespace host_operations {
namespace {

// Collects the device status bits from the logged exchanges and, when they announce more status,
// asks the device for the details. check_device_health drives this: health_of folds the log into
// one status byte, a host request goes out only if the more-status bit is set and no stop is
// pending, and its value or the reason for its absence is stored. The JSON and text functions then
// present the stored result without using the session.
constexpr SHORT diagnostics_command = 48;
constexpr const char* diagnostics_variable = "xmtr_specific_status_0";

}  // namespace

bool device_health::malfunction() const noexcept { return status & hart::status_malfunction; }

device_health health_of(std::span<const refhost::exchange_record> exchanges) {
    device_health health;
    for (const refhost::exchange_record& exchange : exchanges) {
        if (!exchange.reply) continue;
        const std::variant<hart::reply, std::string> read = hart::read_reply(*exchange.reply);
        const hart::reply* reply = std::get_if<hart::reply>(&read);
        // Exchanges without a readable reply are passed over, and so are replies that report a
        // communication error, because these hold no device status to add.
        if (!reply || reply->comm_error) continue;
        health.replied = true;
        // The bits add up over the exchanges: 0x40 in one reply and 0x10 in a later one give 0x50,
        // so a bit reported once is not lost.
        health.status |= reply->device_status;
    }
    return health;
}

device_health check_device_health(presenter& view, const operation_control& control) {
    refhost::session& session = view.host().session();
    device_health health = health_of(session.methods().exchanges);
    if (!(health.status & hart::status_more_status) || control.stopping()) return health;
    // The entry is created before the request is sent, so a failed request still leaves
    // diagnostics to report.
    device_diagnostics& diagnostics = health.diagnostics.emplace();
    std::optional<platform::variant> brought;
    // The callback is given the reply's values by name; it keeps the one wanted here and lets the
    // others go.
    const refhost::command_outcome outcome = session.exchange_command(diagnostics_command, host_request_sender, [&](const std::string& name, platform::variant value) {
        if (name == diagnostics_variable) brought = std::move(value);
    });
    const command_names names(view);
    if (brought) {
        // A value that is not numeric leaves `value` empty, which the JSON shows as null, while
        // the text is still filled in.
        if (const std::optional<double> number = platform::numeric_value(brought->get())) diagnostics.value = static_cast<long long>(*number);
        diagnostics.text = view.format_value(view.variable(diagnostics_variable), brought->get());
    } else if (outcome.response_code) {
        const std::string text = names.response_text(diagnostics_command, *outcome.response_code);
        diagnostics.failure = "refused with response " + std::to_string(*outcome.response_code) + (text.empty() ? "" : ": " + text);
    } else {
        const auto& exchanges = session.methods().exchanges;
        diagnostics.failure = exchanges.empty() ? std::string("not sent") : outcome_of(exchanges.back()).problem;
    }
    // The reply's own status counts too.
    health.status |= health_of(std::span(session.methods().exchanges).last(1)).status;
    return health;
}

json device_health_json(const device_health& health) {
    // Null tells a device that never answered from one that answered with no bit set, whose
    // status_byte is 0.
    if (!health.replied) return nullptr;
    json diagnostics = nullptr;
    if (health.diagnostics) {
        const device_diagnostics& found = *health.diagnostics;
        if (found.failure)
            diagnostics = json{{"command", diagnostics_command}, {"failure", *found.failure}};
        else
            diagnostics = json{{"command", diagnostics_command}, {diagnostics_variable, found.value ? json(*found.value) : json(nullptr)}, {"text", found.text}};
    }
    return json{{"status", hart::device_status_names(health.status)}, {"status_byte", health.status}, {"diagnostics", diagnostics}};
}

void print_device_health(const device_health& health, std::ostream& out) {
    if (health.status == 0) return;
    out << "Device status: " << joined(hart::device_status_names(health.status)) << '\n';
    if (!health.diagnostics) return;
    if (health.diagnostics->failure)
        out << "Diagnostics (command 48): not read: " << *health.diagnostics->failure << '\n';
    else
        out << "Diagnostics (command 48): " << health.diagnostics->text << '\n';
}

}  // namespace host_operations

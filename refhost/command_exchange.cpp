// A HART command exchanged with the device over the session's link: compute, lay out, frame,
// exchange, decode.
#include "refhost/command_exchange.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "hart/resend.h"
#include "platform/hresult_error.h"
#include "refhost/hart_layout.h"
#include "refhost/host_context.h"
#include "refhost/kernel.h"
#include "refhost/objects.h"

namespace refhost {
namespace {

// Whether a response code of the command carries data: success and warnings do, errors do not.
// The command's own list decides; a code it does not list follows the HART table (24 to 27 are
// warnings, every other code but 0 an error).
bool carries_data(const DDHartCommand& command, SHORT code) {
    if (code == 0) return true;
    if (const DDResponseCodeList* codes = command.response_codes->get())
        for (const auto& entry : codes->entries)
            if (*entry->code == code) {
                const LONG type = *entry->type;
                return type == host::code_of(host::response_type::success) || type == host::code_of(host::response_type::misc_warning) ||
                       type == host::code_of(host::response_type::data_entry_warning);
            }
    return code >= 24 && code <= 27;
}

const DDTransaction& transaction_of(const DDHartCommand& command, const std::string& where) {
    if (!command.transactions || command.transactions->entries.empty() || !command.transactions->entries.back())
        platform::fail(E_UNEXPECTED, where + ": the module gave command " + std::to_string(*command.number) + " no transaction");
    return *command.transactions->entries.back().get();
}

// Where the host found the device, else command 0 to the polling address and every other command
// to the device's long address.
hart::address address_of(const host_context& context, SHORT number) {
    if (context.methods.device_address) return *context.methods.device_address;
    auto number_of = [&](const char* name) -> std::optional<double> {
        const platform::variant* value = context.current_value(name);
        if (!value || value->type() == VT_EMPTY || value->type() == VT_NULL) return std::nullopt;
        std::optional<double> found = platform::numeric_value(value->get());
        // Only whole numbers a frame can carry (the address fields take their low bits).
        if (found && !(*found >= 0 && *found <= 4294967295.0)) return std::nullopt;
        return found;
    };
    if (number == 0) return hart::address::short_form(static_cast<std::uint8_t>(static_cast<int>(number_of("polling_address").value_or(0)) & 0x0F));
    auto part = [&](const char* name) {
        std::optional<double> found = number_of(name);
        if (!found) throw std::runtime_error(std::string("the device's long address needs ") + name);
        return static_cast<std::uint32_t>(*found);
    };
    return hart::address::long_form(static_cast<std::uint8_t>(part("manufacturer_id")), static_cast<std::uint8_t>(part("device_type")),
                                         part("device_id"));
}

}  // namespace

platform::variant stored_float(FLOAT value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, value);
    if (error != std::errc()) return platform::variant::from_r8(value);
    *end = 0;
    return platform::variant::from_r8(std::strtod(text, nullptr));
}

DDHartCommand& command_numbered(host_context& context, SHORT number, const std::string& where) {
    for (const registered_item& entry : context.registry()->of_kind(host::item_kind::command)) {
        auto* command = entry.item->as<DDHartCommand>();
        // A command's number does not follow any value: once computed, it is known.
        if (!entry.item->computed) context.ensure_computed(*entry.item);
        if (*command->number != number) continue;
        recorder::nested_scope nested(context.trace);
        context.compute(*entry.item);
        return *command;
    }
    platform::fail(E_INVALIDARG, where + ": no command number " + std::to_string(number) + " is registered");
}

namespace {
hart::command_data::type_lookup variable_types(host_context& context) {
    return [&context](std::string_view name) {
        item_object* found = context.registry()->find(name, host::item_kind::variable);
        if (!found) return hart::command_data::variable_type{};
        context.ensure_computed(*found);
        return hart_layout::type_of(*found->as<DDVariable>());
    };
}
}  // namespace

std::optional<std::string> request_problem(host_context& context, SHORT number, const hart::command_data::value_lookup& values) {
    const std::string where = "command " + std::to_string(number);
    const DDTransaction& transaction = transaction_of(command_numbered(context, number, where), where);
    try {
        hart::command_data::encode(hart_layout::make_layout(transaction.request->get(), variable_types(context)), values);
    } catch (const hart::command_data::wire_error& failure) {
        return failure.what();
    }
    return std::nullopt;
}

command_outcome exchange_command(host_context& context, SHORT number, const std::string& sender, const value_store& store,
                                 const hart::resend_notice& resending) {
    DDHartCommand& command = command_numbered(context, number, "DDMethodServices.SendCommand");
    const DDTransaction& transaction = transaction_of(command, "DDMethodServices.SendCommand");
    const hart::command_data::type_lookup types = variable_types(context);
    const hart::command_data::layout request_layout = hart_layout::make_layout(transaction.request->get(), types);
    const hart::command_data::layout reply_layout = hart_layout::make_layout(transaction.reply->get(), types);
    const command_outcome no_reply{};
    hart::bytes frame;
    hart::address to;
    try {
        to = address_of(context, number);
        const std::vector<std::uint8_t> data = hart::command_data::encode(request_layout, [&](std::string_view name) { return context.current_value(name); });
        frame = hart::encode_request(to, static_cast<std::uint8_t>(number), data, hart::master_request_preambles);
    } catch (const std::runtime_error&) {
        // A request that cannot be built never reaches the device: as no reply.
        return no_reply;
    } catch (const std::length_error&) {
        return no_reply;
    }
    hart::link* device = context.methods.device;
    if (!device) return no_reply;
    // A reply lost after a write leaves unknown whether the device took it: not sent blindly again.
    const bool resend_when_lost = *command.operation == host::code_of(host::command_operation::read);
    const hart::sent_request sent =
        hart::send_request(*device, frame, to, static_cast<std::uint8_t>(number), resend_when_lost, [&](int attempt, const hart::exchange& exchanged) {
            context.methods.exchanges.push_back({sender, static_cast<std::uint8_t>(number), attempt, frame, exchanged.reply, exchanged.wire_time});
            return true;
        }, resending);
    if (!sent.taken) return no_reply;
    const hart::reply& reply = *sent.taken;
    const SHORT code = reply.first_status;
    command_outcome outcome{code, {}};
    if (!carries_data(command, code)) {
        store("response_code", platform::variant::from_i2(code));
        store("device_status", platform::variant::from_i2(reply.device_status));
        return outcome;
    }
    std::vector<hart::command_data::item_value> values;
    try {
        // The reply layout reads the two status bytes as response_code and device_status.
        values = hart::command_data::decode(reply_layout, reply.frame.content.data);
    } catch (const hart::command_data::wire_error&) {
        return no_reply;
    }
    for (hart::command_data::item_value& value : values) {
        if (reply_layout.fields[value.field].info) continue;
        outcome.stored.push_back(value.name);
        store(value.name, value.value.type() == VT_R4 ? stored_float(value.value.get().fltVal) : std::move(value.value));
    }
    return outcome;
}

}  // namespace refhost

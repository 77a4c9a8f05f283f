// The method services over a method run's working values, and SendCommand over the session's
// link to a device.
#include "refhost/method_services.h"

#include <charconv>
#include <cstdlib>

#include "platform/boundary.h"
#include "refhost/hart_layout.h"
#include "refhost/host_call.h"
#include "refhost/kernel.h"

namespace refhost {
namespace {

constexpr SHORT busy = 32;
constexpr LONG no_usable_reply = -1;
constexpr LONG builtin_assign_ascii = 3001;
// Preambles a master sends before a request.
constexpr int request_preambles = 5;

std::string in_quotes(const std::string& name) { return "\"" + name + "\""; }

// The registered variable of that name, computed for the values the run sees now.
DDVariable& variable_named(host_context& context, const std::string& name, const char* where) {
    item_object* found = context.registry->find(name, host::item_kind::variable);
    if (!found) platform::fail(E_INVALIDARG, std::string(where) + ": no variable named " + in_quotes(name) + " is registered");
    context.ensure_computed(*found);
    return *found->as<DDVariable>();
}

std::optional<LONG> type_code_of(host_context& context, const std::string& name, const char* where) {
    return hart_layout::type_of(variable_named(context, name, where)).code;
}

// A single-precision value as the data set holds values of FLOAT variables: the shortest decimal
// that reads back as it, in a double (as qrv410 set stores them).
platform::variant float_value(FLOAT value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, value);
    if (error != std::errc()) return platform::variant::from_r8(value);
    *end = 0;
    return platform::variant::from_r8(std::strtod(text, nullptr));
}

// The current value of a variable in the run, converted to the variant type asked for (the
// platform's conversion: rounding, DISP_E_OVERFLOW, DISP_E_TYPEMISMATCH); no value is 0.
platform::variant converted(host_context& context, const std::string& name, VARTYPE type, const char* where) {
    if (!context.registry->find(name, host::item_kind::variable))
        platform::fail(E_INVALIDARG, std::string(where) + ": no variable named " + in_quotes(name) + " is registered");
    platform::variant result;
    const platform::variant* current = context.current_value(name);
    if (!current || current->type() == VT_EMPTY || current->type() == VT_NULL) {
        VARIANT zero;
        zero.vt = VT_I2;
        zero.iVal = 0;
        platform::check(VariantChangeType(result.put(), &zero, 0, type), where);
        return result;
    }
    HRESULT hr = VariantChangeType(result.put(), const_cast<VARIANT*>(&current->get()), 0, type);
    if (FAILED(hr)) platform::fail(hr, std::string(where) + ": the value of " + in_quotes(name) + " does not convert");
    return result;
}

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

// The registered command of that number, computed now: with the working values, so that the
// array elements of commands 144 and 145 follow the variable_array_index just put. Nested below
// SendCommand, the computation is traced at depth 1 and neither counted nor failed.
DDHartCommand& command_numbered(host_context& context, SHORT number) {
    for (const registered_item& entry : context.registry->of_kind(host::item_kind::command)) {
        auto* command = entry.item->as<DDHartCommand>();
        // A command's number does not follow any value: once computed, it is known.
        if (!entry.item->computed) context.ensure_computed(*entry.item);
        if (*command->number != number) continue;
        recorder::nested_scope nested(context.trace);
        context.compute(*entry.item);
        return *command;
    }
    platform::fail(E_INVALIDARG, "DDMethodServices.SendCommand: no command number " + std::to_string(number) + " is registered");
}

const DDTransaction& transaction_of(const DDHartCommand& command) {
    if (!command.transactions || command.transactions->entries.empty() || !command.transactions->entries.back())
        platform::fail(E_UNEXPECTED, "DDMethodServices.SendCommand: the module gave command " + std::to_string(*command.number) + " no transaction");
    return *command.transactions->entries.back().get();
}

// One exchange of a command with the device, its outcome stored into the run's working values.
class command_exchange {
public:
    command_exchange(host_context& context, method_run& run, const std::string& sender, SHORT number)
        : context_(context), run_(run), sender_(sender), number_(number) {}

    LONG run() {
        DDHartCommand& command = command_numbered(context_, number_);
        const DDTransaction& transaction = transaction_of(command);
        const hart_layout::type_lookup types = [&](std::string_view name) {
            item_object* found = context_.registry->find(name, host::item_kind::variable);
            if (!found) return hart_layout::variable_type{};
            context_.ensure_computed(*found);
            return hart_layout::type_of(*found->as<DDVariable>());
        };
        const hart_layout::layout request_layout = hart_layout::make_layout(transaction.request->get(), types);
        const hart_layout::layout reply_layout = hart_layout::make_layout(transaction.reply->get(), types);
        simulator::bytes frame;
        simulator::address to;
        try {
            to = address();
            const std::vector<std::uint8_t> data = hart_layout::encode(request_layout, [&](std::string_view name) { return context_.current_value(name); });
            frame = simulator::encode_request(to, static_cast<std::uint8_t>(number_), data, request_preambles);
        } catch (const std::runtime_error&) {
            // A request that cannot be built never reaches the device: as no reply.
            return no_reply();
        } catch (const std::length_error&) {
            return no_reply();
        }
        simulator::link* device = context_.methods.device;
        if (!device) return no_reply();
        for (int attempt = 1; attempt <= send_attempts; ++attempt) {
            simulator::exchange exchanged = device->transfer(frame);
            context_.methods.exchanges.push_back({sender_, static_cast<std::uint8_t>(number_), attempt, frame, exchanged.reply, exchanged.wire_time});
            if (!exchanged.reply) continue;
            const std::variant<simulator::reply, std::string> read = simulator::read_reply_to(*exchanged.reply, to, static_cast<std::uint8_t>(number_));
            const simulator::reply* reply = std::get_if<simulator::reply>(&read);
            if (!reply || reply->comm_error) continue;
            const SHORT code = reply->first_status;
            if (code == busy && attempt < send_attempts) continue;
            if (!carries_data(command, code)) {
                store("response_code", platform::variant::from_i2(code));
                store("device_status", platform::variant::from_i2(reply->device_status));
                return code;
            }
            std::vector<hart_layout::item_value> values;
            try {
                // The reply layout reads the two status bytes as response_code and device_status.
                values = hart_layout::decode(reply_layout, reply->frame.content.data);
            } catch (const hart_layout::wire_error&) {
                return no_reply();
            }
            for (hart_layout::item_value& value : values) {
                if (reply_layout.fields[value.field].info) continue;
                store(value.name, value.value.type() == VT_R4 ? float_value(value.value.get().fltVal) : std::move(value.value));
            }
            return code;
        }
        return no_reply();
    }

private:
    // Command 0 goes to the polling address; every other command to the device's long address.
    simulator::address address() {
        auto number_of = [&](const char* name) -> std::optional<double> {
            const platform::variant* value = context_.current_value(name);
            if (!value || value->type() == VT_EMPTY || value->type() == VT_NULL) return std::nullopt;
            std::optional<double> number = platform::numeric_value(value->get());
            // Only whole numbers a frame can carry (the address fields take their low bits).
            if (number && !(*number >= 0 && *number <= 4294967295.0)) return std::nullopt;
            return number;
        };
        if (number_ == 0) return simulator::address::short_form(static_cast<std::uint8_t>(static_cast<int>(number_of("polling_address").value_or(0)) & 0x0F));
        auto part = [&](const char* name) {
            std::optional<double> number = number_of(name);
            if (!number) throw std::runtime_error(std::string("the device's long address needs ") + name);
            return static_cast<std::uint32_t>(*number);
        };
        return simulator::address::long_form(static_cast<std::uint8_t>(part("manufacturer_id")), static_cast<std::uint8_t>(part("device_type")),
                                             part("device_id"));
    }

    LONG no_reply() {
        run_.abort_requested = true;
        return no_usable_reply;
    }

    void store(const std::string& name, platform::variant value) {
        run_.working.set(name, std::move(value));
        context_.working_values_changed();
    }

    host_context& context_;
    method_run& run_;
    const std::string& sender_;
    SHORT number_;
};

}  // namespace

DDMethodServices::DDMethodServices(std::shared_ptr<host_context> context, std::shared_ptr<method_run> run, std::string method)
    : host_object("DDMethodServices", std::move(context)), run_(std::move(run)), method_(std::move(method)) {}

HRESULT DDMethodServices::AbortRequested(VARIANT_BOOL* result) {
    return call("AbortRequested", [&] {
        require_out(result, "DDMethodServices.AbortRequested");
        *result = run_->abort_requested ? VARIANT_TRUE : VARIANT_FALSE;
        return trace_value(run_->abort_requested);
    });
}

HRESULT DDMethodServices::AbortMethods(IKeyedCollection** result) {
    return call("AbortMethods", [&] {
        require_out(result, "DDMethodServices.AbortMethods");
        com_ptr<IKeyedCollection> methods = platform::create_keyed_collection();
        for (const std::string& name : context()->methods.abort_methods) {
            auto ref = make_object<DDItemRef>(context());
            ref->name.set(name);
            ref->kind.set(host::code_of(host::item_kind::method));
            platform::variant item = platform::variant::from_unknown(ref->unknown());
            platform::check(methods->Add(item.address(), nullptr, nullptr, nullptr), "KeyedCollection.Add");
        }
        *result = methods.detach();
        return object_value("KeyedCollection");
    });
}

HRESULT DDMethodServices::SetCommStatusReaction(BYTE Mask, LONG Reaction) {
    return call("SetCommStatusReaction", [] {}, Mask, Reaction);
}
HRESULT DDMethodServices::SetResponseCodeReaction(LONG Reaction) {
    return call("SetResponseCodeReaction", [] {}, Reaction);
}
HRESULT DDMethodServices::SetDeviceStatusReaction(BYTE Mask, LONG Reaction) {
    return call("SetDeviceStatusReaction", [] {}, Mask, Reaction);
}

HRESULT DDMethodServices::PutFloatValue(BSTR Name, FLOAT Value, VARIANT_BOOL* result) {
    return call("PutFloatValue", [&] {
        require_out(result, "DDMethodServices.PutFloatValue");
        const std::string name = utf8_of(Name);
        variable_named(*context(), name, "DDMethodServices.PutFloatValue");
        run_->working.set(name, float_value(Value));
        context()->working_values_changed();
        *result = VARIANT_TRUE;
        return trace_value(true);
    }, Name, Value);
}

HRESULT DDMethodServices::GetFloatValue(BSTR Name, DOUBLE* result) {
    return call("GetFloatValue", [&] {
        require_out(result, "DDMethodServices.GetFloatValue");
        *result = converted(*context(), utf8_of(Name), VT_R8, "DDMethodServices.GetFloatValue").get().dblVal;
        return trace_arg(*result);
    }, Name);
}

HRESULT DDMethodServices::PutIntegerValue(BSTR Name, SHORT Value, VARIANT_BOOL* result) {
    return call("PutIntegerValue", [&] {
        require_out(result, "DDMethodServices.PutIntegerValue");
        const std::string name = utf8_of(Name);
        // Into a FLOAT variable the integer goes as its number (the bodies rely on it).
        const bool floating = type_code_of(*context(), name, "DDMethodServices.PutIntegerValue") == host::code_of(host::type_code::float_);
        run_->working.set(name, floating ? platform::variant::from_r8(Value) : platform::variant::from_i2(Value));
        context()->working_values_changed();
        *result = VARIANT_TRUE;
        return trace_value(true);
    }, Name, Value);
}

HRESULT DDMethodServices::GetIntegerValue(BSTR Name, SHORT* result) {
    return call("GetIntegerValue", [&] {
        require_out(result, "DDMethodServices.GetIntegerValue");
        *result = converted(*context(), utf8_of(Name), VT_I2, "DDMethodServices.GetIntegerValue").get().iVal;
        return trace_arg(*result);
    }, Name);
}

HRESULT DDMethodServices::SaveValues(LONG* result) {
    return call("SaveValues", [&] {
        require_out(result, "DDMethodServices.SaveValues");
        context()->commit(*run_);
        *result = 0;
        return trace_arg(*result);
    });
}

HRESULT DDMethodServices::SendCommand(SHORT Number, LONG* result) {
    return call("SendCommand", [&] {
        require_out(result, "DDMethodServices.SendCommand");
        *result = command_exchange(*context(), *run_, method_, Number).run();
        ++run_->commands_sent;
        const auto& after = context()->methods.abort_after_command;
        if (after && run_->commands_sent >= *after) run_->abort_requested = true;
        return trace_arg(*result);
    }, Number);
}

HRESULT DDMethodServices::CallBuiltin(LONG* Code, VARIANT* Name, VARIANT* Value, VARIANT* result) {
    return call("CallBuiltin", [&] {
        require_out(result, "DDBuiltinCall.CallBuiltin");
        if (!Code || !Name || !Value) platform::fail(E_POINTER, "DDBuiltinCall.CallBuiltin: null argument");
        if (*Code != builtin_assign_ascii) platform::fail(E_NOTIMPL, "DDBuiltinCall.CallBuiltin: builtin " + std::to_string(*Code) + " is not offered");
        const platform::variant name_value = stored_variant(*Name, "DDBuiltinCall.CallBuiltin");
        if (name_value.type() != VT_BSTR) platform::fail(DISP_E_TYPEMISMATCH, "DDBuiltinCall.CallBuiltin: the name is not a String");
        const std::string name = utf8_of(name_value.get().bstrVal);
        if (type_code_of(*context(), name, "DDBuiltinCall.CallBuiltin") != host::code_of(host::type_code::ascii))
            platform::fail(E_INVALIDARG, "DDBuiltinCall.CallBuiltin: " + in_quotes(name) + " is no ASCII variable");
        platform::variant text;
        const VARIANT& value = Value->vt == (VT_BYREF | VT_VARIANT) ? *Value->pvarVal : *Value;
        if (value.vt == VT_BSTR) {
            text = platform::variant::from_string(platform::bstr_view(value.bstrVal));
        } else if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
            com_ptr<DDByteString> bytes = own<DDByteString>(value.punkVal, "DDBuiltinCall.CallBuiltin");
            text = platform::variant::from_string(olestring(bytes->bytes.begin(), bytes->bytes.end()));
        } else {
            platform::fail(DISP_E_TYPEMISMATCH, "DDBuiltinCall.CallBuiltin: the value is neither a String nor a DDByteString");
        }
        run_->working.set(name, std::move(text));
        context()->working_values_changed();
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return trace_arg(*result);
    }, Code, Name, Value);
}

}  // namespace refhost

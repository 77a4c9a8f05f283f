// The method services over a method run's working values, and SendCommand over the session's
// link to a device.
#include "refhost/method_services.h"

#include "platform/boundary.h"
#include "refhost/command_exchange.h"
#include "refhost/hart_layout.h"
#include "refhost/host_call.h"
#include "refhost/host_context.h"
#include "refhost/kernel.h"
#include "refhost/objects.h"
#include "refhost/quoted.h"

namespace refhost {
namespace {

// Response codes are not negative, so a caller can tell this value from any code a device sends.
constexpr LONG no_usable_reply = -1;
constexpr LONG builtin_assign_ascii = 3001;

// The registered variable of that name, computed for the values the run sees now.
DDVariable& variable_named(call_environment& context, const std::string& name, const char* where) {
    item_object* found = context.registry()->find(name, host::item_kind::variable);
    if (!found) platform::fail(E_INVALIDARG, std::string(where) + ": no variable named " + in_quotes(name) + " is registered");
    context.ensure_computed(*found);
    return *found->as<DDVariable>();
}

std::optional<LONG> type_code_of(call_environment& context, const std::string& name, const char* where) {
    return hart_layout::type_of(variable_named(context, name, where)).code;
}

// The current value of a variable in the run, converted to the variant type asked for (the
// platform's conversion: rounding, DISP_E_OVERFLOW, DISP_E_TYPEMISMATCH); no value is 0.
platform::variant converted(call_environment& context, const std::string& name, VARTYPE type, const char* where) {
    if (!context.registry()->find(name, host::item_kind::variable))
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

}  // namespace

DDMethodServices::DDMethodServices(std::shared_ptr<host_context> context, std::shared_ptr<method_run> run, std::string method)
    : host_object("DDMethodServices", context), host_(*context), run_(std::move(run)), method_(std::move(method)) {}

com_ptr<IDDMethodServices> make_method_services(std::shared_ptr<host_context> context, std::shared_ptr<method_run> run, std::string method) {
    com_ptr<DDMethodServices> services = make_object<DDMethodServices>(std::move(context), std::move(run), std::move(method));
    return com_ptr<IDDMethodServices>(services.get());
}

HRESULT DDMethodServices::AbortRequested(VARIANT_BOOL* result) {
    return call("AbortRequested", [&] {
        require_out(result, "DDMethodServices.AbortRequested");
        const std::function<bool()>& asked = host_.methods.abort_request;
        if (!run_->abort_requested && asked && asked()) run_->abort_requested = true;
        *result = run_->abort_requested ? VARIANT_TRUE : VARIANT_FALSE;
        return trace_value(run_->abort_requested);
    });
}

HRESULT DDMethodServices::AbortMethods(IKeyedCollection** result) {
    return call("AbortMethods", [&] {
        require_out(result, "DDMethodServices.AbortMethods");
        com_ptr<IKeyedCollection> methods = platform::create_keyed_collection();
        for (const std::string& name : host_.methods.abort_methods) {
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
    // The body is empty: the mask and reaction reach call but are not kept in the run, so
    // SendCommand decides about an abort without them.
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
        variable_named(host_, name, "DDMethodServices.PutFloatValue");
        run_->working.set(name, stored_float(Value));
        host_.working_values_changed();
        *result = VARIANT_TRUE;
        return trace_value(true);
    }, Name, Value);
}

HRESULT DDMethodServices::GetFloatValue(BSTR Name, DOUBLE* result) {
    return call("GetFloatValue", [&] {
        require_out(result, "DDMethodServices.GetFloatValue");
        *result = converted(host_, utf8_of(Name), VT_R8, "DDMethodServices.GetFloatValue").get().dblVal;
        return trace_arg(*result);
    }, Name);
}

HRESULT DDMethodServices::PutIntegerValue(BSTR Name, SHORT Value, VARIANT_BOOL* result) {
    return call("PutIntegerValue", [&] {
        require_out(result, "DDMethodServices.PutIntegerValue");
        const std::string name = utf8_of(Name);
        // Into a FLOAT variable the integer goes as its number (the bodies rely on it).
        const bool floating = type_code_of(host_, name, "DDMethodServices.PutIntegerValue") == host::code_of(host::type_code::float_);
        run_->working.set(name, floating ? platform::variant::from_r8(Value) : platform::variant::from_i2(Value));
        host_.working_values_changed();
        *result = VARIANT_TRUE;
        return trace_value(true);
    }, Name, Value);
}

HRESULT DDMethodServices::GetIntegerValue(BSTR Name, SHORT* result) {
    return call("GetIntegerValue", [&] {
        require_out(result, "DDMethodServices.GetIntegerValue");
        *result = converted(host_, utf8_of(Name), VT_I2, "DDMethodServices.GetIntegerValue").get().iVal;
        return trace_arg(*result);
    }, Name);
}

HRESULT DDMethodServices::SaveValues(LONG* result) {
    return call("SaveValues", [&] {
        require_out(result, "DDMethodServices.SaveValues");
        host_.commit(*run_);
        *result = 0;
        return trace_arg(*result);
    });
}

HRESULT DDMethodServices::SendCommand(SHORT Number, LONG* result) {
    return call("SendCommand", [&] {
        require_out(result, "DDMethodServices.SendCommand");
        method_run& run = *run_;
        const command_outcome outcome = exchange_command(host_, Number, method_, [&](const std::string& name, platform::variant value) {
            run.working.set(name, std::move(value));
            host_.working_values_changed();
        });
        // No usable reply: the host requests an abort for the rest of the run.
        if (!outcome.response_code) run.abort_requested = true;
        *result = outcome.response_code ? LONG{*outcome.response_code} : no_usable_reply;
        ++run_->commands_sent;
        const auto& after = host_.methods.abort_after_command;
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
        if (type_code_of(host_, name, "DDBuiltinCall.CallBuiltin") != host::code_of(host::type_code::ascii))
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
        host_.working_values_changed();
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return trace_arg(*result);
    }, Code, Name, Value);
}

}  // namespace refhost

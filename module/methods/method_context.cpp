// The steps of method bodies over the host's method services, and the abort path.
#include "module/methods/method_context.h"

#include "module/vocabulary/host_objects.h"
#include "platform/bstr.h"
#include "platform/keyed_collection.h"

namespace qrv {
namespace {

// A mask of 255 has all eight bits of the byte set, so one call covers every bit of a status byte
// with the same reaction.
constexpr BYTE every_status_bit = 255;
constexpr LONG reaction_none = 0;

// The reference at a 1-based position of the host's abort method collection.
platform::com_ptr<IDDItemRef> abort_method_at(IKeyedCollection* methods, LONG position) {
    // Only the type and the number are set. A VT_I4 holds its value inline and owns nothing, so
    // this plain VARIANT needs no clearing afterwards.
    VARIANT index;
    index.vt = VT_I4;
    index.lVal = position;
    platform::variant item;
    check(methods->Item(&index, item.put()), "AbortMethods.Item");
    // This is a reference into item, not a copy, so item has to stay in scope until the interface
    // query below is done.
    const VARIANT& held = item.get();
    // An object arrives as VT_UNKNOWN (or VT_DISPATCH, which shares the field).
    IUnknown* object = held.vt == VT_UNKNOWN || held.vt == VT_DISPATCH ? held.punkVal : nullptr;
    // Two cases end here: the variant holds some other type, or it has an object type with a null
    // pointer. The query below therefore starts from a real object.
    if (!object) platform::fail(E_POINTER, "AbortMethods.Item answered no object");
    return platform::com_ptr<IUnknown>(object).query<IDDItemRef>();
}

LONG count_of(IKeyedCollection* methods) {
    LONG count = 0;
    check(methods->Count(&count), "AbortMethods.Count");
    return count;
}

}  // namespace

// Only a reference to the call is kept, so the method_call must outlive the context. The services
// are fetched here, before the body takes any step, so every later member can use services_
// without testing it.
method_context::method_context(const method_call& call)
    : call_(call),
      services_(get(call.context.component_model, &IComponentModel::MethodServices, "ComponentModel.MethodServices", call.obj,
                    call.name)) {}

void method_context::reaction_settings() {
    check(services_->SetCommStatusReaction(every_status_bit, reaction_none), "DDMethodServices.SetCommStatusReaction");
    check(services_->SetResponseCodeReaction(reaction_none), "DDMethodServices.SetResponseCodeReaction");
    check(services_->SetDeviceStatusReaction(every_status_bit, reaction_none), "DDMethodServices.SetDeviceStatusReaction");
}

// This and acts_only_online each test for one exact value and are not opposites: with mode 2
// (online_synchronous) both answer false, so a body guarded by either one ends there.
bool method_context::acts_only_offline() { return get_integer(var::__XDL__OnlineMode) == online_mode::offline; }

bool method_context::acts_only_online() { return get_integer(var::__XDL__OnlineMode) == online_mode::online; }

SHORT method_context::get_integer(variable_name name) {
    SHORT value = 0;
    check(services_->GetIntegerValue(name.name.bstr(), &value), "DDMethodServices.GetIntegerValue");
    return value;
}

// The value arrives in double precision, while put_float takes single. A body that reads, computes
// and writes back narrows the number itself.
double method_context::get_float(variable_name name) {
    DOUBLE value = 0;
    check(services_->GetFloatValue(name.name.bstr(), &value), "DDMethodServices.GetFloatValue");
    return value;
}

// The call's HRESULT goes through check. The separate VARIANT_BOOL answer is only stored, so a
// false one does not stop the body.
void method_context::put_integer(variable_name name, SHORT value) {
    VARIANT_BOOL result = VARIANT_FALSE;
    check(services_->PutIntegerValue(name.name.bstr(), value, &result), "DDMethodServices.PutIntegerValue");
    scratch_ = platform::variant::from_bool(result != VARIANT_FALSE);
}

void method_context::put_float(variable_name name, FLOAT value) {
    VARIANT_BOOL result = VARIANT_FALSE;
    check(services_->PutFloatValue(name.name.bstr(), value, &result), "DDMethodServices.PutFloatValue");
    scratch_ = platform::variant::from_bool(result != VARIANT_FALSE);
}

void method_context::save() {
    LONG result = 0;
    check(services_->SaveValues(&result), "DDMethodServices.SaveValues");
    scratch_ = platform::variant::from_i4(result);
}

// The number the host returns for the command does not decide whether the body goes on;
// abort_check alone does. It runs after the result is stored, so an abort path starts only once
// the command call has returned.
bool method_context::send(command_name command) {
    LONG result = 0;
    check(services_->SendCommand(command.number, &result), "DDMethodServices.SendCommand");
    scratch_ = platform::variant::from_i4(result);
    return abort_check();
}

// The local variant holds the text for the whole call. Passing it on as a VARIANT lvalue selects
// the private overload, which makes the host call and the abort check for both public forms.
bool method_context::assign_ascii(variable_name name, olestring_view text) {
    platform::variant value = platform::variant::from_string(text);
    return assign_ascii(name, *value.address());
}

bool method_context::assign_ascii(variable_name name, IDDByteString* bytes) {
    platform::variant value = platform::variant::from_unknown(bytes);
    return assign_ascii(name, *value.address());
}

bool method_context::assign_ascii(variable_name name, VARIANT& value) {
    // The builtin interface is queried on first use and then kept, so a body that assigns no text
    // never asks for it, and one with several assignments asks once.
    if (!builtin_) builtin_ = services_.query<IDDBuiltinCall>();
    // Code, Name and Value go by reference and the host may replace them: a real string, not a
    // constant text, holds the name.
    LONG code = builtin_assign_ascii;
    platform::variant variable = platform::variant::from_string(name.name.view());
    check(builtin_->CallBuiltin(&code, variable.address(), &value, scratch_.put()), "DDBuiltinCall.CallBuiltin");
    return abort_check();
}

bool method_context::abort_check() {
    VARIANT_BOOL requested = VARIANT_FALSE;
    check(services_->AbortRequested(&requested), "DDMethodServices.AbortRequested");
    // The host is asked even inside an abort method, but the answer is then ignored. Example: a
    // send in method A finds a request and runs abort method B with in_abort true; when B sends,
    // the request may still stand, yet B gets true and runs to its end. Without the in_abort test
    // B would start the abort path again, without limit.
    if (requested == VARIANT_FALSE || call_.in_abort) return true;
    abort_path();
    return false;
}

void method_context::abort_path() {
    {
        // The inner block releases this collection before the second pass fetches its own.
        platform::com_ptr<IKeyedCollection> methods = get(services_.get(), &IDDMethodServices::AbortMethods, "DDMethodServices.AbortMethods");
        // The count is read once, before any abort method runs, and fixes the number of rounds;
        // positions then run from 1 up to and including it.
        const LONG count = count_of(methods.get());
        for (LONG position = 1; position <= count; ++position) {
            platform::com_ptr<IDDItemRef> ref = abort_method_at(methods.get(), position);
            platform::com_ptr<IDDItem> item = get(registry_of(call_.context.component_model).get(), &IDDItemRegistry::Item,
                                                  "DDItemRegistry.Item", ref.get());
            platform::com_ptr<IDDMethod> method = get(item.get(), &IDDItem::AsMethod, "DDItem.AsMethod");
            platform::bstr name;
            check(ref->Name(name.put()), "DDItemRef.Name");
            // A fresh InAbort, true: the caller's stays as it is.
            call_.dispatch(method_call{call_.context, name.get(), call_.obj, true, call_.dispatch});
        }
    }
    platform::com_ptr<IKeyedCollection> methods = get(services_.get(), &IDDMethodServices::AbortMethods, "DDMethodServices.AbortMethods");
    const LONG count = count_of(methods.get());
    // This pass starts only after every abort method has returned, and it runs none of them: each
    // reference is resolved and the result released at the end of its round.
    for (LONG position = 1; position <= count; ++position) {
        platform::com_ptr<IDDItemRef> ref = abort_method_at(methods.get(), position);
        platform::com_ptr<IDDMethod> resolved;
        check(call_.context.kernel->ResolveMethod(ref.get(), resolved.put()), "Kernel.ResolveMethod");
    }
}

}  // namespace qrv

// Methods and byte strings: every COM method stores or hands out the object's state through the
// one host-call path (host_call.h).
#include "refhost/methods.h"

#include "refhost/host_call.h"

namespace refhost {

DDMethodClassFlags::DDMethodClassFlags(std::shared_ptr<call_environment> context)
    : host_class("DDMethodClassFlags", std::move(context)) {}
HRESULT DDMethodClassFlags::Set(LONG* Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        if (!Index) platform::fail(E_POINTER, "DDMethodClassFlags.Set: null argument");
        set_flag(flags, *Index, boolean_value(Value, "DDMethodClassFlags.Set"), "DDMethodClassFlags.Set");
        touched = true;
    }, Index, boolean_arg{Value});
}

DDMethod::DDMethod(std::shared_ptr<call_environment> context)
    : item_class(std::move(context)) {
    reset_attributes();
}
void DDMethod::reset_attributes() {
    static_cast<method_attributes&>(*this) = method_attributes();
    class_flags = make_object<DDMethodClassFlags>(context());
}
HRESULT DDMethod::ClassFlags(IDDMethodClassFlags** result) {
    return call("ClassFlags", [&] { return put_out(result, class_flags, "DDMethod.ClassFlags"); });
}
REFHOST_TEXT_SETTER(DDMethod, SetLabel, label)
HRESULT DDMethod::Validity(VARIANT_BOOL* result) {
    return call("Validity", [&] {
        require_out(result, "DDMethod.Validity");
        *result = validity.get() ? VARIANT_TRUE : VARIANT_FALSE;
        return trace_value(validity.get());
    });
}
REFHOST_ITEM_BINDING(DDMethod)

DDByteString::DDByteString(std::shared_ptr<call_environment> context) : host_class("DDByteString", std::move(context)) {}
HRESULT DDByteString::SetLength(LONG Count) {
    return call("SetLength", [&] {
        if (Count < 0 || Count > max_length)
            platform::fail(E_INVALIDARG, "DDByteString.SetLength: length " + std::to_string(Count) + " is outside 0.." + std::to_string(max_length));
        bytes.resize(static_cast<std::size_t>(Count), 0);
    }, Count);
}
HRESULT DDByteString::SetByte(LONG Index, BYTE Value) {
    return call("SetByte", [&] {
        if (Index < 0 || Index >= static_cast<LONG>(bytes.size()))
            platform::fail(DISP_E_BADINDEX, "DDByteString.SetByte: index " + std::to_string(Index) + " is outside a string of " + std::to_string(bytes.size()) + " bytes");
        bytes[static_cast<std::size_t>(Index)] = Value;
    }, Index, Value);
}
HRESULT DDByteString::Length(LONG* result) {
    return call("Length", [&] {
        require_out(result, "DDByteString.Length");
        *result = static_cast<LONG>(bytes.size());
        return trace_arg(*result);
    });
}
HRESULT DDByteString::Byte(LONG Index, BYTE* result) {
    return call("Byte", [&] {
        require_out(result, "DDByteString.Byte");
        if (Index < 0 || Index >= static_cast<LONG>(bytes.size()))
            platform::fail(DISP_E_BADINDEX, "DDByteString.Byte: index " + std::to_string(Index) + " is outside a string of " + std::to_string(bytes.size()) + " bytes");
        *result = bytes[static_cast<std::size_t>(Index)];
        return trace_arg(*result);
    }, Index);
}

}  // namespace refhost

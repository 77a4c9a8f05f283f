// JSON forms of trace values and entries.
#include "refhost/trace_json.h"

#include "platform/hresult_error.h"
#include "refhost/data_set.h"
#include "refhost/object_base.h"

namespace refhost {

namespace {
// Returns null for a type without a name of its own here. The caller then builds the key from the
// number, so VT_CY, which is 6, is written as "VT_6".
const char* type_name(VARTYPE type) {
    switch (type) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I2: return "I2";
    case VT_I4: return "I4";
    case VT_R4: return "R4";
    case VT_R8: return "R8";
    case VT_BSTR: return "BSTR";
    case VT_BOOL: return "BOOL";
    case VT_UI1: return "UI1";
    default: return nullptr;
    }
}

// Joins several lambdas into one visitor, so that std::visit picks the handler by the type of the
// alternative held. A handler for the exact type wins over a generic `const auto&` one, which
// makes the latter a fallback.
template <class... Handlers>
struct overloaded : Handlers... {
    using Handlers::operator()...;
};
// Spelled out for compilers without class template argument deduction for aggregates (clang < 17).
template <class... Handlers>
overloaded(Handlers...) -> overloaded<Handlers...>;

// A number, or the string that stands for a non-finite one.
nlohmann::json number_json(double value) {
    // JSON has no NaN or infinity and the library would print them as null, so such a value goes
    // out as text and stays distinguishable from "nothing".
    if (const char* text = non_finite_text(value)) return text;
    return value;
}

// VARIANT_TRUE is -1, so a raw 1 is neither of the two valid values and comes out as the number 1,
// not as true.
nlohmann::json boolean_json(trace_boolean value) {
    if (value.raw == VARIANT_TRUE) return true;
    if (value.raw == VARIANT_FALSE) return false;
    return value.raw;
}
}  // namespace

void to_json(nlohmann::json& out, const trace_variant& value) {
    // An object inside a variant loses the type wrapper: its content moves into a plain trace
    // value, which the other overload writes. Content that is none of the three object forms
    // leaves `object` at its default.
    if (value.type == VT_UNKNOWN || value.type == VT_DISPATCH) {
        trace_value object;
        std::visit(overloaded{[&](const trace_ref& r) { object = r; }, [&](const trace_bytes& b) { object = b; },
                              [&](const trace_object& o) { object = o; }, [](const auto&) {}},
                   value.content);
        to_json(out, object);
        return;
    }
    nlohmann::json content;
    // The last handler accepts the remaining kinds of content and leaves `content` null, as it was
    // constructed. A VT_I4 holding 5 ends as {"I4": 5}.
    std::visit(overloaded{[&](std::monostate) { content = nullptr; }, [&](std::int64_t v) { content = v; },
                          [&](double v) { content = number_json(v); }, [&](trace_boolean v) { content = boolean_json(v); }, [&](const std::string& v) { content = v; },
                          [](const auto&) {}},
               value.content);
    const char* name = type_name(value.type);
    out = nlohmann::json::object();
    out[name ? std::string(name) : "VT_" + std::to_string(value.type)] = content;
}

void to_json(nlohmann::json& out, const trace_value& value) {
    // There is no fallback handler here, so an alternative that none of these accept stops the
    // build instead of being dropped from the output.
    std::visit(overloaded{[&](std::monostate) { out = nullptr; }, [&](trace_boolean v) { out = boolean_json(v); }, [&](const trace_integer& v) { out = v.value; },
                          [&](const trace_real& v) { out = number_json(v.value); }, [&](const std::string& v) { out = v; },
                          [&](const trace_variant& v) { to_json(out, v); },
                          [&](const trace_ref& v) { out = {{"ref", {{"name", v.name}, {"kind", v.kind}}}}; },
                          [&](const trace_bytes& v) { out = {{"ByteString", v.bytes}}; },
                          [&](const trace_object& v) { out = {{"object", v.class_name}}; }},
               value.content);
}

void to_json(nlohmann::json& out, const trace_entry& entry) {
    out = nlohmann::json::object();
    out["class"] = entry.class_name;
    out["op"] = entry.op;
    nlohmann::json args = nlohmann::json::array();
    // push_back converts each argument through the trace_value overload above; `args` starts as an
    // array so that a call without arguments gives [] and not null.
    for (const trace_value& arg : entry.args) args.push_back(arg);
    out["args"] = std::move(args);
    out["result"] = entry.result;
    // Success codes other than S_OK, such as S_FALSE, add no "hr" either: the key's presence alone
    // marks a failed call.
    if (FAILED(entry.hr)) out["hr"] = platform::format_hresult(entry.hr);
    out["receiver"] = entry.receiver;
    out["depth"] = entry.depth;
}

nlohmann::json variant_json(const VARIANT& value) {
    nlohmann::json out;
    to_json(out, describe_variant(value));
    return out;
}

}  // namespace refhost

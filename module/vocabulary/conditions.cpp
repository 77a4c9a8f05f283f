// Value reads and condition evaluation.
#include "module/vocabulary/conditions.h"

#include <limits>

#include "module/vocabulary/references.h"
#include "platform/utf.h"

namespace qrv {

namespace {

// Turns a variable's current value into a number once, when it is read, and builds conditions by
// comparing that number with constants. read() resolves the variable by name, fetches its value
// and makes a current_value, and the comparison operators then work on the stored number without
// another host call. The write protection rule at the end combines four such reads, two per term,
// and makes all of them even when the first term already holds.
bool is_text(const VARIANT& value) noexcept {
    return value.vt == VT_BSTR || (value.vt == (VT_BSTR | VT_BYREF) && value.pbstrVal);
}

// A non-text value without a number becomes NaN and the comparison goes on; text without a number
// throws, so no condition is formed from it.
double number_of(const VARIANT& value, text variable) {
    if (!is_text(value)) return platform::numeric_value(value).value_or(std::numeric_limits<double>::quiet_NaN());
    platform::variant number;
    // The OS's declaration takes the source as non-const; it only reads it.
    const HRESULT converted = VariantChangeType(number.put(), const_cast<VARIANT*>(&value), 0, VT_R8);
    if (FAILED(converted))
        platform::fail(converted, "the value of " + platform::to_utf8(variable.view()) + " is text that reads as no number to compare");
    return number.get().dblVal;
}

}  // namespace

// value_ must stay declared before number_: members are initialized in declaration order, and
// number_ is computed from value_ after the parameter has been moved from.
current_value::current_value(platform::variant value, text variable)
    : value_(std::move(value)), number_(number_of(value_.get(), variable)) {}

current_value read(const call_context& context, variable_name name) {
    auto variable = resolve_variable(context, name);
    platform::variant value;
    check(variable->Value(value.put()));
    return current_value(std::move(value), name.name);
}

// With NaN, != holds and the other four comparisons are false, so <= 3 and > 3 can both fail for
// one value.
condition operator==(const current_value& value, double constant) noexcept { return condition(value.number() == constant); }
condition operator!=(const current_value& value, double constant) noexcept { return condition(!(value.number() == constant)); }
condition operator<(const current_value& value, double constant) noexcept { return condition(value.number() < constant); }
condition operator<=(const current_value& value, double constant) noexcept { return condition(value.number() <= constant); }
condition operator>(const current_value& value, double constant) noexcept { return condition(value.number() > constant); }

// An empty list gives true here and false in any().
condition all(std::initializer_list<condition> conditions) noexcept {
    bool holds = true;
    for (condition c : conditions) holds = holds && static_cast<bool>(c);
    return condition(holds);
}

condition any(std::initializer_list<condition> conditions) noexcept {
    bool holds = false;
    for (condition c : conditions) holds = holds || static_cast<bool>(c);
    return condition(holds);
}

condition protected_online(const call_context& context) {
    return all({read(context, var::__XDL__OnlineMode) == 1, read(context, var::write_protect) == 1});
}

condition protected_offline(const call_context& context) {
    return all({read(context, var::__XDL__OnlineMode) == 0, read(context, var::__XDLsingleStorage_write_protect_offline) == 1});
}

condition write_protected(const call_context& context) {
    return any({protected_online(context), protected_offline(context)});
}

}  // namespace qrv

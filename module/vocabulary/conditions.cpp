// Value reads and condition evaluation.
#include "module/vocabulary/conditions.h"

#include <limits>

#include "module/vocabulary/references.h"

namespace qrv {

double current_value::number() const noexcept {
    return platform::numeric_value(value_.get()).value_or(std::numeric_limits<double>::quiet_NaN());
}

current_value read(const call_context& context, variable_name name) {
    auto variable = resolve_variable(context, name);
    platform::variant value;
    check(variable->Value(value.put()));
    return current_value(std::move(value));
}

condition operator==(const current_value& value, double constant) noexcept { return condition(value.number() == constant); }
condition operator!=(const current_value& value, double constant) noexcept { return condition(!(value.number() == constant)); }
condition operator<(const current_value& value, double constant) noexcept { return condition(value.number() < constant); }
condition operator<=(const current_value& value, double constant) noexcept { return condition(value.number() <= constant); }
condition operator>(const current_value& value, double constant) noexcept { return condition(value.number() > constant); }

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

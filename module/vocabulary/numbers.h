// Numbers passed to the host as variants of an exact kind (limits, constants) and the
// temperature unit conversion that limits in degC go through.
#pragma once

#include "module/vocabulary/call_context.h"
#include "platform/variant.h"

namespace qrv {

// A number as the variant kind it is passed as: a 16-bit or 32-bit integer or a double.
class number {
public:
    enum class kind { i2, i4, r8 };

    constexpr number(kind k, double value) noexcept : kind_(k), value_(value) {}
    constexpr kind type() const noexcept { return kind_; }
    constexpr double value() const noexcept { return value_; }
    platform::variant to_variant() const noexcept;

private:
    kind kind_;
    double value_;
};

constexpr number i2(SHORT value) noexcept { return {number::kind::i2, static_cast<double>(value)}; }
constexpr number i4(LONG value) noexcept { return {number::kind::i4, static_cast<double>(value)}; }
constexpr number r8(double value) noexcept { return {number::kind::r8, value}; }

// A limit of a variable: a constant, or a number computed from current values when the limit is
// set (so that its reads come exactly where the limit is set).
class limit {
public:
    using compute_function = number (*)(const call_context& context);

    constexpr limit(number constant) noexcept : constant_(constant) {}
    constexpr limit(compute_function compute) noexcept : constant_(i2(0)), compute_(compute) {}
    number value(const call_context& context) const { return compute_ ? compute_(context) : constant_; }

private:
    number constant_;
    compute_function compute_ = nullptr;
};

// A temperature in degC in the unit that measured_unit currently selects: degF value × 1.8 + 32,
// K value + 273.15 (doubles); for degC and every other code the value itself, of its own kind.
// Reads measured_unit once.
number in_measured_unit(const call_context& context, number degrees_celsius);

}  // namespace qrv

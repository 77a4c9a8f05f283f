// Reading other variables' current values and testing them. Every read is a fresh reference,
// ResolveVariable and Value; nothing is cached. Conditions are values of their own type so that
// C++'s short-circuit && and || cannot be used on them: all() and any() take braced lists,
// whose elements C++ evaluates left to right, so every operand is read on every evaluation.
#pragma once

#include <initializer_list>
#include <utility>

#include "module/schema/item_names.h"
#include "module/vocabulary/call_context.h"
#include "platform/variant.h"

namespace qrv {

// A variable's current value, as the host reported it.
class current_value {
public:
    // Text is read as the number it holds, as OLE converts text for a comparison; text that holds
    // no number fails with the conversion's HRESULT (DISP_E_TYPEMISMATCH) naming the variable.
    current_value(platform::variant value, text variable);
    const VARIANT& get() const noexcept { return value_.get(); }
    // The value as a number for comparisons: empty is 0; a value without a numeric meaning (null,
    // an object, an array, NaN) compares unequal to every number.
    double number() const noexcept { return number_; }

private:
    platform::variant value_;
    double number_;
};

// Reads the current value of the named variable.
current_value read(const call_context& context, variable_name name);

// The result of a condition.
class condition {
public:
    constexpr explicit condition(bool holds) noexcept : holds_(holds) {}
    constexpr explicit operator bool() const noexcept { return holds_; }

private:
    bool holds_;
};

// && and || would skip reads: use all() and any().
condition operator&&(condition, condition) = delete;
condition operator||(condition, condition) = delete;
template <class T>
condition operator&&(condition, T&&) = delete;
template <class T>
condition operator&&(T&&, condition) = delete;
template <class T>
condition operator||(condition, T&&) = delete;
template <class T>
condition operator||(T&&, condition) = delete;

condition operator==(const current_value& value, double constant) noexcept;
condition operator!=(const current_value& value, double constant) noexcept;
condition operator<(const current_value& value, double constant) noexcept;
condition operator<=(const current_value& value, double constant) noexcept;
condition operator>(const current_value& value, double constant) noexcept;

// Both take conditions already evaluated, in the order written.
condition all(std::initializer_list<condition> conditions) noexcept;
condition any(std::initializer_list<condition> conditions) noexcept;

// One branch of a selection: the result chosen when the value equals the constant.
template <class Result>
struct when {
    double equals;
    Result result;
};

// The result of the first branch whose constant equals the value, else `otherwise`.
template <class Result>
Result select(const current_value& value, std::initializer_list<when<Result>> branches, Result otherwise) {
    for (const when<Result>& branch : branches)
        if (value == branch.equals) return branch.result;
    return otherwise;
}

// The write protection rule's two terms and the rule itself: online with the device protected,
// or offline with the data set protected. Each term reads its two values afresh.
condition protected_online(const call_context& context);
condition protected_offline(const call_context& context);
condition write_protected(const call_context& context);

}  // namespace qrv

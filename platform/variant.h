// Owner of one VARIANT: init, copy and clear only through the OS variant functions.
#pragma once

#include <optional>

#include "com.h"
#include "com_ptr.h"
#include "hresult_error.h"

namespace platform {

class variant {
public:
    variant() noexcept { VariantInit(&value_); }
    variant(const variant& other) : variant() { check(VariantCopy(&value_, const_cast<VARIANT*>(&other.value_)), "VariantCopy"); }
    variant(variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    explicit variant(const VARIANT& other) : variant() { check(VariantCopy(&value_, const_cast<VARIANT*>(&other)), "VariantCopy"); }
    ~variant() { VariantClear(&value_); }
    variant& operator=(variant other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }

    static variant from_i2(SHORT v) noexcept { variant r; r.value_.vt = VT_I2; r.value_.iVal = v; return r; }
    static variant from_i4(LONG v) noexcept { variant r; r.value_.vt = VT_I4; r.value_.lVal = v; return r; }
    static variant from_ui1(BYTE v) noexcept { variant r; r.value_.vt = VT_UI1; r.value_.bVal = v; return r; }
    static variant from_r4(FLOAT v) noexcept { variant r; r.value_.vt = VT_R4; r.value_.fltVal = v; return r; }
    static variant from_r8(DOUBLE v) noexcept { variant r; r.value_.vt = VT_R8; r.value_.dblVal = v; return r; }
    static variant from_bool(bool v) noexcept { variant r; r.value_.vt = VT_BOOL; r.value_.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; return r; }
    static variant null() noexcept { variant r; r.value_.vt = VT_NULL; return r; }
    static variant from_string(olestring_view text);
    // Holds a new reference to the object.
    static variant from_unknown(IUnknown* object) noexcept;
    // Takes over a VARIANT the caller owns.
    static variant attach(VARIANT& owned) noexcept {
        variant r;
        r.value_ = owned;
        VariantInit(&owned);
        return r;
    }

    VARTYPE type() const noexcept { return value_.vt; }
    const VARIANT& get() const noexcept { return value_; }
    VARIANT* put() noexcept {
        VariantClear(&value_);
        return &value_;
    }
    // For by-reference Variant arguments.
    VARIANT* address() noexcept { return &value_; }
    void copy_to(VARIANT* out) const { check(VariantCopy(out, const_cast<VARIANT*>(&value_)), "VariantCopy"); }
    VARIANT detach() noexcept {
        VARIANT r = value_;
        VariantInit(&value_);
        return r;
    }

private:
    VARIANT value_;
};

// Numeric value of a variant as a double, following the value rules of conditions: empty is 0,
// Boolean true is -1, numbers of every numeric type (currency and decimals included) by their
// value; text, dates, null and objects have no numeric value.
std::optional<double> numeric_value(const VARIANT& value) noexcept;

}  // namespace platform

// Variant constructors that allocate, and the numeric reading of a variant.
#include "variant.h"

#include "bstr.h"

namespace platform {

variant variant::from_string(olestring_view text) {
    variant r;
    r.value_.bstrVal = bstr(text).detach();
    r.value_.vt = VT_BSTR;
    return r;
}

variant variant::from_unknown(IUnknown* object) noexcept {
    variant r;
    r.value_.vt = VT_UNKNOWN;
    r.value_.punkVal = object;
    if (object) object->AddRef();
    return r;
}

std::optional<double> numeric_value(const VARIANT& value) noexcept {
    VARIANT plain;
    VariantInit(&plain);
    if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(&value)))) return std::nullopt;
    std::optional<double> result;
    switch (plain.vt) {
    case VT_EMPTY: result = 0.0; break;
    case VT_I2: result = plain.iVal; break;
    case VT_I4: result = plain.lVal; break;
    case VT_UI1: result = plain.bVal; break;
    case VT_R4: result = plain.fltVal; break;
    case VT_R8: result = plain.dblVal; break;
    case VT_BOOL: result = plain.boolVal; break;
    // Every other numeric type by its value, as the OS converts it (currency and decimals
    // included); text, dates, null and objects are no number here.
    case VT_I1: case VT_UI2: case VT_UI4: case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_CY: case VT_DECIMAL: {
        VARIANT number;
        VariantInit(&number);
        if (SUCCEEDED(VariantChangeType(&number, &plain, 0, VT_R8))) result = number.dblVal;
        break;
    }
    default: break;
    }
    VariantClear(&plain);
    return result;
}

}  // namespace platform

// BSTR and VARIANT functions with the semantics of OLE automation.
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "../bstr.h"
#include "../com.h"

namespace {

// A BSTR is preceded by its byte length (4 bytes) and ends in a null character that the length
// does not count.
struct bstr_header {
    // SysFreeString, SysStringLen and SysStringByteLen find this field by stepping back from the
    // text pointer, so its size and place must match what allocate_bytes lays out.
    std::uint32_t byte_length;
};

// Counts blocks allocated and not yet freed, for live_strings(). It orders no other memory, so
// relaxed operations are enough.
std::atomic<long> strings_alive{0};

// Lays out header, text and terminator in one block and returns a pointer to the text, not to the
// block. A null source gives zero-filled text for the caller to fill in.
BSTR allocate_bytes(const void* source, UINT byte_length) {
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(bstr_header) + byte_length + sizeof(OLECHAR) + 1));
    if (!block) return nullptr;
    strings_alive.fetch_add(1, std::memory_order_relaxed);
    reinterpret_cast<bstr_header*>(block)->byte_length = byte_length;
    unsigned char* text = block + sizeof(bstr_header);
    if (source) std::memcpy(text, source, byte_length);
    else std::memset(text, 0, byte_length);
    // Two zero bytes after the text (three for odd byte lengths keeps the terminator aligned).
    text[byte_length] = 0;
    text[byte_length + 1] = 0;
    text[byte_length + 2] = 0;
    return reinterpret_cast<BSTR>(text);
}

// Valid only for pointers made by allocate_bytes: any other pointer has no header in front of it.
// Callers test for null first.
bstr_header* header_of(BSTR text) { return reinterpret_cast<bstr_header*>(reinterpret_cast<unsigned char*>(text) - sizeof(bstr_header)); }

// The number a text holds, in the invariant form OLE reads with the neutral locale: blanks
// around it, an optional sign, digits with an optional point and exponent.
HRESULT number_from_text(BSTR text, double& out) {
    std::string narrow;
    for (UINT i = 0, length = SysStringLen(text); i < length; ++i) {
        // Refusing anything beyond ASCII makes the narrowing cast below lossless; otherwise U+0131
        // would be cut to 0x31 and read as the digit 1.
        if (text[i] > 0x7F) return DISP_E_TYPEMISMATCH;
        narrow += static_cast<char>(text[i]);
    }
    std::string_view number(narrow);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    // from_chars does not accept a leading plus, so the sign is taken off here and applied at the
    // end.
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars would accept a minus of its own, so without this check "+-5" would be read as -5.
    // Empty and all-blank texts end here too.
    if (number.empty() || number.front() == '+' || number.front() == '-') return DISP_E_TYPEMISMATCH;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), out, std::chars_format::general);
    if (error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    // The whole text must be used up, so "12abc" and "1 2" fail. from_chars also reads "inf" and
    // "nan", which the finite check turns away.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(out)) return DISP_E_TYPEMISMATCH;
    if (negative) out = -out;
    return S_OK;
}

// The value of a DECIMAL: its 96-bit magnitude over 10^scale, with its sign. A scale beyond 28
// makes no DECIMAL.
HRESULT number_from_decimal(const DECIMAL& d, double& out) {
    if (d.scale > 28) return E_INVALIDARG;
    // The high 32 bits weigh 2^64 each. With Hi32 = 0, Lo64 = 12345 and scale 2 the result is
    // 12345 / 100 = 123.45.
    double magnitude = std::ldexp(static_cast<double>(d.Hi32), 64) + static_cast<double>(d.Lo64);
    out = magnitude / std::pow(10.0, d.scale);
    if (d.sign & DECIMAL_NEG) out = -out;
    return S_OK;
}

// Brings a by-value variant to a double, the common form VariantChangeType converts from. VT_NULL,
// VT_ERROR and object types have no numeric value and give a type mismatch.
HRESULT numeric_of(const VARIANT& v, double& out) {
    switch (v.vt) {
    case VT_BSTR: return number_from_text(v.bstrVal, out);
    case VT_EMPTY: out = 0; return S_OK;
    case VT_I2: out = v.iVal; return S_OK;
    case VT_I4: out = v.lVal; return S_OK;
    case VT_UI1: out = v.bVal; return S_OK;
    case VT_I1: out = v.cVal; return S_OK;
    case VT_UI2: out = v.uiVal; return S_OK;
    case VT_UI4: out = v.ulVal; return S_OK;
    case VT_INT: out = v.intVal; return S_OK;
    case VT_UINT: out = v.uintVal; return S_OK;
    case VT_I8: out = static_cast<double>(v.llVal); return S_OK;
    case VT_UI8: out = static_cast<double>(v.ullVal); return S_OK;
    // Currency is an integer count of ten-thousandths: 25000 stands for 2.5.
    case VT_CY: out = static_cast<double>(v.cyVal.int64) / 10000.0; return S_OK;
    case VT_DECIMAL: return number_from_decimal(v.decVal, out);
    case VT_R4: out = v.fltVal; return S_OK;
    case VT_R8: case VT_DATE: out = v.dblVal; return S_OK;
    // VARIANT_TRUE is -1, so a true value becomes -1, not 1, when converted to VT_I4.
    case VT_BOOL: out = v.boolVal; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Types whose value is held in the VARIANT itself: nothing to free or share.
bool is_plain(VARTYPE type) {
    // The whole vt is compared, so a type with an array or by-reference flag is never plain.
    // VariantClear and VariantCopy use this to refuse types they cannot manage.
    switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_ERROR:
    case VT_BOOL: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Conversions to integers round half to even, as OLE automation does. The upper bound is
// exclusive and exact: 2^digits, which a double holds even where T's maximum it does not.
template <class T>
HRESULT to_integer(double value, T& out) {
    // nearbyint follows the current rounding mode, which by default sends ties to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    double rounded = std::nearbyint(value);
    // For a 16-bit signed T the limit is 2^15 = 32768: 32767.4 rounds to 32767 and fits, 32767.5
    // rounds to 32768 and overflows. The condition is written as a negation so that NaN, which
    // fails every comparison, is refused as well.
    if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
          rounded < std::ldexp(1.0, std::numeric_limits<T>::digits)))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(rounded);
    return S_OK;
}

}  // namespace

extern "C" {

// A null text gives a null BSTR, while an empty one gives an allocated BSTR of length 0.
BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    UINT length = 0;
    while (text[length]) ++length;
    return SysAllocStringLen(text, length);
}

// Takes exactly `length` characters, embedded nulls included, so the source needs no terminator.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Checked before the multiplication below, which would otherwise wrap in 32 bits: 0x80000001
    // characters would become a block of 2 bytes.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 16) / sizeof(OLECHAR)) return nullptr;
    return allocate_bytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

// The length is in bytes and may be odd; the bytes are copied unchanged, with no widening to
// characters.
BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    if (length > std::numeric_limits<std::uint32_t>::max() - 16) return nullptr;
    return allocate_bytes(bytes, length);
}

void SysFreeString(BSTR text) {
    if (!text) return;
    strings_alive.fetch_sub(1, std::memory_order_relaxed);
    std::free(header_of(text));
}

// A null BSTR counts as empty. An odd byte length is rounded down: 5 bytes are 2 characters.
UINT SysStringLen(BSTR text) { return text ? header_of(text)->byte_length / sizeof(OLECHAR) : 0; }

UINT SysStringByteLen(BSTR text) { return text ? header_of(text)->byte_length : 0; }

// Overwrites without releasing, so it is for fresh storage or for values whose content was already
// freed or handed on.
void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
    value->llVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value) return E_INVALIDARG;
    // A by-reference variant does not own what it points to, so it is only reset; freeing the
    // target would take it from its owner.
    if (value->vt & VT_BYREF) {
        VariantInit(value);
        return S_OK;
    }
    switch (value->vt) {
    case VT_BSTR: SysFreeString(value->bstrVal); break;
    case VT_UNKNOWN: case VT_DISPATCH: if (value->punkVal) value->punkVal->Release(); break;
    default:
        // Returns before the reset below, so a variant of an unknown type keeps its content.
        if (!is_plain(value->vt)) return DISP_E_BADVARTYPE;
        break;
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (!destination || !source) return E_INVALIDARG;
    if (destination == source) return S_OK;
    // The duplicate is completed before the destination is touched: a failed allocation leaves the
    // destination as it was, and a source kept alive only by the destination's content is still
    // valid while it is read.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        switch (source->vt) {
        case VT_BSTR:
            if (source->bstrVal) {
                // Copying by byte length keeps embedded nulls and odd lengths, which
                // SysAllocString would cut off.
                copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal), SysStringByteLen(source->bstrVal));
                if (!copy.bstrVal) return E_OUTOFMEMORY;
            }
            break;
        case VT_UNKNOWN: case VT_DISPATCH: if (copy.punkVal) copy.punkVal->AddRef(); break;
        default:
            if (!is_plain(source->vt)) return DISP_E_BADVARTYPE;
            break;
        }
    }
    HRESULT cleared = VariantClear(destination);
    // The destination held a type VariantClear refuses. The string or reference just made for the
    // copy has no owner now, so it is released here.
    if (FAILED(cleared)) {
        VARIANT undo = copy;
        undo.vt &= static_cast<VARTYPE>(~VT_BYREF);
        if (!(copy.vt & VT_BYREF)) VariantClear(&undo);
        return cleared;
    }
    *destination = copy;
    return S_OK;
}

// Like VariantCopy, but follows a by-reference source, so the destination ends up with a value of
// its own.
HRESULT VariantCopyInd(VARIANT* destination, VARIANT* source) {
    if (!destination || !source) return E_INVALIDARG;
    if (!(source->vt & VT_BYREF)) return VariantCopy(destination, source);
    VARIANT value;
    VariantInit(&value);
    VARTYPE base = source->vt & VT_TYPEMASK;
    value.vt = base;
    switch (base) {
    case VT_I2: value.iVal = *source->piVal; break;
    case VT_I4: case VT_ERROR: value.lVal = *source->plVal; break;
    case VT_UI1: value.bVal = *source->pbVal; break;
    case VT_I1: value.cVal = *source->pcVal; break;
    case VT_UI2: value.uiVal = *source->puiVal; break;
    case VT_UI4: value.ulVal = *source->pulVal; break;
    case VT_INT: value.intVal = *source->pintVal; break;
    case VT_UINT: value.uintVal = *source->puintVal; break;
    case VT_I8: value.llVal = *source->pllVal; break;
    case VT_UI8: value.ullVal = *source->pullVal; break;
    case VT_CY: value.cyVal = *source->pcyVal; break;
    // In the OLE layout a DECIMAL covers the whole VARIANT, vt included, so the assignment
    // overwrites the type and it has to be set again.
    case VT_DECIMAL: value.decVal = *source->pdecVal; value.vt = VT_DECIMAL; break;
    case VT_R4: value.fltVal = *source->pfltVal; break;
    case VT_R8: case VT_DATE: value.dblVal = *source->pdblVal; break;
    case VT_BOOL: value.boolVal = *source->pboolVal; break;
    case VT_BSTR: value.bstrVal = *source->pbstrVal; break;
    case VT_UNKNOWN: case VT_DISPATCH: value.punkVal = *source->ppunkVal; break;
    // The referenced variant may itself be by reference, so it is resolved by the same function.
    case VT_VARIANT: return VariantCopyInd(destination, source->pvarVal);
    default: return DISP_E_BADVARTYPE;
    }
    // value borrows from the referenced storage: VariantCopy makes the owned copy.
    return VariantCopy(destination, &value);
}

// Converts by way of a double: numeric_of reads the source, then the switch range-checks and
// stores the target type. The destination is changed only after the conversion has succeeded.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT, VARTYPE type) {
    if (!destination || !source) return E_INVALIDARG;
    VARIANT plain;
    VariantInit(&plain);
    // Working on an owned, dereferenced copy lets source and destination be the same variant.
    HRESULT hr = VariantCopyInd(&plain, const_cast<VARIANT*>(source));
    if (FAILED(hr)) return hr;
    // Same-type requests skip the numeric path, which is why a string or an object can be
    // "converted" to its own type although neither is a target in the switch below.
    if (plain.vt == type) {
        hr = VariantCopy(destination, &plain);
        VariantClear(&plain);
        return hr;
    }
    VARIANT result;
    VariantInit(&result);
    result.vt = type;
    double number = 0;
    hr = numeric_of(plain, number);
    if (SUCCEEDED(hr)) {
        switch (type) {
        case VT_I2: hr = to_integer(number, result.iVal); break;
        case VT_I4: hr = to_integer(number, result.lVal); break;
        case VT_UI1: hr = to_integer(number, result.bVal); break;
        case VT_I1: hr = to_integer(number, result.cVal); break;
        case VT_UI2: hr = to_integer(number, result.uiVal); break;
        case VT_UI4: hr = to_integer(number, result.ulVal); break;
        case VT_INT: hr = to_integer(number, result.intVal); break;
        case VT_UINT: hr = to_integer(number, result.uintVal); break;
        case VT_I8: hr = to_integer(number, result.llVal); break;
        case VT_UI8: hr = to_integer(number, result.ullVal); break;
        // Scaling comes before rounding, so four decimals survive: 2.5 is stored as 25000. The
        // range check applies to the scaled value.
        case VT_CY: hr = to_integer(number * 10000.0, result.cyVal.int64); break;
        case VT_R4:
            // Only finite values too large for a float are refused; infinities and NaN have float
            // forms and pass through.
            if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) hr = DISP_E_OVERFLOW;
            else result.fltVal = static_cast<float>(number);
            break;
        case VT_R8: result.dblVal = number; break;
        // Any nonzero number is true, fractions included: 0.5 is not rounded to 0 first.
        case VT_BOOL: result.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_EMPTY: break;
        // Conversion to VT_DECIMAL is not offered: no caller here needs it.
        default: hr = DISP_E_TYPEMISMATCH; break;
        }
    }
    VariantClear(&plain);
    if (FAILED(hr)) return hr;
    VariantClear(destination);
    *destination = result;
    return S_OK;
}

}  // extern "C"

namespace platform {

// A snapshot: other threads may allocate or free strings while it is read, so compare two readings
// only when no such work is running.
std::optional<long> live_strings() noexcept { return strings_alive.load(std::memory_order_relaxed); }

}  // namespace platform

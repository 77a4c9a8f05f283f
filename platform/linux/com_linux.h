// Our own implementation of the COM and OLE automation contracts on Linux: the same names, values
// and semantics as the Windows SDK for the part of COM this project uses.
#pragma once

#include <cstdint>
#include <cstring>

// Supplies the base types, status codes, interfaces, VARIANT and runtime functions that shared
// code gets from the Windows headers elsewhere. Calls report through HRESULT, objects live by the
// reference count of IUnknown, and values cross interfaces as BSTR and VARIANT. Integer widths,
// field order, method order and numeric values form a binary contract between separately built
// modules, so changing one of them means rebuilding both sides.
#define COMRT_API __attribute__((visibility("default")))

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BYTE = std::uint8_t;
using CHAR = char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using DATE = double;
using VARIANT_BOOL = std::int16_t;
using VARTYPE = std::uint16_t;
using LCID = std::uint32_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using OLE_HANDLE = std::uint32_t;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

// Pastes the u prefix onto a literal to give char16_t text, since wchar_t is 32 bits wide on
// Linux. It works on string literals, not on variables.
#define OLESTR(s) u##s
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
// Together with PURE this declares a pure virtual method: STDMETHOD(LockServer)(BOOL lock) PURE
// becomes virtual HRESULT LockServer(BOOL lock) = 0.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0
// C linkage keeps the exported name unmangled, so that a symbol lookup by plain name finds it.
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// The top bit decides, so S_FALSE (1) also counts as success; comparing with S_OK would treat it
// as a failure.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// The parts are shifted as unsigned values, so that severity 1 can reach bit 31. MAKE_HRESULT(1,
// 7, 5) gives 0x80070005, which is E_ACCESSDENIED. The code is not masked: a value above 0xFFFF
// would spill into the facility bits.
#define MAKE_HRESULT(sev, fac, code) \
    static_cast<HRESULT>((static_cast<std::uint32_t>(sev) << 31) | (static_cast<std::uint32_t>(fac) << 16) | static_cast<std::uint32_t>(code))

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The literal is unsigned because it does not fit a signed 32-bit integer; the cast turns it into
// -2147467263, which FAILED sees as negative.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FBu);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Comparing raw bytes works because the fields, 4 + 2 + 2 + 8 bytes, fill the 16-byte GUID without
// padding.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

// Interfaces: plain abstract structs without virtual destructors, so that their layout is a vtable
// of the listed methods only, as in COM.
struct IUnknown {
    // On success the returned pointer carries a reference that the caller must release. Objects
    // end through Release, not through delete on an interface pointer.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};

struct IClassFactory : IUnknown {
    // A non-null outer asks for aggregation; a class that does not support it answers
    // CLASS_E_NOAGGREGATION.
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** object) PURE;
    STDMETHOD(LockServer)(BOOL lock) PURE;
};

struct IErrorInfo : IUnknown {
    STDMETHOD(GetGUID)(GUID* guid) PURE;
    // The strings returned by these getters belong to the caller, who frees them with
    // SysFreeString.
    STDMETHOD(GetSource)(BSTR* source) PURE;
    STDMETHOD(GetDescription)(BSTR* description) PURE;
    STDMETHOD(GetHelpFile)(BSTR* helpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* helpContext) PURE;
};

// The writing side of an error object; QueryInterface for IErrorInfo gives the reading side, which
// is what SetErrorInfo takes.
struct ICreateErrorInfo : IUnknown {
    STDMETHOD(SetGUID)(REFGUID guid) PURE;
    STDMETHOD(SetSource)(LPOLESTR source) PURE;
    STDMETHOD(SetDescription)(LPOLESTR description) PURE;
    STDMETHOD(SetHelpFile)(LPOLESTR helpFile) PURE;
    STDMETHOD(SetHelpContext)(DWORD helpContext) PURE;
};

struct ISupportErrorInfo : IUnknown {
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) PURE;
};

// Automation by name. Type libraries are not emulated: a Linux host reaches the module through
// its interfaces, and these members answer that no type information is available.
using DISPID = LONG;
// Forward declarations are enough here, since the methods below take these types by pointer only.
struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
struct VARIANT;

struct IDispatch : IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* count) PURE;
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) PURE;
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argument_error) PURE;
};

constexpr short PICTYPE_ICON = 3;

// The picture object of OLE automation, in the order of its real vtable. Rendering needs a
// display, which a Linux host here has not got: those members answer E_NOTIMPL.
struct IPicture : IUnknown {
    STDMETHOD(get_Handle)(OLE_HANDLE* handle) PURE;
    STDMETHOD(get_hPal)(OLE_HANDLE* palette) PURE;
    STDMETHOD(get_Type)(SHORT* type) PURE;
    // Sizes are in units of 0.01 mm, not pixels: 32 pixels at 96 dots per inch are 847.
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) PURE;
};

// VARIANT with the field names of the Windows SDK.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    // Masking with this strips the flag bits: VT_BYREF | VT_I4 is 0x4003, and the mask leaves 3.
    VT_TYPEMASK = 0x0FFF,
    VT_BYREF = 0x4000,
};

// True has all 16 bits set and so differs from TRUE (1); compare with VARIANT_FALSE rather than
// with TRUE.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a count of ten-thousandths in 64 bits.
union CY {
    // The halves match int64 on a little-endian machine, low half first, with the sign in Hi. An
    // amount of 1.5 is stored as 15000.
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

// A decimal number: a 96-bit magnitude divided by 10^scale (0 to 28), negative when sign has
// DECIMAL_NEG. It fills a whole VARIANT, whose type overlays wReserved.
struct DECIMAL {
    USHORT wReserved;
    union {
        struct {
            BYTE scale;
            BYTE sign;
        };
        USHORT signscale;
    };
    // The top 32 bits lie in memory before the low 64. The number 12.34 has Hi32 0, Lo64 1234 and
    // scale 2.
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};
constexpr BYTE DECIMAL_NEG = 0x80;

struct VARIANT {
    union {
        struct {
            // Tells which union member below is valid. With VT_BYREF set the value is a pointer to
            // storage the VARIANT does not own, so VariantClear leaves that storage alone.
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                ULONGLONG ullVal;
                LONG lVal;
                ULONG ulVal;
                INT intVal;
                UINT uintVal;
                BYTE bVal;
                CHAR cVal;
                SHORT iVal;
                USHORT uiVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                CY cyVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                BYTE* pbVal;
                CHAR* pcVal;
                SHORT* piVal;
                USHORT* puiVal;
                LONG* plVal;
                ULONG* pulVal;
                INT* pintVal;
                UINT* puintVal;
                LONGLONG* pllVal;
                ULONGLONG* pullVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                CY* pcyVal;
                DECIMAL* pdecVal;
                VARIANT_BOOL* pboolVal;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                VARIANT* pvarVal;
                void* byref;
            };
        };
        // Shares its first two bytes with vt, so storing a whole DECIMAL overwrites the type; set
        // vt to VT_DECIMAL afterwards.
        DECIMAL decVal;
    };
};
static_assert(sizeof(DECIMAL) == 16 && sizeof(VARIANT) == 16, "the layouts of the OS");
using VARIANTARG = VARIANT;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
// The multithreaded flag is zero, so test for this bit to tell the two modes apart.
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

extern "C" {
// A BSTR points at its first character, with the byte length stored just before it. It must
// therefore be freed with SysFreeString, and a plain OLECHAR pointer cannot stand in for it.
COMRT_API BSTR SysAllocString(const OLECHAR* text);
COMRT_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
COMRT_API BSTR SysAllocStringByteLen(const char* bytes, UINT length);
COMRT_API void SysFreeString(BSTR text);
// Counts characters, whereas SysStringByteLen counts bytes: 3 and 6 for "abc". Both read the
// stored length, so embedded nulls count, and a null BSTR has length 0.
COMRT_API UINT SysStringLen(BSTR text);
COMRT_API UINT SysStringByteLen(BSTR text);

// Only marks the value empty and releases nothing; use it on fresh storage, and VariantClear on a
// value that may own a string or object.
COMRT_API void VariantInit(VARIANT* value);
COMRT_API HRESULT VariantClear(VARIANT* value);
COMRT_API HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
COMRT_API HRESULT VariantCopyInd(VARIANT* destination, VARIANT* source);  // non-const, as the OS declares it
COMRT_API HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type);

COMRT_API HRESULT CreateErrorInfo(ICreateErrorInfo** result);
COMRT_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Takes the object off the thread, so a second call finds none and returns S_FALSE.
COMRT_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

// Each successful call, S_FALSE included, needs its own CoUninitialize on the same thread.
COMRT_API HRESULT CoInitializeEx(void* reserved, DWORD flags);
COMRT_API void CoUninitialize();
// The cookie written here is what CoRevokeClassObject needs to withdraw the factory.
COMRT_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
COMRT_API HRESULT CoRevokeClassObject(DWORD cookie);
COMRT_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* server, REFIID riid, void** object);
// Shorthand for getting the class factory, calling its CreateInstance and releasing it; for
// several objects of one class, CoGetClassObject saves repeated lookups.
COMRT_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
}

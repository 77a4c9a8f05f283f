// IDispatch through the dual interface's description in its registered type library.
#include "../automation.h"

#include <optional>

#include "../bstr.h"

namespace platform {
namespace {

// The interface kind of the description: DispInvoke calls through the vtable it describes.
HRESULT interface_type_info(const type_library_id& library, const IID& iid, ITypeInfo** result, bool dispatch_view) {
    *result = nullptr;
    ITypeLib* types = nullptr;
    HRESULT hr = LoadRegTypeLib(library.libid, library.major, library.minor, library.locale, &types);
    if (FAILED(hr)) return hr;
    ITypeInfo* info = nullptr;
    hr = types->GetTypeInfoOfGuid(iid, &info);
    // The type info holds its own reference, so the library pointer is released before hr is
    // checked, which covers both outcomes.
    types->Release();
    if (FAILED(hr)) return hr;
    TYPEATTR* attributes = nullptr;
    hr = info->GetTypeAttr(&attributes);
    if (FAILED(hr)) {
        info->Release();
        return hr;
    }
    // Copied out first, because ReleaseTypeAttr frees the structure.
    const TYPEKIND kind = attributes->typekind;
    info->ReleaseTypeAttr(attributes);
    // A dual interface is described as TKIND_DISPATCH. Index -1 asks for its vtable counterpart; a
    // pure dispinterface has none, and the call fails.
    if (kind == TKIND_DISPATCH && !dispatch_view) {
        HREFTYPE reference = 0;
        ITypeInfo* interface_info = nullptr;
        hr = info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference);
        if (SUCCEEDED(hr)) hr = info->GetRefTypeInfo(reference, &interface_info);
        // The reference has meaning only relative to this info, so it is released after
        // GetRefTypeInfo, on success and failure alike.
        info->Release();
        if (FAILED(hr)) return hr;
        info = interface_info;
    }
    *result = info;
    // The caller receives one reference and must release it.
    return S_OK;
}

}  // namespace

HRESULT type_library_dispatch::type_info_count(UINT* count) const noexcept {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT type_library_dispatch::type_info(UINT index, LCID, ITypeInfo** info) const noexcept {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // Callers from outside get the description as registered, while ids_of_names and invoke ask
    // for the vtable form.
    return interface_type_info(library_, iid_, info, true);
}

HRESULT type_library_dispatch::ids_of_names(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) const noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = interface_type_info(library_, iid_, &info, false);
    if (FAILED(hr)) return hr;
    // The identifiers come from the same description that invoke passes to DispInvoke, so the two
    // agree.
    hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
}

// The object must point to the very interface that iid_ names: a void pointer gets no adjustment,
// and DispInvoke calls through its vtable. The library is looked up anew on each call, so a failed
// lookup is returned as this call's result.
HRESULT type_library_dispatch::invoke(void* object, DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* parameters,
                                      VARIANT* result, EXCEPINFO* exception, UINT* argument_error) const noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = interface_type_info(library_, iid_, &info, false);
    if (FAILED(hr)) return hr;
    hr = DispInvoke(object, info, member, flags, parameters, result, exception, argument_error);
    info->Release();
    return hr;
}

}  // namespace platform

namespace platform {

// The OS allocates BSTRs and keeps no count of them.
std::optional<long> live_strings() noexcept { return std::nullopt; }

}  // namespace platform

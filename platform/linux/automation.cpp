// Without type libraries there is no type information to call by name.
#include "../automation.h"

namespace platform {

HRESULT type_library_dispatch::type_info_count(UINT* count) const noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT type_library_dispatch::type_info(UINT, LCID, ITypeInfo** info) const noexcept {
    if (!info) return E_POINTER;
    *info = nullptr;
    return E_NOTIMPL;
}

HRESULT type_library_dispatch::ids_of_names(REFIID, LPOLESTR*, UINT, LCID, DISPID*) const noexcept { return E_NOTIMPL; }

HRESULT type_library_dispatch::invoke(void*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) const noexcept {
    return E_NOTIMPL;
}

}  // namespace platform

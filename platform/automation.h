// IDispatch for objects whose interface is dual: calls by name go through the interface's type
// information in the registered type library that describes it.
#pragma once

#include "com.h"
#include "com_ids.h"
#include "unknown_object.h"

namespace platform {

struct type_library_id {
    GUID libid;
    unsigned short major;
    unsigned short minor;
    // Registered type libraries are found by locale, falling back to the neutral one.
    LCID locale;
};

// The four IDispatch members for one dual interface. On Windows they load the registered type
// library on each call (the OS caches it); where no type libraries exist the count is 0 and the
// others answer E_NOTIMPL.
class type_library_dispatch {
public:
    constexpr type_library_dispatch(const type_library_id& library, const IID& iid) noexcept : library_(library), iid_(iid) {}

    HRESULT type_info_count(UINT* count) const noexcept;
    HRESULT type_info(UINT index, LCID locale, ITypeInfo** info) const noexcept;
    HRESULT ids_of_names(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) const noexcept;
    // `object` is the interface pointer that the type information describes.
    HRESULT invoke(void* object, DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters,
                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) const noexcept;

private:
    type_library_id library_;
    IID iid_;
};

// unknown_object whose first interface is dual: it also answers IDispatch, with that interface.
template <class Dual, class... Others>
class dual_object : public unknown_object<Dual, Others...> {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (object && riid == iid_of<IDispatch>()) {
            *object = static_cast<Dual*>(this);
            this->AddRef();
            return S_OK;
        }
        return unknown_object<Dual, Others...>::QueryInterface(riid, object);
    }
    STDMETHOD(GetTypeInfoCount)(UINT* count) override { return dispatch_.type_info_count(count); }
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override {
        return dispatch_.type_info(index, locale, info);
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return dispatch_.ids_of_names(riid, names, count, locale, ids);
    }
    STDMETHOD(Invoke)(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argument_error) override {
        return dispatch_.invoke(static_cast<Dual*>(this), member, riid, locale, flags, parameters, result, exception,
                                argument_error);
    }

protected:
    explicit dual_object(const type_library_id& library) noexcept : dispatch_(library, iid_of<Dual>()) {}

private:
    type_library_dispatch dispatch_;
};

}  // namespace platform

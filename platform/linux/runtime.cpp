// Error info objects, the per-thread error info slot and the class table through which objects
// are created by class identifier.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../com.h"
#include "../com_ids.h"
#include "../unknown_object.h"

namespace {

class error_info final : public platform::unknown_object<IErrorInfo, ICreateErrorInfo> {
public:
    // IErrorInfo
    STDMETHOD(GetGUID)(GUID* guid) override { if (!guid) return E_INVALIDARG; *guid = guid_; return S_OK; }
    STDMETHOD(GetSource)(BSTR* source) override { return copy_out(source_, source); }
    STDMETHOD(GetDescription)(BSTR* description) override { return copy_out(description_, description); }
    STDMETHOD(GetHelpFile)(BSTR* help_file) override { return copy_out(help_file_, help_file); }
    STDMETHOD(GetHelpContext)(DWORD* context) override { if (!context) return E_INVALIDARG; *context = help_context_; return S_OK; }
    // ICreateErrorInfo
    STDMETHOD(SetGUID)(REFGUID guid) override { guid_ = guid; return S_OK; }
    STDMETHOD(SetSource)(LPOLESTR source) override { return copy_in(source, source_); }
    STDMETHOD(SetDescription)(LPOLESTR description) override { return copy_in(description, description_); }
    STDMETHOD(SetHelpFile)(LPOLESTR help_file) override { return copy_in(help_file, help_file_); }
    STDMETHOD(SetHelpContext)(DWORD context) override { help_context_ = context; return S_OK; }

private:
    static HRESULT copy_out(const std::u16string& text, BSTR* out) {
        if (!out) return E_INVALIDARG;
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT copy_in(LPOLESTR text, std::u16string& field) {
        try {
            field = text ? std::u16string(text) : std::u16string();
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    GUID guid_{};
    std::u16string source_, description_, help_file_;
    DWORD help_context_ = 0;
};

thread_local IErrorInfo* current_error_info = nullptr;

// The class objects one thread registered, as its apartment's own: the thread finds its classes
// here without the process-wide lock (hosts with an apartment per thread create objects
// constantly). The guard is taken by that thread on every lookup and by another thread only when
// it revokes one of these registrations, so it is hardly ever contended.
struct apartment_classes {
    struct entry {
        DWORD cookie;
        CLSID clsid;
        IUnknown* factory;
    };
    std::mutex guard;
    std::vector<entry> entries;  // newest last
};

// Every registration in the process, with the apartment list it is in.
struct registered_class {
    CLSID clsid;
    IUnknown* factory;
    std::shared_ptr<apartment_classes> apartment;
};

std::mutex class_table_mutex;
std::map<DWORD, registered_class>& class_table() {
    static std::map<DWORD, registered_class> table;
    return table;
}
DWORD next_cookie = 1;

// The calling thread's registrations (none until it registers a class object; the table keeps them
// after the thread ends).
thread_local std::shared_ptr<apartment_classes> own_classes;

// A new reference to the newest factory of `clsid` among `entries`, or null.
IUnknown* newest_factory(const std::vector<apartment_classes::entry>& entries, REFCLSID clsid) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->clsid == clsid) {
            it->factory->AddRef();
            return it->factory;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** result) {
    if (!result) return E_INVALIDARG;
    *result = new (std::nothrow) error_info();
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    if (info) info->AddRef();
    if (current_error_info) current_error_info->Release();
    current_error_info = info;
    return S_OK;
}

// Hands out the thread's error info and clears the slot; S_FALSE when there is none.
HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info) return E_INVALIDARG;
    *info = current_error_info;
    current_error_info = nullptr;
    return *info ? S_OK : S_FALSE;
}

HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
void CoUninitialize() {}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
    if (!factory || !cookie) return E_INVALIDARG;
    try {
        std::shared_ptr<apartment_classes>& own = own_classes;
        if (!own) own = std::make_shared<apartment_classes>();
        std::lock_guard lock(class_table_mutex);
        std::lock_guard apartment_lock(own->guard);
        own->entries.reserve(own->entries.size() + 1);
        const DWORD made = next_cookie;
        class_table()[made] = {clsid, factory, own};
        own->entries.push_back({made, clsid, factory});
        ++next_cookie;
        factory->AddRef();
        *cookie = made;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    IUnknown* factory = nullptr;
    {
        std::lock_guard lock(class_table_mutex);
        auto found = class_table().find(cookie);
        if (found == class_table().end()) return CO_E_OBJNOTREG;
        factory = found->second.factory;
        apartment_classes& apartment = *found->second.apartment;
        {
            std::lock_guard apartment_lock(apartment.guard);
            std::erase_if(apartment.entries, [cookie](const apartment_classes::entry& entry) { return entry.cookie == cookie; });
        }
        class_table().erase(found);
    }
    factory->Release();
    return S_OK;
}

// The calling thread's own registration of the class first (its apartment's, as the OS's COM
// keeps class objects per apartment), else the latest registration of any thread.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    IUnknown* factory = nullptr;
    if (apartment_classes* own = own_classes.get()) {
        std::lock_guard apartment_lock(own->guard);
        factory = newest_factory(own->entries, clsid);
    }
    if (!factory) {
        std::lock_guard lock(class_table_mutex);
        for (auto it = class_table().rbegin(); it != class_table().rend(); ++it) {
            if (it->second.clsid == clsid) {
                factory = it->second.factory;
                factory->AddRef();
                break;
            }
        }
    }
    if (!factory) return REGDB_E_CLASSNOTREG;
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, platform::iid_of<IClassFactory>(), reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

}  // extern "C"

// Turning exceptions into HRESULT and error info at the binary boundary.
#include "boundary.h"

#include "bstr.h"
#include "com_ptr.h"
#include "utf.h"

namespace platform {

void set_error_info(olestring_view source, olestring_view description) noexcept {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return;
    olestring source_text(source), description_text(description);
    create->SetSource(source_text.data());
    create->SetDescription(description_text.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(iid_of<IErrorInfo>(), reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

void clear_error_info() noexcept { SetErrorInfo(0, nullptr); }

HRESULT report_current_exception(olestring_view source) noexcept {
    try {
        throw;
    } catch (const hresult_error& failure) {
        if (failure.error_info()) {
            SetErrorInfo(0, failure.error_info());
        } else {
            try {
                set_error_info(source, from_utf8(failure.what()));
            } catch (...) {
            }
        }
        return failure.code();
    } catch (const std::bad_alloc&) {
        set_error_info(source, OLESTR("out of memory"));
        return E_OUTOFMEMORY;
    } catch (const std::exception& failure) {
        try {
            set_error_info(source, from_utf8(failure.what()));
        } catch (...) {
        }
        return E_UNEXPECTED;
    } catch (...) {
        set_error_info(source, OLESTR("unexpected failure"));
        return E_UNEXPECTED;
    }
}

}  // namespace platform

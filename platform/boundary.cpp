// Turning exceptions into HRESULT and error info at the binary boundary.
#include "boundary.h"

#include "bstr.h"
#include "com_ptr.h"
#include "utf.h"

namespace platform {

namespace {
// Copies the texts first (the only step that may throw), so that a failure leaks no object.
void set_error_info_or_throw(olestring_view source, olestring_view description) {
    olestring source_text(source), description_text(description);
    ICreateErrorInfo* create = nullptr;
    // Without an error object the thread's error info stays as it was, and the caller isn't told.
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetSource(source_text.data());
    create->SetDescription(description_text.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(iid_of<IErrorInfo>(), reinterpret_cast<void**>(&info)))) {
        // SetErrorInfo takes its own reference, so the releases below drop only the local ones.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}
}  // namespace

void set_error_info(olestring_view source, olestring_view description) noexcept {
    without_throwing([&] { set_error_info_or_throw(source, description); });
}

void clear_error_info() noexcept { SetErrorInfo(0, nullptr); }

HRESULT report_current_exception(olestring_view source) noexcept {
    try {
        // Rethrows the exception being handled to sort it by type, so this must be called from
        // within a catch block; with no exception active, the throw would end the process.
        throw;
    } catch (const hresult_error& failure) {
        if (failure.error_info())
            SetErrorInfo(0, failure.error_info());
        else
            without_throwing([&] { set_error_info_or_throw(source, from_utf8(failure.what())); });
        // The failure's code is returned even when its description could not be built.
        return failure.code();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to come first; otherwise
        // running out of memory would be reported as E_UNEXPECTED.
        set_error_info(source, OLESTR("out of memory"));
        return E_OUTOFMEMORY;
    } catch (const std::exception& failure) {
        without_throwing([&] { set_error_info_or_throw(source, from_utf8(failure.what())); });
        return E_UNEXPECTED;
    } catch (...) {
        set_error_info(source, OLESTR("unexpected failure"));
        return E_UNEXPECTED;
    }
}

}  // namespace platform

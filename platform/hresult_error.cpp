// The exception that carries a failed call's HRESULT and error info.
#include <cstdio>

#include "hresult_error.h"

namespace platform {

namespace {
IErrorInfo* take_error_info(HRESULT code) noexcept {
    if (SUCCEEDED(code)) return nullptr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK) return nullptr;
    return info;
}
}  // namespace

hresult_error::hresult_error(HRESULT code, std::string where)
    : code_(code), message_(std::move(where) + " failed with " + format_hresult(code)), info_(take_error_info(code)) {}

hresult_error::hresult_error(const hresult_error& other)
    : std::exception(other), code_(other.code_), message_(other.message_), info_(other.info_) {
    if (info_) info_->AddRef();
}

hresult_error& hresult_error::operator=(const hresult_error& other) {
    if (this != &other) {
        if (other.info_) other.info_->AddRef();
        if (info_) info_->Release();
        code_ = other.code_;
        message_ = other.message_;
        info_ = other.info_;
    }
    return *this;
}

hresult_error::~hresult_error() {
    if (info_) info_->Release();
}

void throw_hresult(HRESULT code, const char* where) { throw hresult_error(code, where); }

std::string format_hresult(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

}  // namespace platform

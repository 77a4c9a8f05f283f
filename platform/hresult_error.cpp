// The exception that carries a failed call's HRESULT and error info.
#include <cstdio>
#include <string_view>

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
    : hresult_error(code, std::move(where) + " failed with " + format_hresult(code), origin::callee) {}

hresult_error::hresult_error(HRESULT code, std::string message, origin from)
    : code_(code), message_(std::move(message)), info_(from == origin::callee ? take_error_info(code) : nullptr) {}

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

std::string describe(const std::source_location& where) {
    std::string_view file = where.file_name();
    if (auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    return std::string(file) + ":" + std::to_string(where.line()) + " in " + where.function_name();
}

void throw_failed_call(HRESULT code, const call_site& site) {
    std::string message = site.operation ? site.operation : "host call";
    message += " failed (" + format_hresult(code) + ") at " + describe(site.where);
    throw hresult_error(code, std::move(message), hresult_error::origin::callee);
}

std::string format_hresult(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

}  // namespace platform

// The exception that carries a failure's HRESULT, and the two ways to raise it.
#include <cstdio>
#include <string_view>

#include "hresult_error.h"

namespace platform {

// Carries a failure's HRESULT, its message and one counted reference to the callee's error info,
// which copies share through AddRef and Release. throw_failed_call builds its text with describe
// and format_hresult and then takes the thread's error info, while fail keeps the caller's words
// and a null info.
hresult_error::hresult_error(HRESULT code, std::string message, IErrorInfo* info) noexcept
    : code_(code), message_(std::move(message)), info_(info) {}

hresult_error::hresult_error(const hresult_error& other)
    : std::exception(other), code_(other.code_), message_(other.message_), info_(other.info_) {
    if (info_) info_->AddRef();
}

hresult_error& hresult_error::operator=(const hresult_error& other) {
    if (this != &other) {
        // AddRef comes before Release: if both exceptions share one info object, releasing first
        // could destroy it.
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

namespace detail {
void throw_failed_call(HRESULT code, const call_site& site) {
    std::string message = site.operation ? site.operation : "host call";
    message += " failed (" + format_hresult(code) + ") at " + describe(site.where);
    // Taken only once the message is made, so that a failure to make it leaks nothing.
    IErrorInfo* info = nullptr;
    // GetErrorInfo moves the object out of the thread and hands over its reference, which the
    // exception then owns; S_FALSE means none was set.
    if (GetErrorInfo(0, &info) != S_OK) info = nullptr;
    throw hresult_error(code, std::move(message), info);
}
}  // namespace detail

void fail(HRESULT code, std::string words) { throw hresult_error(code, std::move(words), nullptr); }

std::string describe(const std::source_location& where) {
    std::string_view file = where.file_name();
    if (auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    return std::string(file) + ":" + std::to_string(where.line()) + " in " + where.function_name();
}

std::string format_hresult(HRESULT code) {
    // "0x", eight digits and the terminator need 11 characters.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

}  // namespace platform

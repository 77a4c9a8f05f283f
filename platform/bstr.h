// Owner of one BSTR: allocation and freeing only through the OS string functions.
#pragma once

#include <optional>
#include <utility>

#include "com.h"
#include "hresult_error.h"

namespace platform {

// The BSTRs alive in this process, where the platform allocates them itself (Linux); nothing where
// the OS does (Windows). For leak checks in tests.
std::optional<long> live_strings() noexcept;

class bstr {
public:
    bstr() noexcept = default;
    explicit bstr(olestring_view text) : text_(allocate(text)) {}
    bstr(const bstr& other) : text_(other.text_ ? allocate(other.view()) : nullptr) {}
    bstr(bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    ~bstr() { reset(); }
    bstr& operator=(bstr other) noexcept {
        std::swap(text_, other.text_);
        return *this;
    }

    static bstr attach(BSTR text) noexcept {
        bstr result;
        result.text_ = text;
        return result;
    }
    BSTR detach() noexcept { return std::exchange(text_, nullptr); }
    void reset() noexcept {
        if (BSTR old = std::exchange(text_, nullptr)) SysFreeString(old);
    }
    BSTR* put() noexcept {
        reset();
        return &text_;
    }
    // For by-reference String arguments: the callee reads (or replaces) the held string.
    BSTR* address() noexcept { return &text_; }

    BSTR get() const noexcept { return text_; }
    // A null BSTR is the empty string.
    olestring_view view() const noexcept { return text_ ? olestring_view(text_, SysStringLen(text_)) : olestring_view(); }
    UINT length() const noexcept { return text_ ? SysStringLen(text_) : 0; }
    BSTR copy() const { return allocate(view()); }

private:
    static BSTR allocate(olestring_view text) {
        BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!result) fail(E_OUTOFMEMORY, "SysAllocStringLen: out of memory");
        return result;
    }
    BSTR text_ = nullptr;
};

// View of a BSTR that may be null.
inline olestring_view bstr_view(BSTR text) noexcept {
    return text ? olestring_view(text, SysStringLen(text)) : olestring_view();
}

}  // namespace platform

// Constant texts in BSTR form (length prefix, UTF-16 text, terminating null) in static storage,
// written as UTF-8 literals: "Device status|de|Gerätestatus"_t. The host takes every text by
// value and never frees it, so the module hands out these without allocating anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com.h"

namespace qrv {

// A constant text the host can take wherever it takes a String by value.
struct text {
    const OLECHAR* chars;

    // The host's setters take a non-const BSTR; they only read it.
    BSTR bstr() const noexcept { return const_cast<BSTR>(chars); }
    // The texts hold no null characters, so the length is also where the terminator stands.
    constexpr std::size_t length() const noexcept { return std::char_traits<OLECHAR>::length(chars); }
    constexpr olestring_view view() const noexcept { return {chars, length()}; }
};

namespace detail {

template <std::size_t N>
struct utf8_literal {
    char bytes[N]{};
    constexpr utf8_literal(const char (&literal)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = literal[i];
    }
    static constexpr std::size_t size = N - 1;
};

constexpr std::size_t utf8_sequence_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

constexpr std::size_t utf16_length(const char* bytes, std::size_t size) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < size;) {
        std::size_t length = utf8_sequence_length(static_cast<unsigned char>(bytes[i]));
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// The memory layout of a BSTR: a 32-bit byte count directly before the characters.
template <std::size_t Units>
struct bstr_layout {
    std::uint32_t byte_count;
    OLECHAR chars[Units + 1];
};

template <utf8_literal Literal>
struct text_storage {
    static constexpr std::size_t units = utf16_length(Literal.bytes, Literal.size);

    static constexpr bstr_layout<units> encode() {
        bstr_layout<units> out{};
        out.byte_count = static_cast<std::uint32_t>(units * sizeof(OLECHAR));
        std::size_t o = 0;
        for (std::size_t i = 0; i < Literal.size;) {
            auto lead = static_cast<unsigned char>(Literal.bytes[i]);
            std::size_t length = utf8_sequence_length(lead);
            char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
            for (std::size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(Literal.bytes[i + k]) & 0x3F);
            i += length;
            if (code >= 0x10000) {
                code -= 0x10000;
                out.chars[o++] = static_cast<OLECHAR>(0xD800 + (code >> 10));
                out.chars[o++] = static_cast<OLECHAR>(0xDC00 + (code & 0x3FF));
            } else {
                out.chars[o++] = static_cast<OLECHAR>(code);
            }
        }
        out.chars[o] = 0;
        return out;
    }

    static constexpr bstr_layout<units> value = encode();
};

}  // namespace detail

// The text of a literal, by name where a macro builds it: text_of<"measured_unit">().
template <detail::utf8_literal Literal>
constexpr text text_of() noexcept {
    return text{detail::text_storage<Literal>::value.chars};
}

namespace text_literals {
template <detail::utf8_literal Literal>
constexpr text operator""_t() noexcept {
    return text{detail::text_storage<Literal>::value.chars};
}
}  // namespace text_literals

}  // namespace qrv

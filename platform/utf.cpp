// UTF-8 <-> UTF-16; unpaired surrogates and bad bytes become U+FFFD.
#include "utf.h"

namespace platform {

// Each pass decodes one code point from one or two UTF-16 units, then writes it in the shortest of
// the four UTF-8 forms.
std::string to_utf8(olestring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        // The bound is tested before text[i + 1] is read, so a high surrogate in last place falls
        // to the next branch and becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && static_cast<char16_t>(text[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(text[i + 1]) <= 0xDFFF) {
            // The ++i consumes the low half as well. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

olestring from_utf8(std::string_view text) {
    olestring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        char32_t c;
        size_t extra;
        if (byte < 0x80) { c = byte; extra = 0; }
        else if ((byte & 0xE0) == 0xC0) { c = byte & 0x1F; extra = 1; }
        else if ((byte & 0xF0) == 0xE0) { c = byte & 0x0F; extra = 2; }
        else if ((byte & 0xF8) == 0xF0) { c = byte & 0x07; extra = 3; }
        else { out += static_cast<OLECHAR>(0xFFFD); ++i; continue; }
        // With extra bytes, the last of them must lie inside the text; a single byte always
        // passes. A text ending in E2 82 fails here, before anything past its end is read.
        bool ok = i + extra < text.size() + (extra ? 0 : 1);
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (next & 0x3F);
        }
        // Refuses overlong forms too: C0 80 decodes to 0, which needs only one byte.
        if (!ok || (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<OLECHAR>(0xFFFD);
            // Only the lead byte is skipped, so a valid character right after a broken sequence
            // survives. A cut-off E2 82 yields two U+FFFD.
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            // The reverse of the pairing in to_utf8: U+1F600 leaves 0xF600, which splits into D83D
            // and DE00.
            c -= 0x10000;
            out += static_cast<OLECHAR>(0xD800 + (c >> 10));
            out += static_cast<OLECHAR>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<OLECHAR>(c);
        }
    }
    return out;
}

}  // namespace platform

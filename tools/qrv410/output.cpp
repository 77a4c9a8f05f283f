// Escaping control characters on the way out and noticing failed writes.
#include "tools/qrv410/output.h"

#include <cerrno>
#include <cstring>

namespace qrv410 {
namespace {

void append_escape(std::string& out, unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

// The UTF-8 lead byte of U+0080..U+00BF; followed by 0x80..0x9F it encodes a C1 character.
constexpr unsigned char c1_lead = 0xC2;

}  // namespace

std::string escape_controls(std::string_view text, bool keep_line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && !(keep_line_breaks && byte == '\n')) || byte == 0x7F) {
            append_escape(out, byte);
        } else if (byte == c1_lead && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            append_escape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

checked_output::int_type checked_output::overflow(int_type c) {
    if (!drain(false)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int checked_output::sync() {
    if (!drain(true)) return -1;
    // Cleared so that an older errno is not taken for the reason; EIO stands in when the call sets
    // none.
    errno = 0;
    if (std::fflush(file_) != 0) {
        if (error_ == 0) error_ = errno ? errno : EIO;
        return -1;
    }
    return 0;
}

bool checked_output::drain(bool final) {
    std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    // A C1 lead byte at the end waits for the byte that tells what it starts.
    std::size_t held = !final && size > 0 && static_cast<unsigned char>(buffer_[size - 1]) == c1_lead ? 1 : 0;
    std::string text = escape_controls(std::string_view(buffer_, size - held), true);
    // Moved to the front before the pointers are reset; pbump() then counts it as pending, so it
    // meets its second byte in the next drain.
    if (held) buffer_[0] = buffer_[size - 1];
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(held));
    // The buffer is already emptied here: after a failure later text is dropped, and error_ keeps
    // the first reason.
    if (error_ != 0) return false;
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        error_ = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool checked_output::finish() {
    sync();
    if (error_ == 0 && std::ferror(file_)) error_ = EIO;
    return error_ == 0;
}

}  // namespace qrv410

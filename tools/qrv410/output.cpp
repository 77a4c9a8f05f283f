// Escaping control characters on the way out and noticing failed writes.
#include "tools/qrv410/output.h"

#include <cerrno>
#include <cstring>

namespace qrv410 {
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

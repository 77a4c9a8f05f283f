// The parts of the file calls that both systems share: reasons for errno values, sizes in
// messages, and moving an edit lock (each system acquires and releases it in its own way).
#include "file_io.h"

#include <cstring>
#include <utility>

namespace platform {

std::string system_reason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string size_text(std::size_t bytes) {
    constexpr std::size_t mib = std::size_t(1) << 20;
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    return std::to_string(bytes) + " bytes";
}

file_edit_lock::file_edit_lock(file_edit_lock&& other) noexcept
    : path_(std::move(other.path_)), shown_(std::move(other.shown_)), lock_handle_(std::exchange(other.lock_handle_, -1)),
      file_exists_(other.file_exists_) {}

file_edit_lock& file_edit_lock::operator=(file_edit_lock&& other) noexcept {
    std::swap(path_, other.path_);
    std::swap(shown_, other.shown_);
    std::swap(lock_handle_, other.lock_handle_);
    std::swap(file_exists_, other.file_exists_);
    return *this;
}

}  // namespace platform

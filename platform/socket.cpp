// The parts of the sockets that are the same on every system; the rest is in linux/socket.cpp
// and windows/socket.cpp.
#include "platform/socket.h"

#include <cstring>

namespace platform {

bool socket_address::operator==(const socket_address& other) const noexcept {
    return length == other.length && std::memcmp(storage.data(), other.storage.data(), length) == 0;
}

socket::socket(socket&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

socket& socket::operator=(socket&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

socket::~socket() { close(); }

}  // namespace platform

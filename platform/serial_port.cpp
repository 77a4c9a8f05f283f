// The parts of the serial ports that are the same on every system: ownership and the parity marks;
// the rest is in linux/serial_port.cpp and windows/serial_port.cpp.
#include "platform/serial_port.h"

#include <utility>

namespace platform {

void parity_mark_decoder::feed(std::span<const std::uint8_t> raw, std::vector<serial_byte>& out) {
    constexpr std::uint8_t escape = 0xFF;
    for (const std::uint8_t value : raw) {
        switch (seen_) {
        case mark::none:
            if (value == escape) seen_ = mark::escape;
            else out.push_back({value, false});
            break;
        case mark::escape:
            if (value == 0x00) {
                seen_ = mark::damaged_next;
                break;
            }
            out.push_back({escape, false});
            seen_ = mark::none;
            // 0xFF 0xFF is one 0xFF; anything else starts afresh after the lone 0xFF.
            if (value != escape) feed(std::span(&value, 1), out);
            break;
        case mark::damaged_next:
            out.push_back({value, true});
            seen_ = mark::none;
            break;
        }
    }
}

serial_port::serial_port(serial_port&& other) noexcept
    : handle_(std::exchange(other.handle_, no_handle)), held_(std::exchange(other.held_, no_handle)), path_(std::move(other.path_)),
      marks_damage_(other.marks_damage_), marks_(other.marks_), decoded_(std::move(other.decoded_)) {}

serial_port& serial_port::operator=(serial_port&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, no_handle);
        held_ = std::exchange(other.held_, no_handle);
        path_ = std::move(other.path_);
        marks_damage_ = other.marks_damage_;
        marks_ = other.marks_;
        decoded_ = std::move(other.decoded_);
    }
    return *this;
}

serial_port::~serial_port() { close(); }

}  // namespace platform

// Codes of the QRV 410 itself that both sides of the wire know: the module, which writes and
// compares them, and the simulated transmitter, which answers to them. Named once here so that
// the two cannot drift apart. Standard library only; nothing below it in the include graph.
#pragma once

#include <cstdint>

namespace device {

// The manufacturer code and device type that command 0 reports (0x9E, 0xD4).
inline constexpr std::int16_t manufacturer_code = 158;
inline constexpr std::int16_t device_type = 212;

// Whether an identity (command 0, or an I/O system's summary) is a QRV 410's.
constexpr bool is_qrv410(unsigned manufacturer, unsigned type) noexcept {
    return manufacturer == static_cast<unsigned>(manufacturer_code) && type == static_cast<unsigned>(device_type);
}

// The lock code that means "unlocked": a device whose security_locking (device parameter 153)
// holds any other value refuses writes. A constant of the device, not a secret: the module only
// compares lock codes with it to tell a locked device or data set from an unlocked one.
inline constexpr std::int16_t release_code = 583;

// The highest lock code the device takes (command 145, parameter 153: 0 to 9990).
inline constexpr std::int16_t highest_lock_code = 9990;

// The value of default_values (device parameter 149) that asks the device to reset itself to its
// factory settings; Method_Preset writes it. 9999 is the top of default_values' range (0..9999),
// far from any value a person would enter by chance.
inline constexpr std::int16_t reset_code = 9999;

}  // namespace device

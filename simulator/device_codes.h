// Codes that the device and the host's methods agree on: the lock's release code and the code that
// resets the device to its factory configuration when written into `default_values`. No includes,
// so that any side can take it.
#pragma once

#include <cstdint>

namespace device_codes {

// `security_locking` holding this value means unlocked; any other value locks the configuration.
inline constexpr std::uint16_t release_code = 583;
// Written into `default_values` (device parameter 149), resets the configuration to the factory
// state. Within the variable's limits 0..9999, and no value a person would enter by chance.
inline constexpr std::int16_t reset_code = 4711;

}  // namespace device_codes

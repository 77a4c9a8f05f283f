// Texts that the device's lock, release and firmware variables share with their host-side copies.
#pragma once

#include "module/util/static_text.h"

namespace qrv::variables {

using namespace text_literals;

inline constexpr text security_locking_label = "Security locking|de|Verriegelung"_t;
inline constexpr text device_release_label = "Device release|de|Geräteversion"_t;
inline constexpr text device_release_help =
    "Information related to the complete instrument - hardware and software - version, assigned by the Factory for "
    "traceability purposes."
    "|de|Angaben zur Version des gesamten Geräts - Hardware und Software -, vom Werk zur Rückverfolgbarkeit "
    "vergeben."_t;
inline constexpr text firmware_version_label = "Firmware version|de|Firmware-Version"_t;

}  // namespace qrv::variables

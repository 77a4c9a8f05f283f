// The module's two icons: the maker's logo (icon 100) and a picture of the device (icon 101).
#pragma once

#include "platform/icon_picture.h"

namespace qrv {

// 32 x 32 pixels, 24 bits per pixel.
platform::icon_image manufacturer_icon_image();
// 48 x 48 pixels, 24 bits per pixel.
platform::icon_image device_icon_image();

}  // namespace qrv

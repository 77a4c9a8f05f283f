// Picture objects made from icon images held by a library.
#pragma once

#include <cstdint>
#include <vector>

#include "com.h"
#include "com_ptr.h"

namespace platform {

// An icon image of 24 bits per pixel: rows top to bottom, each pixel blue, green, red.
struct icon_image {
    int width;
    int height;
    const std::uint8_t* pixels;  // width * height * 3 bytes
};

// A new picture object of icon type made from the image; the caller owns it.
com_ptr<IPicture> create_icon_picture(const icon_image& image);
// A new picture object made from icon resource `resource_id` of the library that holds `anchor`.
// Libraries carry icon resources on Windows only; elsewhere the picture is made from `drawn`, the
// same image as the library draws it.
com_ptr<IPicture> create_icon_picture(const void* anchor, int resource_id, const icon_image& drawn);

// Width and height in pixels and the pixels of an icon picture (same layout as icon_image).
struct icon_pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
icon_pixels read_icon_picture(IPicture* picture);

// HIMETRIC units (0.01 mm) of a pixel count at 96 dots per inch, as OLE pictures report sizes.
constexpr long pixels_to_himetric(long pixels) { return (pixels * 2540 + 48) / 96; }
constexpr long himetric_to_pixels(long himetric) { return (himetric * 96 + 1270) / 2540; }

}  // namespace platform

// Icon pictures and the location of loaded code.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/icon_picture.h"
#include "platform/library.h"

// Feeds the icon and library helpers known input and checks what comes back: pixels must survive
// the way into a picture and out again, and the address of a function must lead to an existing
// file whose folder directory_of agrees on with std::filesystem.
TEST(icon_picture, is_a_new_icon_picture_of_the_image_each_time) {
    std::vector<std::uint8_t> pixels(32 * 32 * 3);
    // Cut to a byte, i * 7 differs between neighbouring channels and between mirrored rows, so
    // swapped colours or an upside-down image would fail the comparison.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    platform::icon_image image{32, 32, pixels.data()};
    auto first = platform::create_icon_picture(image);
    auto second = platform::create_icon_picture(image);
    EXPECT_NE(first.get(), second.get());
    SHORT type = 0;
    OLE_XSIZE_HIMETRIC width = 0;
    first->get_Type(&type);
    first->get_Width(&width);
    EXPECT_EQ(type, PICTYPE_ICON);
    // The picture reports HIMETRIC units, hundredths of a millimetre, so the width is converted
    // before the comparison.
    EXPECT_EQ(platform::himetric_to_pixels(width), 32);
    auto read = platform::read_icon_picture(second.get());
    EXPECT_EQ(read.width, 32);
    EXPECT_EQ(read.pixels, pixels);
}

TEST(library, finds_the_file_of_loaded_code) {
    // The platform layer's own code: a shared library on Linux, part of this program on Windows.
    std::string file = platform::module_file_of(reinterpret_cast<const void*>(&platform::directory_of));
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_EQ(std::filesystem::path(platform::directory_of(file)), std::filesystem::path(file).parent_path()) << file;
    EXPECT_EQ(platform::directory_of("/opt/qrv/bin/XDLKVS_H9ed40201.so"), "/opt/qrv/bin");
    // Directly below the root the folder is the slash itself, not an empty text.
    EXPECT_EQ(platform::directory_of("/XDLKVS_H9ed40201.so"), "/");
    EXPECT_THROW(platform::library::load("/nonexistent/none.so"), platform::hresult_error);
}

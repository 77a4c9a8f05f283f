// The icon files that the Windows library carries as resources 100 and 101 hold exactly the
// images that the module draws (and that the Linux library answers with).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "module/frame/icons.h"

namespace module_test {
namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, unsigned value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// An .ico file of one 24-bit image: directory, bitmap header, colour rows bottom-up, and an
// all-opaque mask, each row padded to four bytes.
std::vector<std::uint8_t> ico_file(const platform::icon_image& image) {
    const unsigned colour_row = (static_cast<unsigned>(image.width) * 3 + 3) & ~3u;
    const unsigned mask_row = ((static_cast<unsigned>(image.width) + 31) / 32) * 4;
    const unsigned height = static_cast<unsigned>(image.height);
    const unsigned image_bytes = 40 + (colour_row + mask_row) * height;
    std::vector<std::uint8_t> out;
    put16(out, 0), put16(out, 1), put16(out, 1);  // reserved, type icon, one image
    out.push_back(static_cast<std::uint8_t>(image.width));
    out.push_back(static_cast<std::uint8_t>(image.height));
    out.push_back(0), out.push_back(0);  // no palette, reserved
    put16(out, 1), put16(out, 24), put32(out, image_bytes), put32(out, 6 + 16);
    put32(out, 40), put32(out, static_cast<unsigned>(image.width)), put32(out, height * 2);
    put16(out, 1), put16(out, 24), put32(out, 0), put32(out, (colour_row + mask_row) * height);
    for (int i = 0; i < 4; ++i) put32(out, 0);
    for (unsigned row = height; row-- > 0;) {
        const std::uint8_t* pixels = image.pixels + row * static_cast<unsigned>(image.width) * 3;
        out.insert(out.end(), pixels, pixels + image.width * 3);
        out.resize(out.size() + colour_row - static_cast<unsigned>(image.width) * 3, 0);
    }
    out.resize(out.size() + mask_row * height, 0);
    return out;
}

TEST(icon_files, hold_the_drawn_images) {
    struct icon_case {
        const char* file;
        platform::icon_image image;
    };
    const icon_case cases[] = {
        {"manufacturer.ico", qrv::manufacturer_icon_image()},
        {"device.ico", qrv::device_icon_image()},
    };
    for (const auto& c : cases) {
        const std::filesystem::path committed = std::filesystem::path(QRV_SOURCE_DIR) / "module/frame/icons" / c.file;
        std::ifstream in(committed, std::ios::binary);
        const std::vector<std::uint8_t> actual{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::vector<std::uint8_t> expected = ico_file(c.image);
        if (actual != expected) {
            // What the file should hold, to be copied over after a deliberate change of the drawing.
            const auto drawn = std::filesystem::current_path() / c.file;
            std::ofstream(drawn, std::ios::binary).write(reinterpret_cast<const char*>(expected.data()),
                                                         static_cast<std::streamsize>(expected.size()));
            ADD_FAILURE() << committed << " differs from the drawn icon; the drawn one is in " << drawn;
        }
    }
}

}  // namespace
}  // namespace module_test

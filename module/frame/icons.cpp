// The icons are drawn once, by a few deterministic shape routines, into images that the library
// keeps for its lifetime: the Korvanta logo (a white K on a blue disc) and the QRV 410 (a grey
// transmitter housing with screw terminals and a blue front label, clipped onto a DIN rail).
#include "module/frame/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace qrv {
namespace {

struct colour {
    std::uint8_t red, green, blue;
};

constexpr colour white{255, 255, 255};
constexpr colour korvanta_blue{24, 58, 112};
constexpr colour korvanta_orange{240, 132, 30};
constexpr colour rail_grey{150, 154, 160};
constexpr colour rail_shadow{96, 100, 106};
constexpr colour housing_grey{214, 216, 220};
constexpr colour housing_edge{110, 112, 118};
constexpr colour terminal_grey{70, 72, 78};
constexpr colour screw_silver{190, 192, 196};
constexpr colour label_blue{40, 90, 160};
constexpr colour led_green{40, 200, 70};

template <int Size>
class canvas {
public:
    explicit canvas(colour background) {
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) put(x, y, background);
    }

    void put(int x, int y, colour c) {
        if (x < 0 || y < 0 || x >= Size || y >= Size) return;
        std::uint8_t* pixel = &pixels_[static_cast<std::size_t>((y * Size + x) * 3)];
        pixel[0] = c.blue;
        pixel[1] = c.green;
        pixel[2] = c.red;
    }
    // Both corners inclusive.
    void fill_rect(int left, int top, int right, int bottom, colour c) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) put(x, y, c);
    }
    void frame_rect(int left, int top, int right, int bottom, colour c) {
        fill_rect(left, top, right, top, c);
        fill_rect(left, bottom, right, bottom, c);
        fill_rect(left, top, left, bottom, c);
        fill_rect(right, top, right, bottom, c);
    }
    // Pixels whose centres lie within the radius of (cx, cy).
    void fill_disc(double cx, double cy, double radius, colour c) {
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) put(x, y, c);
    }
    // A stroke of the given half width from (x0, y0) to (x1, y1).
    void stroke(double x0, double y0, double x1, double y1, double half_width, colour c) {
        double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                double px = x + 0.5 - x0, py = y + 0.5 - y0;
                double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
                if (std::hypot(px - t * dx, py - t * dy) <= half_width) put(x, y, c);
            }
    }

    platform::icon_image image() const { return {Size, Size, pixels_.data()}; }

private:
    std::array<std::uint8_t, Size * Size * 3> pixels_{};
};

canvas<32> draw_logo() {
    canvas<32> logo(white);
    logo.fill_disc(16, 16, 15.5, korvanta_blue);
    logo.stroke(11, 7, 11, 25, 2.0, white);    // stem of the K
    logo.stroke(12, 16.5, 22, 7, 2.0, white);  // upper arm
    logo.stroke(13, 15.5, 22, 25, 2.0, white); // leg
    logo.fill_disc(24.5, 24.5, 2.5, korvanta_orange);
    return logo;
}

void draw_terminal_block(canvas<48>& device, int top) {
    device.fill_rect(14, top, 33, top + 7, terminal_grey);
    for (double cx : {19.0, 28.0}) {
        device.fill_disc(cx, top + 4.0, 3.0, screw_silver);
        device.stroke(cx - 2, top + 4.0, cx + 2, top + 4.0, 0.6, terminal_grey);  // screw slot
    }
}

canvas<48> draw_device() {
    canvas<48> device(white);
    // The DIN rail behind the housing, with its folded lips.
    device.fill_rect(0, 18, 47, 29, rail_grey);
    device.fill_rect(0, 18, 47, 19, rail_shadow);
    device.fill_rect(0, 28, 47, 29, rail_shadow);
    // The housing.
    device.fill_rect(12, 3, 35, 44, housing_grey);
    device.frame_rect(12, 3, 35, 44, housing_edge);
    draw_terminal_block(device, 5);
    draw_terminal_block(device, 35);
    // Front label with two lines of lettering, and the status light.
    device.fill_rect(15, 15, 32, 31, label_blue);
    device.fill_rect(17, 18, 30, 19, white);
    device.fill_rect(17, 22, 26, 23, white);
    device.fill_disc(29.5, 28.5, 1.6, led_green);
    return device;
}

}  // namespace

platform::icon_image manufacturer_icon_image() {
    static const canvas<32> logo = draw_logo();
    return logo.image();
}

platform::icon_image device_icon_image() {
    static const canvas<48> device = draw_device();
    return device.image();
}

}  // namespace qrv

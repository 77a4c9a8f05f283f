// Icon picture objects: a faithful IPicture of icon type that holds its image.
#include <cstring>

#include "../icon_picture.h"
#include "../unknown_object.h"

namespace platform {
namespace {

// Lets read_icon_picture reach the pixels of our own picture objects.
struct IIconBits : IUnknown {
    STDMETHOD(GetBits)(const icon_pixels** bits) PURE;
};

}  // namespace
}  // namespace platform

PLATFORM_INTERFACE_ID(platform::IIconBits, 0x2B8F0E51, 0x77A4, 0x4C1D, 0x8E, 0x3B, 0x51, 0x0C, 0x96, 0x2A, 0x74, 0xD3);

namespace platform {
namespace {

class icon_picture final : public unknown_object<IPicture, IIconBits> {
public:
    explicit icon_picture(icon_pixels bits) : bits_(std::move(bits)) {}

    // No window system here: the icon has no handle to hand out.
    STDMETHOD(get_Handle)(OLE_HANDLE*) override { return E_NOTIMPL; }
    STDMETHOD(get_hPal)(OLE_HANDLE*) override { return E_NOTIMPL; }
    STDMETHOD(get_Type)(SHORT* type) override {
        if (!type) return E_POINTER;
        *type = PICTYPE_ICON;
        return S_OK;
    }
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) override {
        if (!width) return E_POINTER;
        *width = pixels_to_himetric(bits_.width);
        return S_OK;
    }
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) override {
        if (!height) return E_POINTER;
        *height = pixels_to_himetric(bits_.height);
        return S_OK;
    }
    STDMETHOD(GetBits)(const icon_pixels** bits) override {
        *bits = &bits_;
        return S_OK;
    }

private:
    icon_pixels bits_;
};

}  // namespace

com_ptr<IPicture> create_icon_picture(const icon_image& image) {
    icon_pixels bits;
    bits.width = image.width;
    bits.height = image.height;
    bits.pixels.assign(image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height * 3);
    return make_object<icon_picture>(std::move(bits));
}

com_ptr<IPicture> create_icon_picture(const void*, int, const icon_image& drawn) { return create_icon_picture(drawn); }

icon_pixels read_icon_picture(IPicture* picture) {
    auto bits_source = com_ptr<IPicture>(picture).query<IIconBits>();
    const icon_pixels* bits = nullptr;
    check(bits_source->GetBits(&bits), "IIconBits::GetBits");
    return *bits;
}

}  // namespace platform

// Icon picture objects made by OLE from an icon built out of the image.
#include <string>
#include <vector>

#include "../icon_picture.h"

namespace platform {
namespace {

// Turns pixel data or an icon resource into an OLE picture object, and reads such a picture back
// into pixels. Both create_icon_picture() forms end with a fresh HICON that picture_owning()
// passes to the picture, so neither destroys it itself. read_icon_picture() goes the other way
// through copies of the icon's bitmaps and leaves the icon with its picture. Pixels travel as
// three bytes each, blue first, rows from the top.
struct bitmap_handle {
    HBITMAP handle = nullptr;
    ~bitmap_handle() {
        if (handle) DeleteObject(handle);
    }
};

// A picture object that takes over the icon (and destroys it when it goes, or now if it cannot be
// made).
com_ptr<IPicture> picture_owning(HICON icon) {
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = icon;
    com_ptr<IPicture> picture;
    // TRUE makes the picture the owner of the icon. On failure no picture exists to destroy it, so
    // that must happen before check() reports the error.
    HRESULT hr = OleCreatePictureIndirect(&description, iid_of<IPicture>(), TRUE, picture.put_void());
    if (FAILED(hr)) {
        DestroyIcon(icon);
        check(hr, "OleCreatePictureIndirect");
    }
    return picture;
}

}  // namespace

com_ptr<IPicture> create_icon_picture(const icon_image& image) {
    // 32-bit top-down colour bitmap and an all-opaque mask.
    std::vector<std::uint32_t> colour(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < colour.size(); ++i) {
        const std::uint8_t* p = image.pixels + i * 3;
        // The bytes 10, 20, 30 (hex) become 0xFF302010: blue lowest, then green and red, with full
        // alpha.
        colour[i] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
    bitmap_handle colour_bitmap, mask_bitmap;
    colour_bitmap.handle = CreateBitmap(image.width, image.height, 1, 32, colour.data());
    // CreateBitmap wants rows in whole 16-bit words: 17 pixels take (17 + 15) / 16 * 2 = 4 bytes.
    // Zero bits let the colour bitmap show.
    std::vector<std::uint8_t> mask(static_cast<size_t>((image.width + 15) / 16) * 2 * image.height, 0);
    mask_bitmap.handle = CreateBitmap(image.width, image.height, 1, 1, mask.data());
    if (!colour_bitmap.handle || !mask_bitmap.handle) fail(E_OUTOFMEMORY, "CreateBitmap failed");
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour_bitmap.handle;
    info.hbmMask = mask_bitmap.handle;
    // CreateIconIndirect copies both bitmaps, so the handles above can be deleted on return.
    HICON icon = CreateIconIndirect(&info);
    if (!icon) fail(HRESULT_FROM_WIN32(GetLastError()), "CreateIconIndirect failed");
    return picture_owning(icon);
}

com_ptr<IPicture> create_icon_picture(const void* anchor, int resource_id, const icon_image& drawn) {
    HMODULE module = nullptr;
    // The anchor is an address inside the module that holds the resource. The module's reference
    // count stays as it was, so there is nothing to free afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(anchor), &module))
        fail(HRESULT_FROM_WIN32(GetLastError()), "GetModuleHandleExW failed");
    // The image of the drawn size, not one scaled to the system's icon size.
    HICON icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(resource_id), IMAGE_ICON, drawn.width, drawn.height, LR_DEFAULTCOLOR));
    if (!icon) fail(HRESULT_FROM_WIN32(GetLastError()), "LoadImageW of icon resource " + std::to_string(resource_id) + " failed");
    return picture_owning(icon);
}

icon_pixels read_icon_picture(IPicture* picture) {
    OLE_HANDLE handle = 0;
    check(picture->get_Handle(&handle), "IPicture::get_Handle");
    ICONINFO info{};
    // GetIconInfo makes new bitmaps that the caller must delete, hence the two owners right after
    // it.
    if (!GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info)) fail(E_FAIL, "GetIconInfo failed");
    bitmap_handle colour_bitmap, mask_bitmap;
    colour_bitmap.handle = info.hbmColor;
    mask_bitmap.handle = info.hbmMask;
    BITMAP bitmap{};
    GetObject(info.hbmColor, sizeof bitmap, &bitmap);
    icon_pixels result;
    result.width = bitmap.bmWidth;
    result.height = bitmap.bmHeight;
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks for rows from the top, the order create_icon_picture() takes.
    request.bmiHeader.biHeight = -bitmap.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> colour(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, colour.data(), &request, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (std::uint32_t pixel : colour) {
        result.pixels.push_back(static_cast<std::uint8_t>(pixel));
        result.pixels.push_back(static_cast<std::uint8_t>(pixel >> 8));
        result.pixels.push_back(static_cast<std::uint8_t>(pixel >> 16));
    }
    return result;
}

}  // namespace platform

// A library's resources as Windows keeps them: the version block through the version API, the
// string table and the icon groups from the file mapped as data.
#include <cstdio>
#include <utility>
#include <vector>

#include "../hresult_error.h"
#include "../module_resources.h"
#include "../utf.h"

namespace platform {
namespace {

// Collects a library's version fields, some of its strings and its icon sizes into one map of
// text, with keys such as "version.FileOS", "string.1000" and "icon.1". read_module_resources()
// maps the file as data, then lets read_version_block() and read_strings_and_icons() add to the
// same map. The first reader works from the path, the second from the mapped handle, which must
// stay open until it is done. A missing part just leaves its keys out, but a map that is still
// empty at the end is an error.
[[noreturn]] void fail(DWORD error, const std::string& what, const std::string& file) {
    platform::fail(HRESULT_FROM_WIN32(error), what + " " + file);
}

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    return text;
}

std::string version_text(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
}

// Owns a library mapped as data only: nothing of it runs.
struct data_library {
    HMODULE handle = nullptr;
    ~data_library() {
        if (handle) FreeLibrary(handle);
    }
};

#pragma pack(push, 2)
// Two-byte packing makes this 14 bytes, as stored in the file. Default alignment would pad it to
// 16, and the size check in the icon callback would then turn down valid groups.
struct group_icon_entry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
struct group_icon_directory {
    WORD reserved, type, count;
};
#pragma pack(pop)

void read_version_block(const std::wstring& path, const std::string& file, std::map<std::string, std::string>& out) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return;  // no version block: the keys stay absent
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) fail(GetLastError(), "cannot read the version block of", file);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && length >= sizeof *fixed) {
        out["version.FixedFileVersion"] = version_text(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        out["version.FixedProductVersion"] = version_text(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        out["version.FileFlagsMask"] = hex(fixed->dwFileFlagsMask);
        out["version.FileFlags"] = hex(fixed->dwFileFlags);
        out["version.FileOS"] = hex(fixed->dwFileOS);
        out["version.FileType"] = hex(fixed->dwFileType);
        out["version.FileSubtype"] = hex(fixed->dwFileSubtype);
    }
    WORD* translation = nullptr;
    // Only the first language and code page pair is used; without one there is no path to the
    // string values. length counts bytes here, but characters for the strings below.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 2 * sizeof(WORD))
        return;
    out["version.Language"] = std::to_string(translation[0]);
    out["version.CodePage"] = std::to_string(translation[1]);
    wchar_t prefix[40];
    // Language 1033 and code page 1200 give "\StringFileInfo\040904b0\", 25 characters, which fits
    // the 40 with its terminator.
    std::swprintf(prefix, 40, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const char* name : {"CompanyName", "FileVersion", "InternalName", "LegalCopyright", "OriginalFilename", "ProductName",
                             "ProductVersion", "OLESelfRegister", "FileDescription", "Comments", "LegalTrademarks"}) {
        // A name that the block lacks adds no key, while a name with an empty value adds an empty
        // string.
        std::wstring query = prefix + from_utf8(name);
        wchar_t* text = nullptr;
        // An empty value has length 0 (or 1, counting its terminator, on some systems).
        if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            out[std::string("version.") + name] = text && length > 0 ? to_utf8(std::wstring(text, wcsnlen(text, length))) : "";
    }
}

void read_strings_and_icons(HMODULE library, std::map<std::string, std::string>& out) {
    // String tables hold sixteen strings a block; block 63 holds 1000 to 1015.
    const int first_block = 1000 / 16 + 1;
    if (FindResourceW(library, MAKEINTRESOURCEW(first_block), MAKEINTRESOURCEW(6))) {
        // 1000 / 16 is 62, so first_block is 63 and the loop covers ids 992 to 1007.
        for (int id = (first_block - 1) * 16; id < first_block * 16; ++id) {
            const wchar_t* text = nullptr;
            // With a buffer size of 0, LoadStringW stores a pointer to the string inside the
            // mapped resource instead of copying it. That text need not be terminated, so the
            // returned length must bound the copy; 0 means there is no such string.
            int length = LoadStringW(library, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
            if (length > 0) out["string." + std::to_string(id)] = to_utf8(std::wstring(text, static_cast<size_t>(length)));
        }
    }
    EnumResourceNamesW(
        library, MAKEINTRESOURCEW(14),  // RT_GROUP_ICON
        [](HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR context) -> BOOL {
            // Icons named by text are skipped, since the key is built from a number. Returning
            // TRUE keeps the enumeration going.
            if (!IS_INTRESOURCE(name)) return TRUE;
            HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(14));
            HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
            const auto* directory = loaded ? static_cast<const group_icon_directory*>(LockResource(loaded)) : nullptr;
            DWORD size = found ? SizeofResource(module, found) : 0;
            // The count comes from the file, so the size must cover it before an entry is read:
            // one image needs 6 + 14 = 20 bytes.
            if (!directory || size < sizeof *directory || directory->count == 0 ||
                size < sizeof *directory + directory->count * sizeof(group_icon_entry))
                return TRUE;
            // The first image: the icons of this platform's libraries have one each.
            const auto* entry = reinterpret_cast<const group_icon_entry*>(directory + 1);
            // Width and height are single bytes, so 256 is stored as 0.
            auto width = entry->width ? entry->width : 256, height = entry->height ? entry->height : 256;
            (*reinterpret_cast<std::map<std::string, std::string>*>(context))["icon." + std::to_string(reinterpret_cast<ULONG_PTR>(name))] =
                std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(entry->bits);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&out));
}

}  // namespace

std::map<std::string, std::string> read_module_resources(const std::string& file) {
    const std::wstring path = from_utf8(file);
    data_library library;
    library.handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!library.handle) {
        DWORD error = GetLastError();
        // A file that is there but not a library of this platform.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_ACCESS_DENIED)
            error = ERROR_BAD_EXE_FORMAT;
        fail(error, "cannot read the resources of", file);
    }
    std::map<std::string, std::string> resources;
    read_version_block(path, file, resources);
    read_strings_and_icons(library.handle, resources);
    if (resources.empty()) fail(ERROR_RESOURCE_DATA_NOT_FOUND, "no resources in", file);
    return resources;
}

}  // namespace platform

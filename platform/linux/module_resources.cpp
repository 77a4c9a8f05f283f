// Resources of an ELF64 shared library: the ".comrt_rsrc" section, found through the section
// header table. Only the header, the section headers, the section name table and the section
// itself are read, and every offset and length is checked against the file's size first.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "../hresult_error.h"
#include "../module_resources.h"

namespace platform {
namespace {

constexpr HRESULT file_not_found = static_cast<HRESULT>(0x80070002u);  // ERROR_FILE_NOT_FOUND
constexpr HRESULT bad_format = static_cast<HRESULT>(0x800700C1u);      // ERROR_BAD_EXE_FORMAT
constexpr HRESULT no_resources = static_cast<HRESULT>(0x80070714u);    // ERROR_RESOURCE_DATA_NOT_FOUND
constexpr std::string_view section_name = ".comrt_rsrc";

// Sizes and field offsets of the ELF64 file header and section header.
constexpr std::uint64_t file_header_size = 64;
constexpr std::size_t e_shoff = 0x28, e_shentsize = 0x3A, e_shnum = 0x3C, e_shstrndx = 0x3E;
constexpr std::uint64_t section_header_size = 64;
constexpr std::size_t sh_name = 0x00, sh_type = 0x04, sh_offset = 0x18, sh_size = 0x20, sh_link = 0x28;
constexpr std::uint32_t sht_nobits = 8;
constexpr std::uint64_t shn_xindex = 0xFFFF;
// Far more than any resource section holds; guards against allocating what a corrupt header claims.
constexpr std::uint64_t largest_readable = 64u << 20;

using bytes = std::vector<unsigned char>;

// Little-endian unsigned field of `width` bytes at `offset` within `data` (checked by the caller).
std::uint64_t field(const bytes& data, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | data[offset + i];
    return value;
}

class elf_file {
public:
    explicit elf_file(const std::string& name) : name_(name), in_(name, std::ios::binary) {
        if (!in_) platform::fail(file_not_found, "cannot open " + name);
        in_.seekg(0, std::ios::end);
        std::streamoff end = in_.tellg();
        if (end < 0) platform::fail(file_not_found, "cannot read " + name);
        size_ = static_cast<std::uint64_t>(end);
    }

    // `length` bytes at `offset`, after checking that they lie within the file.
    bytes read(std::uint64_t offset, std::uint64_t length, const char* what) {
        if (offset > size_ || length > size_ - offset) fail(bad_format, std::string(what) + " lies beyond the end of the file");
        if (length > largest_readable) fail(bad_format, std::string(what) + " is implausibly large");
        bytes data(static_cast<std::size_t>(length));
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        if (!in_.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(length)))
            platform::fail(file_not_found, "cannot read " + name_);
        return data;
    }
    std::uint64_t size() const { return size_; }

    [[noreturn]] void fail(HRESULT code, const std::string& why) const { platform::fail(code, name_ + ": " + why); }

private:
    std::string name_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

bytes resource_section(elf_file& elf) {
    if (elf.size() < file_header_size) elf.fail(bad_format, "not an ELF file");
    bytes header = elf.read(0, file_header_size, "file header");
    if (std::memcmp(header.data(), "\x7F" "ELF", 4) != 0) elf.fail(bad_format, "not an ELF file");
    if (header[4] != 2) elf.fail(bad_format, "not a 64-bit ELF file");
    if (header[5] != 1) elf.fail(bad_format, "not a little-endian ELF file");

    std::uint64_t table = field(header, e_shoff, 8);
    std::uint64_t entry_size = field(header, e_shentsize, 2);
    std::uint64_t count = field(header, e_shnum, 2);
    std::uint64_t names_index = field(header, e_shstrndx, 2);
    if (table == 0) elf.fail(no_resources, "no section header table, so no " + std::string(section_name) + " section");
    if (entry_size < section_header_size) elf.fail(bad_format, "section headers too small");
    // Many sections: the real count and name-table index sit in section header 0.
    if (count == 0 || names_index == shn_xindex) {
        bytes first = elf.read(table, section_header_size, "section header table");
        if (count == 0) count = field(first, sh_size, 8);
        if (names_index == shn_xindex) names_index = field(first, sh_link, 4);
    }
    if (count > elf.size() / entry_size) elf.fail(bad_format, "section header table larger than the file");
    if (names_index >= count) elf.fail(bad_format, "section name table index out of range");
    bytes headers = elf.read(table, count * entry_size, "section header table");

    auto at = [&](std::uint64_t index) { return static_cast<std::size_t>(index * entry_size); };
    bytes names = elf.read(field(headers, at(names_index) + sh_offset, 8), field(headers, at(names_index) + sh_size, 8),
                           "section name table");
    std::string_view name_table(reinterpret_cast<const char*>(names.data()), names.size());
    for (std::uint64_t index = 0; index < count; ++index) {
        std::uint64_t name = field(headers, at(index) + sh_name, 4);
        if (name >= name_table.size()) elf.fail(bad_format, "section name outside the section name table");
        std::size_t end = name_table.find('\0', static_cast<std::size_t>(name));
        if (end == std::string_view::npos) elf.fail(bad_format, "unterminated section name");
        if (name_table.substr(static_cast<std::size_t>(name), end - static_cast<std::size_t>(name)) != section_name) continue;
        if (field(headers, at(index) + sh_type, 4) == sht_nobits)
            elf.fail(bad_format, std::string(section_name) + " section holds no data");
        return elf.read(field(headers, at(index) + sh_offset, 8), field(headers, at(index) + sh_size, 8), "resource section");
    }
    elf.fail(no_resources, "no " + std::string(section_name) + " section: the library carries no resources");
}

}  // namespace

std::map<std::string, std::string> read_module_resources(const std::string& file) {
    elf_file elf(file);
    bytes section = resource_section(elf);
    std::string_view blob(reinterpret_cast<const char*>(section.data()), section.size());
    // The section may be padded with zero bytes after the text.
    blob = blob.substr(0, blob.find('\0'));
    std::map<std::string, std::string> resources;
    while (!blob.empty()) {
        std::size_t end = blob.find('\n');
        std::string_view line = blob.substr(0, end);
        blob = end == std::string_view::npos ? std::string_view() : blob.substr(end + 1);
        if (line.empty()) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            elf.fail(bad_format, "resource line without a key: \"" + std::string(line) + "\"");
        resources.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return resources;
}

}  // namespace platform

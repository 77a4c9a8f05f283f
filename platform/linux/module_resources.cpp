// Resources of an ELF64 shared library: the ".comrt_rsrc" section, found through the section
// header table. Every offset and length is checked against the file before it is used.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "../hresult_error.h"
#include "../module_resources.h"

namespace platform {
namespace {

constexpr HRESULT file_not_found = static_cast<HRESULT>(0x80070002u);         // ERROR_FILE_NOT_FOUND
constexpr HRESULT bad_format = static_cast<HRESULT>(0x800700C1u);             // ERROR_BAD_EXE_FORMAT
constexpr HRESULT no_resources = static_cast<HRESULT>(0x80070714u);           // ERROR_RESOURCE_DATA_NOT_FOUND
constexpr std::string_view section_name = ".comrt_rsrc";

// Field offsets of the ELF64 file header and section header.
constexpr std::size_t file_header_size = 64;
constexpr std::size_t e_shoff = 0x28, e_shentsize = 0x3A, e_shnum = 0x3C, e_shstrndx = 0x3E;
constexpr std::size_t section_header_size = 64;
constexpr std::size_t sh_name = 0x00, sh_type = 0x04, sh_offset = 0x18, sh_size = 0x20, sh_link = 0x28;
constexpr std::uint32_t sht_nobits = 8;
constexpr std::uint16_t shn_xindex = 0xFFFF;

class elf_file {
public:
    elf_file(std::vector<unsigned char> bytes, const std::string& name) : bytes_(std::move(bytes)), name_(name) {}

    // Little-endian unsigned field of `width` bytes at `offset`, checked against the file.
    std::uint64_t field(std::uint64_t offset, std::size_t width) const {
        require(offset, width, "field");
        std::uint64_t value = 0;
        for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes_[offset + i];
        return value;
    }
    void require(std::uint64_t offset, std::uint64_t length, const char* what) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset)
            fail(bad_format, std::string(what) + " lies beyond the end of the file");
    }
    std::string_view text(std::uint64_t offset, std::uint64_t length) const {
        require(offset, length, "section data");
        return {reinterpret_cast<const char*>(bytes_.data() + offset), static_cast<std::size_t>(length)};
    }
    // Null-terminated string at `offset` within the table [table, table + table_size).
    std::string_view name_at(std::uint64_t table, std::uint64_t table_size, std::uint64_t offset) const {
        if (offset >= table_size) fail(bad_format, "section name outside the section name table");
        std::string_view names = text(table, table_size);
        std::size_t end = names.find('\0', static_cast<std::size_t>(offset));
        if (end == std::string_view::npos) fail(bad_format, "unterminated section name");
        return names.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
    }
    std::size_t size() const { return bytes_.size(); }
    const unsigned char* data() const { return bytes_.data(); }

    [[noreturn]] void fail(HRESULT code, const std::string& why) const { throw hresult_error(code, name_ + ": " + why); }

private:
    std::vector<unsigned char> bytes_;
    std::string name_;
};

std::vector<unsigned char> read_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw hresult_error(file_not_found, "cannot open " + file);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw hresult_error(file_not_found, "cannot read " + file);
    return bytes;
}

std::string_view resource_section(const elf_file& elf) {
    if (elf.size() < file_header_size || std::memcmp(elf.data(), "\x7F" "ELF", 4) != 0)
        elf.fail(bad_format, "not an ELF file");
    if (elf.data()[4] != 2) elf.fail(bad_format, "not a 64-bit ELF file");
    if (elf.data()[5] != 1) elf.fail(bad_format, "not a little-endian ELF file");

    std::uint64_t table = elf.field(e_shoff, 8);
    std::uint64_t entry_size = elf.field(e_shentsize, 2);
    std::uint64_t count = elf.field(e_shnum, 2);
    std::uint64_t names_index = elf.field(e_shstrndx, 2);
    if (table == 0) elf.fail(no_resources, "no section header table, so no " + std::string(section_name) + " section");
    if (entry_size < section_header_size) elf.fail(bad_format, "section headers too small");
    // Many sections: the real count and name-table index sit in section header 0.
    if (count == 0) count = elf.field(table + sh_size, 8);
    if (names_index == shn_xindex) names_index = elf.field(table + sh_link, 4);
    if (count > elf.size() / entry_size) elf.fail(bad_format, "section header table larger than the file");
    elf.require(table, count * entry_size, "section header table");
    if (names_index >= count) elf.fail(bad_format, "section name table index out of range");

    auto header = [&](std::uint64_t index) { return table + index * entry_size; };
    std::uint64_t names = elf.field(header(names_index) + sh_offset, 8);
    std::uint64_t names_size = elf.field(header(names_index) + sh_size, 8);
    for (std::uint64_t index = 0; index < count; ++index) {
        std::uint64_t at = header(index);
        if (elf.name_at(names, names_size, elf.field(at + sh_name, 4)) != section_name) continue;
        if (elf.field(at + sh_type, 4) == sht_nobits) elf.fail(bad_format, std::string(section_name) + " section holds no data");
        return elf.text(elf.field(at + sh_offset, 8), elf.field(at + sh_size, 8));
    }
    elf.fail(no_resources, "no " + std::string(section_name) + " section: the library carries no resources");
}

}  // namespace

std::map<std::string, std::string> read_module_resources(const std::string& file) {
    elf_file elf(read_file(file), file);
    std::string_view blob = resource_section(elf);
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

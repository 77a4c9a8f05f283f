// Byte maps of requests and replies.
#include "host_operations/byte_map.h"

#include <cstdio>

#include "host_operations/text_table.h"

namespace host_operations {
namespace {

using rows = text_table;

// Turns the computed layout of one request or reply into an indented text table. print_byte_map
// first deals with the two cases that get no table, a list that was not set and an empty one, then
// makes one row of each field in layout order. mask_text and field_type_text fill the Mask and
// Type cells.
std::string mask_text(LONG mask) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%02lX", static_cast<unsigned long>(mask));
    // The naming below looks at bits 7 to 0 only, so a wider mask such as 0x1FF stays plain hex;
    // it would otherwise read as "bits 7-0".
    if (mask <= 0 || mask > 0xFF) return hex;
    // Runs of set bits, highest first: 0xF8 "bits 7-3", 0x05 "bits 2, 0".
    std::vector<std::string> runs;
    int bits = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if (!(mask & (1 << bit))) continue;
        int low = bit;
        while (low > 0 && (mask & (1 << (low - 1)))) --low;
        runs.push_back(low == bit ? std::to_string(bit) : std::to_string(bit) + "-" + std::to_string(low));
        bits += bit - low + 1;
        // The loop's own decrement then steps past the run: for 0xF8 the run is 7 to 3, and the
        // next bit tested is 2.
        bit = low;
    }
    // Bits are counted, not runs, so the single run "7-3" still takes the plural.
    return std::string(hex) + (bits == 1 ? " (bit " : " (bits ") + joined(runs) + ")";
}

std::string field_type_text(const hart::command_data::field& f) {
    if (f.kind != hart::command_data::field_kind::value || !f.type_code) return "";
    std::string text = type_name(*f.type_code);
    const LONG code = *f.type_code;
    if (code == host::code_of(host::type_code::ascii) || code == host::code_of(host::type_code::packed_ascii))
        text += ", " + std::to_string(f.size) + " characters";
    return text;
}

}  // namespace

void print_byte_map(const char* message, bool list_set, const hart::command_data::layout& wire, const std::string& indent,
                    std::ostream& out) {
    using hart::command_data::field_kind;
    out << indent << message << ": ";
    if (!list_set) {
        out << "not set\n";
        return;
    }
    if (wire.fields.empty()) {
        out << "no data\n";
        return;
    }
    out << wire.byte_count << (wire.byte_count == 1 ? " byte\n" : " bytes\n");
    rows table(indent + "  ");
    table.add({"Byte", "Size", "Item", "Type", "Mask", "Qualifiers"});
    for (const hart::command_data::field& f : wire.fields) {
        // Offset 3 with width 2 gives "3-4", width 1 just "3".
        std::string place = f.width == 0 ? "-" : std::to_string(f.offset);
        // Appended piece by piece: GCC 12 at -O3 warns falsely on a literal + std::string here.
        if (f.width > 1) place.append("-").append(std::to_string(f.offset + f.width - 1));
        std::string item = f.name;
        if (f.kind == field_kind::constant) item = std::string("constant ").append(f.constant_value ? std::to_string(*f.constant_value) : "?");
        if (f.kind == field_kind::no_reference) item = "(no reference)";
        std::vector<std::string> qualifiers;
        if (f.info) qualifiers.push_back("info");
        if (f.index) qualifiers.push_back("index");
        std::string last = joined(qualifiers);
        // The Item cell of a field without a reference already says why it carries nothing.
        if (!f.unusable.empty() && f.kind != field_kind::no_reference) append_separated(last, "(cannot carry a value: " + f.unusable + ")", "  ");
        table.add({place, std::to_string(f.width), item, field_type_text(f), f.mask != 0 ? mask_text(f.mask) : "", last});
    }
    table.print(out);
}

}  // namespace host_operations

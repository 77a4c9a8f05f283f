// Byte counts of HART command data.
#include "refhost/hart_layout.h"

namespace refhost::hart_layout {

std::optional<int> value_byte_count(LONG type_code, int size) noexcept {
    switch (type_code) {
        case type_float: return 4;
        case type_integer:
        case type_unsigned_integer:
        case type_enumerated:
        case type_bit_enumerated:
        case type_index:
        case type_ascii: return size;
        case type_packed_ascii: return size * 3 / 4;
        case type_date: return 3;
        default: return std::nullopt;
    }
}

int byte_count(std::span<const data_item> items) noexcept {
    int bytes = 0;
    LONG shared_bits = 0;  // bits of the masked byte in progress; 0 when none is
    for (const data_item& item : items) {
        if (item.constant) {
            shared_bits = 0;
            bytes += 1;
            continue;
        }
        if (!item.has_reference) continue;
        if (item.mask != 0) {
            if (shared_bits == 0 || (shared_bits & item.mask) != 0) {
                bytes += 1;
                shared_bits = 0;
            }
            shared_bits |= item.mask;
            continue;
        }
        shared_bits = 0;
        if (item.type_code) bytes += value_byte_count(*item.type_code, item.size).value_or(0);
    }
    return bytes;
}

}  // namespace refhost::hart_layout

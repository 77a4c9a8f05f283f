// Byte counts of HART command data.
#include "refhost/hart_layout.h"

namespace refhost::hart_layout {

std::optional<int> value_byte_count(LONG code, int size) noexcept {
    using enum host::type_code;
    switch (static_cast<host::type_code>(code)) {
        case float_: return 4;
        case integer:
        case unsigned_integer:
        case enumerated:
        case bit_enumerated:
        case index:
        case ascii: return size;
        case packed_ascii: return size * 3 / 4;
        case date: return 3;
    }
    return std::nullopt;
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

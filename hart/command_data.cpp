// Layout, byte count and codec of HART command data.
#include "hart/command_data.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hart/values.h"
#include "platform/bstr.h"
#include "platform/utf.h"

namespace hart::command_data {
namespace {

using enum host::type_code;

// Integer-like types: big-endian in their size, and the only ones a mask can carry.
bool integer_like(LONG code) noexcept {
    switch (static_cast<host::type_code>(code)) {
        case integer:
        case unsigned_integer:
        case enumerated:
        case bit_enumerated:
        case index: return true;
        default: return false;
    }
}

// Serves error messages only: a type without a name here still gives a readable text, such as
// "type code 99", instead of failing a second time.
std::string type_text(LONG code) {
    switch (static_cast<host::type_code>(code)) {
        case float_: return "FLOAT";
        case integer: return "INTEGER";
        case unsigned_integer: return "UNSIGNED_INTEGER";
        case enumerated: return "ENUMERATED";
        case bit_enumerated: return "BIT_ENUMERATED";
        case index: return "INDEX";
        case ascii: return "ASCII";
        case packed_ascii: return "PACKED_ASCII";
        case date: return "DATE";
    }
    return "type code " + std::to_string(code);
}

// A negative mask converts to a large unsigned number; the buffer holds the prefix, sixteen digits
// and the terminator, so even a 64-bit one is not truncated.
std::string hex_byte(LONG value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%02lX", static_cast<unsigned long>(value));
    return text;
}

// The range is inclusive: offset 11 with width 3 gives "bytes 11-13". A width of 0, which a field
// without a wire form has, reads as a single byte.
std::string bytes_text(int offset, int width) {
    if (width <= 1) return "byte " + std::to_string(offset);
    return "bytes " + std::to_string(offset) + "-" + std::to_string(offset + width - 1);
}

// The field as an error message names it: "`device_id` at bytes 11-13".
std::string where(const field& f) {
    switch (f.kind) {
        case field_kind::constant:
            // A constant may lack its number here, because such a field is unusable and
            // check_usable names it through this very function.
            return "constant " + (f.constant_value ? std::to_string(*f.constant_value) : std::string("(no number)")) + " at " +
                   bytes_text(f.offset, 1);
        case field_kind::no_reference: return "the item without a reference at " + bytes_text(f.offset, 1);
        case field_kind::value: break;
    }
    std::string text = "`" + f.name + "`";
    if (f.mask != 0) text += " (mask " + hex_byte(f.mask) + ")";
    return text + " at " + bytes_text(f.offset, f.width);
}

// Since this never returns, switch cases that end in it need no break or return, as in
// whole_number and text_of.
[[noreturn]] void fail(const field& f, const std::string& why) { throw wire_error(where(f) + ": " + why); }

// Why a value field cannot carry values; empty when it can.
std::string unusable_value(const data_item& item) {
    // Must come first: the tests below dereference the type code. make_layout stores the reason as
    // text instead of throwing, so a layout with unusable fields can still be built and measured.
    if (!item.type_code) return "the variable has no type";
    const LONG code = *item.type_code;
    // A negative size of an integer or text type ends here too, because value_byte_count gives no
    // count for it.
    if (!value_byte_count(code, item.size)) return type_text(code) + " has no wire form";
    if (item.mask != 0) {
        // A masked field takes its bits from exactly one byte whatever the variable's size, so the
        // mask must lie within 0x01 to 0xFF and the size tests below are skipped.
        if (item.mask < 0 || item.mask > 0xFF) return "mask " + hex_byte(item.mask) + " names bits beyond one byte";
        if (!integer_like(code)) return "a mask cannot carry a " + type_text(code) + " value";
        return {};
    }
    // Four bytes is the limit because encode_integer hands its number on as 32 bits; a size of 0
    // would leave no bits to compute a range from.
    if (integer_like(code) && (item.size < 1 || item.size > 4))
        return type_text(code) + " of size " + std::to_string(item.size) + ": a value has 1 to 4 bytes";
    // Four characters of six bits fill three bytes, so 8 characters take 6. A size of 6 would need
    // 4.5 bytes, which the integer division in value_byte_count would cut to 4.
    if (code == host::code_of(packed_ascii) && (item.size < 4 || item.size % 4 != 0))
        return "PACKED_ASCII of " + std::to_string(item.size) + " characters: packing takes whole groups of four";
    if (code == host::code_of(ascii) && item.size < 1) return "ASCII of size " + std::to_string(item.size);
    return {};
}

// The shortest of 15 or 17 significant digits that reads back as `number`.
std::string number_text(double number) {
    // 0.1 prints as "0.1", while 0.1 + 0.2 needs the second pass and prints as
    // 0.30000000000000004. NaN equals nothing, so it also takes the second pass and still prints
    // as NaN.
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", number);
    if (std::strtod(text, nullptr) != number) std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// A whole number from a number variant; throws naming the field otherwise.
std::int64_t whole_number(const field& f, const VARIANT& value) {
    // Integer variants return at once; only the two floating-point types leave the switch for the
    // whole-number test below. 3.0 is therefore accepted as 3, and 3.5 is refused.
    double number = 0;
    switch (value.vt) {
        case VT_I2: return value.iVal;
        case VT_I4: return value.lVal;
        case VT_UI1: return value.bVal;
        case VT_R4: number = value.fltVal; break;
        case VT_R8: number = value.dblVal; break;
        case VT_EMPTY:
        case VT_NULL: fail(f, "the variable has no value");
        case VT_BSTR: fail(f, "the value is text, not a number");
        case VT_BOOL: fail(f, "the value is a Boolean, not a number");
        default: fail(f, "the value has variant type " + std::to_string(value.vt) + ", not a number");
    }
    // Beyond 2^53 a double no longer tells neighbouring whole numbers apart; no field needs it.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0) {
        fail(f, number_text(number) + " is no whole number");
    }
    // The conversion is exact, because the number is now known to be finite, without a fraction
    // and within 2^53.
    return static_cast<std::int64_t>(number);
}

// Returns a view of the variant's own text, not a copy, so the variant must outlive the result.
olestring_view text_of(const field& f, const VARIANT& value) {
    switch (value.vt) {
        case VT_BSTR: return platform::bstr_view(value.bstrVal);
        case VT_EMPTY:
        case VT_NULL: fail(f, "the variable has no value");
        default: fail(f, "the value is not text (variant type " + std::to_string(value.vt) + ")");
    }
}

std::string character_text(OLECHAR c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Relies on check_usable having run: the type code is present and the width is 1 to 4.
void encode_integer(const field& f, const VARIANT& value, std::vector<std::uint8_t>& out) {
    const std::int64_t number = whole_number(f, value);
    const bool is_signed = *f.type_code == host::code_of(integer);
    const int bits = 8 * f.width;
    // One byte holds -128 to 127 as INTEGER and 0 to 255 as any other type. The shifts are done in
    // 64 bits because four unsigned bytes need 1 << 32.
    const std::int64_t low = is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t high = is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    if (number < low || number > high)
        fail(f, std::to_string(number) + " does not fit in " + std::to_string(f.width) + " byte" + (f.width == 1 ? "" : "s") + " of " +
                    type_text(*f.type_code) + " (" + std::to_string(low) + " .. " + std::to_string(high) + ")");
    // The cast wraps modulo 2^32: -2 becomes 0xFFFFFFFE, whose low byte 0xFE is its one-byte form.
    put_unsigned(out, static_cast<std::uint32_t>(number), f.width);  // two's complement for INTEGER
}

void encode_float(const field& f, const VARIANT& value, std::vector<std::uint8_t>& out) {
    float single = 0;
    switch (value.vt) {
        case VT_R4: single = value.fltVal; break;  // as it is, NaN payloads included
        case VT_R8: {
            const double number = value.dblVal;
            // Converting a finite double beyond the range of float is undefined in C++, so it is
            // refused first. Infinities and NaN skip the test and are converted as they are.
            if (std::isfinite(number) && std::fabs(number) > FLT_MAX) {
                fail(f, number_text(number) + " is beyond the range of a single-precision FLOAT");
            }
            single = static_cast<float>(number);
            break;
        }
        // Integer variants arrive here, and whole_number also words the errors for empty, text and
        // Boolean values. Above 2^24 a float can round: 16777217 is sent as 16777216.
        default: single = static_cast<float>(whole_number(f, value));
    }
    put_unsigned(out, std::bit_cast<std::uint32_t>(single), 4);
}

// Each character is checked first, so that one outside the set is refused rather than sent as
// pack_ascii's '?'.
void encode_packed(const field& f, olestring_view text, std::vector<std::uint8_t>& out) {
    std::string checked;
    for (std::size_t i = 0; i < text.size(); ++i) {
        OLECHAR c = text[i];
        if (c >= OLECHAR{'a'} && c <= OLECHAR{'z'}) c = static_cast<OLECHAR>(c - OLECHAR{'a'} + OLECHAR{'A'});
        // Letters are already upper case at this point, so "a" passes as 0x41 while "{" (0x7B) is
        // refused. The message quotes the character as it was given.
        if (c < 0x20 || c > 0x5F)
            fail(f, "character " + character_text(text[i]) + " at position " + std::to_string(i) +
                        " is not in the packed ASCII set (blank to underscore, letters of either case)");
        checked.push_back(static_cast<char>(c));
    }
    // The text may be shorter than the field, so the field's size goes along with it.
    const std::vector<std::uint8_t> packed = pack_ascii(checked, f.size);
    out.insert(out.end(), packed.begin(), packed.end());
}

void encode_ascii(const field& f, olestring_view text, std::vector<std::uint8_t>& out) {
    // Runs over the field, not the text, so that the field's full width is written: "AB" in a
    // field of 4 gives 41 42 20 20.
    for (int i = 0; i < f.size; ++i) {
        const OLECHAR c = i < static_cast<int>(text.size()) ? text[i] : OLECHAR{' '};
        if (c > 0xFF) fail(f, "character " + character_text(c) + " at position " + std::to_string(i) + " is not in ISO 8859-1");
        out.push_back(static_cast<std::uint8_t>(c));
    }
}

void encode_text(const field& f, const VARIANT& value, std::vector<std::uint8_t>& out) {
    const olestring_view text = text_of(f, value);
    // Text that is too long is refused rather than cut; shorter text goes on to be filled up.
    // encode_ascii depends on this, as it would silently drop characters past the field's size.
    if (text.size() > static_cast<std::size_t>(f.size))
        fail(f, std::to_string(text.size()) + " characters where the field holds " + std::to_string(f.size));
    if (*f.type_code == host::code_of(packed_ascii))
        encode_packed(f, text, out);
    else
        encode_ascii(f, text, out);
}

// The bits of a masked value within its byte.
std::uint8_t masked_bits(const field& f, const VARIANT& value) {
    // The value counts from the mask's lowest bit: for mask 0x30 the shift is 4, so 2 becomes
    // 0x20, while 4 would become 0x40, outside the mask, and is refused. The range tests stand
    // before the shift so that a negative or huge number is never shifted.
    const std::int64_t number = whole_number(f, value);
    const int shift = std::countr_zero(static_cast<unsigned>(f.mask));
    if (number < 0 || number > 0xFF || ((number << shift) & ~static_cast<std::int64_t>(f.mask)) != 0)
        fail(f, std::to_string(number) + " does not fit in the mask's bits");
    return static_cast<std::uint8_t>(number << shift);
}

// Runs before any byte is written or read. After it, constants have their number and value fields
// their type code, which the code behind it dereferences without asking.
void check_usable(const layout& wire) {
    for (const field& f : wire.fields)
        if (!f.unusable.empty()) fail(f, f.unusable);
}

// A number as a variant: I2 when it fits in 16 bits, else I4 (the data set's rule).
platform::variant number_variant(const field& f, std::int64_t number) {
    if (number >= INT16_MIN && number <= INT16_MAX) return platform::variant::from_i2(static_cast<SHORT>(number));
    if (number >= INT32_MIN && number <= INT32_MAX) return platform::variant::from_i4(static_cast<LONG>(number));
    // Reached by unsigned four-byte values from 0x80000000 up: 2147483648 is refused rather than
    // turned negative.
    fail(f, "the reply holds " + std::to_string(number) + ", beyond the 32-bit integers a value holds");
}

// Expects exactly the field's own bytes, as decode cuts them out, and a field that passed
// check_usable.
platform::variant decode_value(const field& f, std::span<const std::uint8_t> bytes) {
    const LONG code = *f.type_code;
    if (f.mask != 0) {
        const int shift = std::countr_zero(static_cast<unsigned>(f.mask));
        // The reverse of masked_bits: byte 0x25 under mask 0x30 leaves 0x20, which shifts down to
        // 2.
        return number_variant(f, (bytes[0] & f.mask) >> shift);
    }
    // Text is left out because it can be longer than the eight bytes that fit here; the other
    // types have at most four.
    std::uint64_t raw = 0;
    if (code != host::code_of(ascii) && code != host::code_of(packed_ascii))
        for (std::uint8_t b : bytes) raw = raw << 8 | b;
    if (code == host::code_of(float_)) return platform::variant::from_r4(std::bit_cast<float>(static_cast<std::uint32_t>(raw)));
    if (code == host::code_of(integer)) {
        const int bits = 8 * static_cast<int>(bytes.size());
        // Flipping the sign bit and subtracting its weight extends the sign: for one byte 0xFE,
        // 254 ^ 128 is 126, and 126 - 128 is -2. For 0x05 the two steps cancel out and 5 remains.
        const std::int64_t sign = std::int64_t{1} << (bits - 1);
        return number_variant(f, (static_cast<std::int64_t>(raw) ^ sign) - sign);
    }
    if (code == host::code_of(packed_ascii)) {
        const std::string text = unpack_ascii(bytes);  // 0x20 to 0x5F only
        return platform::variant::from_string(olestring(text.begin(), text.end()));
    }
    // Each byte becomes the character of the same number, as in ISO 8859-1. Blanks that filled up
    // the field stay in the text.
    if (code == host::code_of(ascii)) return platform::variant::from_string(olestring(bytes.begin(), bytes.end()));
    return number_variant(f, static_cast<std::int64_t>(raw));  // unsigned types and DATE
}

}  // namespace

// No result means the type has no wire form or the size is negative; 0 is a valid count for size
// 0. FLOAT and DATE ignore the size.
std::optional<int> value_byte_count(LONG code, int size) noexcept {
    switch (static_cast<host::type_code>(code)) {
        case float_: return 4;
        case date: return 3;
        case integer:
        case unsigned_integer:
        case enumerated:
        case bit_enumerated:
        case index:
        case ascii:
            if (size < 0) return std::nullopt;
            return size;
        case packed_ascii:
            if (size < 0) return std::nullopt;
            return size * 3 / 4;
    }
    return std::nullopt;
}

// Assigns offsets in item order and does not throw for an unusable item: the reason is kept in the
// field, and encode and decode refuse the layout later.
layout make_layout(std::span<const data_item> items) {
    layout result;
    int& bytes = result.byte_count;
    LONG shared_bits = 0;  // bits of the masked byte in progress; 0 when none is
    for (const data_item& item : items) {
        field f;
        f.mask = item.mask;
        f.info = item.info;
        f.index = item.index;
        f.offset = bytes;
        if (item.constant) {
            f.kind = field_kind::constant;
            f.mask = 0;
            f.constant_value = item.constant_value;
            f.width = 1;
            if (!item.constant_value)
                f.unusable = "the constant is no whole number";
            else if (*item.constant_value < 0 || *item.constant_value > 0xFF)
                f.unusable = "the constant does not fit in its byte";
            // A constant closes the shared byte, so a masked item after it starts a new one even
            // if its bits would have fitted.
            shared_bits = 0;
            bytes += 1;
        } else if (!item.has_reference) {
            // Adds nothing to the byte count; the reason below makes encode and decode refuse the
            // whole layout.
            f.kind = field_kind::no_reference;
            f.unusable = "the item has no reference, so what stands there is unknown";
        } else {
            f.name = item.name;
            f.type_code = item.type_code;
            f.size = item.size;
            f.unusable = unusable_value(item);
            if (item.mask != 0) {
                // Consecutive masked items share a byte until their bits overlap: masks 0xF0 and
                // 0x0F go into one byte, and a following 0x80 opens the next.
                if (shared_bits == 0 || (shared_bits & item.mask) != 0) {
                    bytes += 1;
                    shared_bits = 0;
                }
                shared_bits |= item.mask;
                // Replaces the offset set above, which pointed past the shared byte once that byte
                // had been counted.
                f.offset = bytes - 1;
                f.width = 1;
            } else {
                shared_bits = 0;
                // An item without a known width takes no room, so the offsets after it are only
                // provisional; its reason for being unusable is already recorded.
                f.width = item.type_code ? value_byte_count(*item.type_code, item.size).value_or(0) : 0;
                bytes += f.width;
            }
        }
        result.fields.push_back(std::move(f));
    }
    return result;
}

int byte_count(std::span<const data_item> items) { return make_layout(items).byte_count; }

// Writes the fields in order, so the output's length matches each field's offset when its turn
// comes. The first value that is absent or does not fit throws, and no partial result is returned.
std::vector<std::uint8_t> encode(const layout& wire, const value_lookup& values) {
    check_usable(wire);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(wire.byte_count));
    for (const field& f : wire.fields) {
        if (f.kind == field_kind::constant) {
            out.push_back(static_cast<std::uint8_t>(*f.constant_value));
            continue;
        }
        const platform::variant* value = values(f.name);
        if (!value) fail(f, "the variable has no value");
        if (f.mask != 0) {
            // The first field of a shared byte starts it; the others add their bits.
            if (static_cast<int>(out.size()) == f.offset) out.push_back(0);
            // The last byte is the right one because fields sharing a byte follow each other
            // directly. Bits that no mask covers stay 0.
            out.back() = static_cast<std::uint8_t>(out.back() | masked_bits(f, value->get()));
            continue;
        }
        const LONG code = *f.type_code;
        if (code == host::code_of(float_))
            encode_float(f, value->get(), out);
        else if (code == host::code_of(ascii) || code == host::code_of(packed_ascii))
            encode_text(f, value->get(), out);
        else if (code == host::code_of(date)) {
            // Only the 24-bit range is checked, not the calendar. 15 March 2024 is 15 << 16 | 3 <<
            // 8 | 124 = 983932, sent as 0F 03 7C.
            const std::int64_t number = whole_number(f, value->get());
            if (number < 0 || number > 0xFFFFFF) fail(f, std::to_string(number) + " is no DATE (day << 16 | month << 8 | year - 1900)");
            put_unsigned(out, static_cast<std::uint32_t>(number), 3);
        } else
            encode_integer(f, value->get(), out);
    }
    return out;
}

// Accepts only a reply of exactly the layout's length; otherwise the error names the first field
// that is missing or cut off, or counts the surplus bytes.
std::vector<item_value> decode(const layout& wire, std::span<const std::uint8_t> bytes) {
    check_usable(wire);
    const std::size_t needed = static_cast<std::size_t>(wire.byte_count);
    if (bytes.size() != needed) {
        const std::string head = (bytes.empty() ? std::string("the reply is empty") : "the reply has " + std::to_string(bytes.size()) + " bytes") +
                                 " where the layout needs " + std::to_string(needed);
        if (bytes.size() > needed) {
            const std::size_t extra = bytes.size() - needed;
            throw wire_error(head + ": " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") + " beyond the last field");
        }
        for (const field& f : wire.fields) {
            const std::size_t end = static_cast<std::size_t>(f.offset + f.width);
            if (f.width == 0 || end <= bytes.size()) continue;
            // Comparing first keeps the unsigned subtraction from wrapping. For a field at bytes
            // 11-13, a reply of 12 bytes has 1 of its 3 bytes, and one of 11 or fewer has none.
            const std::size_t present = bytes.size() > static_cast<std::size_t>(f.offset) ? bytes.size() - f.offset : 0;
            throw wire_error(head + ": " + where(f) + (present == 0 ? " is missing" : " is cut off after " + std::to_string(present) + " of its " +
                                                                                      std::to_string(f.width) + " bytes"));
        }
        throw wire_error(head);  // unreachable while the fields cover byte_count
    }
    std::vector<item_value> values;
    for (std::size_t i = 0; i < wire.fields.size(); ++i) {
        const field& f = wire.fields[i];
        // Stays within the reply because its length equals byte_count. Fields sharing a byte each
        // get that same byte.
        const auto data = bytes.subspan(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
        if (f.kind == field_kind::constant) {
            // A constant yields no value but must come back as the layout states it; any other
            // byte rejects the whole reply.
            if (data[0] != *f.constant_value) fail(f, "the reply holds " + std::to_string(data[0]));
            continue;
        }
        // The position counts all the layout's fields, constants included, so it can differ from
        // the value's place in this list.
        values.push_back({i, f.name, decode_value(f, data)});
    }
    return values;
}

}  // namespace hart::command_data

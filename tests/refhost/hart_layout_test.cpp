// HART wire layout: where each data item stands, byte counts of command-shaped messages, the
// encoding and decoding of every type, and the values and replies the codec refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "refhost/hart_layout.h"
#include "refhost/objects.h"
#include "test_support.h"

namespace refhost_test {
namespace {

using namespace hart::command_data;
using namespace refhost::hart_layout;
using host::type_code;

// Builds an item as it looks once its variable's type is known. A mask of 0 means the item takes
// whole bytes. FLOAT items below are given size 0 and still get four bytes, as their width follows
// from the type.
data_item value(const std::string& name, type_code code, int size, LONG mask = 0) {
    data_item item;
    item.has_reference = true;
    item.name = name;
    item.type_code = host::code_of(code);
    item.size = size;
    item.mask = mask;
    return item;
}
// A constant has neither a name nor a reference. It takes one byte, and encoding needs no value
// for it.
data_item constant(LONG number) {
    data_item item;
    item.constant = true;
    item.constant_value = number;
    return item;
}
// A default item is neither a constant nor a reference, which is how an item whose reference could
// not be resolved appears.
data_item no_reference() { return {}; }
// Has a name but leaves the type code at its default, as for a variable whose type is not known.
data_item untyped(const std::string& name) {
    data_item item;
    item.has_reference = true;
    item.name = name;
    return item;
}

// Takes two digits at a time, so "0f01" gives 0x0F and 0x01. An odd last digit would be dropped,
// so the hex in the cases must have an even length. Empty text gives an empty reply.
std::vector<std::uint8_t> bytes_of(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
std::string hex_of(const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    // Two digits and the terminating NUL that snprintf writes.
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// The value a variant holds, for comparing: its type and its bits or text.
std::string variant_key(const VARIANT& v) {
    // A FLOAT is compared by its bits, because a NaN is unequal to itself and a decimal text could
    // hide a difference in the last bits. The type is part of the key, so an I2 5 and an I4 5
    // differ.
    switch (v.vt) {
        case VT_I2: return "I2 " + std::to_string(v.iVal);
        case VT_I4: return "I4 " + std::to_string(v.lVal);
        case VT_R4: return "R4 bits " + std::to_string(std::bit_cast<std::uint32_t>(v.fltVal));
        case VT_BSTR: return "BSTR \"" + platform::to_utf8(platform::bstr_view(v.bstrVal)) + "\"";
        default: return "vt " + std::to_string(v.vt);
    }
}

// Turns a refusal into its text, so that a case can compare the whole message. Only wire_error is
// caught: another exception leaves the function and fails the test. Success gives a text that
// matches none of the expected messages.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const wire_error& error) {
        return error.what();
    }
    return "(no error)";
}

// A case's title as its test name.
struct case_name {
    // Test names may hold only letters, digits and underscores, so "3-byte UNSIGNED_INTEGER
    // device_id" becomes "3_byte_UNSIGNED_INTEGER_device_id". Two titles of one suite must still
    // differ after this replacement.
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // outside ASCII can have.
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    }
};

// The items of the replies of commands 0 (and 11) and 13, and of command 144's reply for
// parameter 153, with the types of their variables.
std::vector<data_item> command_0_reply() {
    // Thirteen items in 14 bytes: masks 248 (0xF8) and 7 (0x07) do not overlap, so
    // hardware_revision and physical_signaling_code share byte 9, while device_id takes three
    // bytes at the end. Tests below rely on this order and on the constant at byte 2.
    return {value("response_code", type_code::enumerated, 1), value("device_status", type_code::bit_enumerated, 1), constant(254),
            value("manufacturer_id", type_code::enumerated, 1), value("device_type", type_code::enumerated, 1),
            value("request_preambles", type_code::unsigned_integer, 1), value("universal_revision", type_code::unsigned_integer, 1),
            value("transmitter_revision", type_code::unsigned_integer, 1), value("software_revision", type_code::unsigned_integer, 1),
            value("hardware_revision", type_code::unsigned_integer, 1, 248), value("physical_signaling_code", type_code::enumerated, 1, 7),
            value("device_flags", type_code::bit_enumerated, 1), value("device_id", type_code::unsigned_integer, 3)};
}
std::vector<data_item> command_13_reply() {
    // The sizes of PACKED_ASCII count characters, and four characters pack into three bytes: 8
    // take 6 and 16 take 12. With the two status bytes and the date that makes 1 + 1 + 6 + 12 + 3
    // = 23.
    return {value("response_code", type_code::enumerated, 1), value("device_status", type_code::bit_enumerated, 1),
            value("tag", type_code::packed_ascii, 8), value("descriptor", type_code::packed_ascii, 16), value("date", type_code::date, 3)};
}

// ---- where the items stand

struct layout_case {
    const char* what;
    // Without this the test framework would print a failing case's parameter as raw bytes. The
    // title is enough to find it.
    friend void PrintTo(const layout_case& c, std::ostream* out) { *out << c.what; }
    std::vector<data_item> items;
    int bytes;
    std::vector<std::pair<int, int>> places;  // offset and width of every field
};

class layouts : public ::testing::TestWithParam<layout_case> {};

// The byte count is computed in two ways, from the finished layout and straight from the items,
// and both must agree with the case.
TEST_P(layouts, place_every_item_and_count_the_bytes) {
    const layout wire = make_layout(GetParam().items);
    EXPECT_EQ(wire.byte_count, GetParam().bytes);
    EXPECT_EQ(byte_count(GetParam().items), GetParam().bytes);
    std::vector<std::pair<int, int>> places;
    for (const field& f : wire.fields) places.emplace_back(f.offset, f.width);
    EXPECT_EQ(places, GetParam().places);
}

// Each pair is an offset and a width, in the order of the items. In "no reference between masks",
// `a` takes byte 0, the item without a reference stands at 1 with width 0, `b` goes back to byte 0
// because 0x07 does not overlap 0xF8, and the FLOAT follows at 1: five bytes in all. In
// "overlapping masks", 0x10 is already part of 0xF0, so `b` starts a new byte.
INSTANTIATE_TEST_SUITE_P(
    cases, layouts,
    ::testing::Values(
        layout_case{"command 0 reply", command_0_reply(), 14,
                    {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {9, 1}, {10, 1}, {11, 3}}},
        layout_case{"command 144 reply for security_locking",
                    {value("response_code", type_code::enumerated, 1), value("device_status", type_code::bit_enumerated, 1),
                     value("variable_array_index", type_code::index, 1), value("nul_unit", type_code::enumerated, 1),
                     value("security_locking", type_code::unsigned_integer, 2)},
                    6,
                    {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}}},
        layout_case{"command 11 request", {value("tag", type_code::packed_ascii, 8)}, 6, {{0, 6}}},
        layout_case{"command 13 reply", command_13_reply(), 23, {{0, 1}, {1, 1}, {2, 6}, {8, 12}, {20, 3}}},
        layout_case{"FLOAT, INTEGER, ASCII",
                    {value("f", type_code::float_, 0), value("i", type_code::integer, 2), value("a", type_code::ascii, 8)},
                    14,
                    {{0, 4}, {4, 2}, {6, 8}}},
        // Masks share a byte until one overlaps; an unmasked item or a constant ends the byte.
        layout_case{"overlapping masks",
                    {value("a", type_code::unsigned_integer, 1, 0xF0), value("b", type_code::unsigned_integer, 1, 0x10)},
                    2,
                    {{0, 1}, {1, 1}}},
        layout_case{"masks around a plain item",
                    {value("a", type_code::unsigned_integer, 1, 0xF0), value("b", type_code::unsigned_integer, 1),
                     value("c", type_code::unsigned_integer, 1, 0x0F)},
                    3,
                    {{0, 1}, {1, 1}, {2, 1}}},
        layout_case{"masks around a constant",
                    {value("a", type_code::unsigned_integer, 1, 0xF0), constant(1), value("c", type_code::unsigned_integer, 1, 0x0F)},
                    3,
                    {{0, 1}, {1, 1}, {2, 1}}},
        // Items without a reference or without a type take no byte and keep a shared byte.
        layout_case{"no reference between masks",
                    {value("a", type_code::unsigned_integer, 1, 0xF8), no_reference(), value("b", type_code::enumerated, 1, 0x07),
                     value("c", type_code::float_, 0)},
                    5,
                    {{0, 1}, {1, 0}, {0, 1}, {1, 4}}},
        layout_case{"variable without a type", {untyped("u"), value("f", type_code::float_, 0)}, 4, {{0, 0}, {0, 4}}},
        layout_case{"nothing", {}, 0, {}}),
    case_name{});

// ---- encoding and decoding every type

struct codec_case {
    // The value going in and the one coming out are given separately, because decoding picks the
    // variant type from the wire type and the number, not from what was encoded.
    const char* what;
    friend void PrintTo(const codec_case& c, std::ostream* out) { *out << c.what; }
    data_item item;
    platform::variant value;
    std::string wire;     // hex
    std::string decoded;  // variant_key of the decoded value
};

// Converts to UTF-16 first, since a variant's text is a BSTR.
platform::variant text_value(const char* utf8) { return platform::variant::from_string(platform::from_utf8(utf8)); }

class codec : public ::testing::TestWithParam<codec_case> {};

TEST_P(codec, lays_the_value_out_and_reads_it_back) {
    const codec_case& c = GetParam();
    const layout wire = make_layout(std::vector<data_item>{c.item});
    // The layout has a single item, so the lookup can ignore the name it is asked for.
    const std::vector<std::uint8_t> encoded = encode(wire, [&](std::string_view) { return &c.value; });
    EXPECT_EQ(hex_of(encoded), c.wire);
    // Decoding refuses a reply of another length, so a wrong length stops the test here with the
    // clearer message.
    ASSERT_EQ(encoded.size(), static_cast<std::size_t>(wire.byte_count));
    const std::vector<item_value> values = decode(wire, encoded);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, c.item.name);
    EXPECT_EQ(variant_key(values[0].value.get()), c.decoded);
}

using v = platform::variant;
// Integers go out high byte first: 300 is 0x012C. They come back as I2 when they fit in 16 bits
// signed and otherwise as I4, hence I2 for 153 and I4 for 65535. PACKED_ASCII keeps the low six
// bits of each character: "TT-1" is 010100 010100 101101 110001, which regroups to 51 4b 71. A
// blank is 100000, so four of them give 82 08 20. The NaN has its quiet bit clear, and a
// conversion to double and back could set it.
INSTANTIATE_TEST_SUITE_P(
    types, codec,
    ::testing::Values(
        codec_case{"negative INTEGER", value("x", type_code::integer, 2), v::from_i2(-2), "fffe", "I2 -2"},
        codec_case{"smallest INTEGER of one byte", value("x", type_code::integer, 1), v::from_i2(-128), "80", "I2 -128"},
        codec_case{"INTEGER of four bytes", value("x", type_code::integer, 4), v::from_i4(-100000), "fffe7960", "I4 -100000"},
        codec_case{"3-byte UNSIGNED_INTEGER device_id", value("device_id", type_code::unsigned_integer, 3), v::from_i4(16777215), "ffffff",
                   "I4 16777215"},
        codec_case{"UNSIGNED_INTEGER beyond 16 bits signed", value("x", type_code::unsigned_integer, 2), v::from_i4(65535), "ffff", "I4 65535"},
        codec_case{"ENUMERATED from a whole double", value("x", type_code::enumerated, 2), v::from_r8(300.0), "012c", "I2 300"},
        codec_case{"BIT_ENUMERATED", value("x", type_code::bit_enumerated, 1), v::from_ui1(0x81), "81", "I2 129"},
        codec_case{"INDEX", value("variable_array_index", type_code::index, 1), v::from_i2(153), "99", "I2 153"},
        codec_case{"FLOAT from single precision", value("x", type_code::float_, 0), v::from_r4(0.1f), "3dcccccd",
                   "R4 bits " + std::to_string(std::bit_cast<std::uint32_t>(0.1f))},
        codec_case{"FLOAT from double precision", value("x", type_code::float_, 0), v::from_r8(-1234.5678), "c49a522b",
                   "R4 bits " + std::to_string(0xc49a522bu)},
        codec_case{"FLOAT NaN of HART keeps its bits", value("x", type_code::float_, 0), v::from_r4(std::bit_cast<float>(0x7fa00000u)),
                   "7fa00000", "R4 bits " + std::to_string(0x7fa00000u)},
        codec_case{"FLOAT from an integer", value("x", type_code::float_, 0), v::from_i2(-3), "c0400000",
                   "R4 bits " + std::to_string(0xc0400000u)},
        codec_case{"DATE 15 January 2024", value("date", type_code::date, 3), v::from_i4(15 << 16 | 1 << 8 | 124), "0f017c",
                   "I4 " + std::to_string(15 << 16 | 1 << 8 | 124)},
        codec_case{"PACKED_ASCII upper-cased and padded", value("tag", type_code::packed_ascii, 8), text_value("tt-101"), "514b71c31820",
                   "BSTR \"TT-101  \""},
        codec_case{"PACKED_ASCII ends of its set", value("x", type_code::packed_ascii, 4), text_value("@_ ?"), "01f83f", "BSTR \"@_ ?\""},
        codec_case{"empty PACKED_ASCII all blanks", value("x", type_code::packed_ascii, 4), text_value(""), "820820", "BSTR \"    \""},
        codec_case{"ASCII padded, case kept", value("x", type_code::ascii, 8), text_value("Ab\xc3\xa9"), "4162e92020202020",
                   "BSTR \"Ab\xc3\xa9     \""}),
    case_name{});

TEST(hart_messages, command_0_reply_from_a_data_set_with_two_masked_items_in_one_byte) {
    // The data set names the variables only. The constant 254 is not in it and must come from the
    // layout.
    const refhost::data_set values = refhost::parse_data_set(R"({
        "response_code": 0, "device_status": 64, "manufacturer_id": 158, "device_type": 212,
        "request_preambles": 5, "universal_revision": 5, "transmitter_revision": 2, "software_revision": 3,
        "hardware_revision": 5, "physical_signaling_code": 3, "device_flags": 1, "device_id": 16777215})",
                                                             "test");
    const layout wire = make_layout(command_0_reply());
    const std::vector<std::uint8_t> bytes = encode(wire, values);
    // hardware_revision 5 in bits 7-3 and physical_signaling_code 3 in bits 2-0 of byte 9.
    EXPECT_EQ(hex_of(bytes), "0040fe9ed4050502032b01ffffff");

    std::vector<item_value> decoded = decode(wire, bytes);
    ASSERT_EQ(decoded.size(), 12u);  // every item but the constant
    for (const item_value& item : decoded) {
        const platform::variant* original = values.find(item.name);
        ASSERT_NE(original, nullptr) << item.name;
        // Compared as numbers, because the variant types of the parsed data set need not be those
        // that decoding chooses.
        EXPECT_EQ(platform::numeric_value(item.value.get()), platform::numeric_value(original->get())) << item.name;
        // `field` is an index into the layout, not into the decoded values. The two drift apart
        // after the constant: decoded[8] is hardware_revision, which is field 9.
        EXPECT_EQ(wire.fields[item.field].name, item.name);
    }
    // Bits no mask names are ignored on the way in.
    std::vector<std::uint8_t> noisy = bytes;
    noisy[9] = 0xff;
    decoded = decode(wire, noisy);
    // Each mask takes its own bits and moves them down: 0xFF & 0xF8 shifted right by 3 is 31, and
    // 0xFF & 0x07 is 7. Neither value picks up bits of its neighbour.
    EXPECT_EQ(variant_key(decoded[8].value.get()), "I2 31");
    EXPECT_EQ(variant_key(decoded[9].value.get()), "I2 7");
}

// Covers texts shorter than their fields: seven characters are padded to 8 and twelve to 16, and
// both come back in upper case with their blanks. The message has 6 + 12 + 3 = 21 bytes.
TEST(hart_messages, command_18_request_of_tag_descriptor_and_date) {
    const refhost::data_set values = refhost::parse_data_set(
        R"({"tag": "qrv-410", "descriptor": "Boiler inlet", "date": 983420})", "test");
    const std::vector<data_item> items{value("tag", type_code::packed_ascii, 8), value("descriptor", type_code::packed_ascii, 16),
                                       value("date", type_code::date, 3)};
    const layout wire = make_layout(items);
    const std::vector<std::uint8_t> bytes = encode(wire, values);
    ASSERT_EQ(bytes.size(), 21u);
    // The date 983420 is 15 << 16 | 1 << 8 | 124, that is 15 January 2024, and its three parts can
    // be read off the bytes 0f 01 7c.
    EXPECT_EQ(hex_of({bytes.end() - 3, bytes.end()}), "0f017c");
    const std::vector<item_value> decoded = decode(wire, bytes);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(variant_key(decoded[0].value.get()), "BSTR \"QRV-410 \"");
    EXPECT_EQ(variant_key(decoded[1].value.get()), "BSTR \"BOILER INLET    \"");
    EXPECT_EQ(variant_key(decoded[2].value.get()), "I4 983420");
}

// ---- what the codec refuses

struct refusal_case {
    const char* what;
    friend void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.what; }
    std::vector<data_item> items;
    // A name that is absent here makes the lookup return null, while an empty variant is found but
    // holds nothing. Both lead to the same message.
    std::map<std::string, platform::variant> values;
    const char* message;  // the whole message
};

class refused_values : public ::testing::TestWithParam<refusal_case> {};

TEST_P(refused_values, name_the_item_and_its_bytes) {
    const refusal_case& c = GetParam();
    // Stands outside error_of on purpose: even a layout that cannot carry values is built without
    // an error, and the refusal comes from encoding.
    const layout wire = make_layout(c.items);
    EXPECT_EQ(error_of([&] {
                  encode(wire, [&](std::string_view name) -> const platform::variant* {
                      // The map's keys are strings, so the view is copied for the search. The
                      // pointer returned refers into the case itself, which outlives the call.
                      auto found = c.values.find(std::string(name));
                      return found == c.values.end() ? nullptr : &found->second;
                  });
              }),
              c.message);
}

// Many cases sit just past a limit: 256 for an unsigned byte, 128 for a signed one, 0x1000000 for
// the 24 bits of a DATE, and 32 for mask 0xF8, whose five bits end at 31. Positions in a text
// count from zero, so the "~" of "ab~" is at 2. A message names the mask only where the item has
// one, and gives a range of bytes only where the field is wider than one.
INSTANTIATE_TEST_SUITE_P(
    cases, refused_values,
    ::testing::Values(
        refusal_case{"missing value", {value("x", type_code::float_, 0)}, {}, "`x` at bytes 0-3: the variable has no value"},
        refusal_case{"empty value", {value("x", type_code::unsigned_integer, 1)}, {{"x", v()}}, "`x` at byte 0: the variable has no value"},
        refusal_case{"text for a number", {value("x", type_code::enumerated, 1)}, {{"x", text_value("5")}}, "`x` at byte 0: the value is text, not a number"},
        refusal_case{"number for a text", {value("x", type_code::ascii, 8)}, {{"x", v::from_i2(5)}}, "`x` at bytes 0-7: the value is not text (variant type 2)"},
        refusal_case{"Boolean", {value("x", type_code::enumerated, 1)}, {{"x", v::from_bool(true)}}, "`x` at byte 0: the value is a Boolean, not a number"},
        refusal_case{"fraction for an integer", {value("x", type_code::integer, 2)}, {{"x", v::from_r8(2.5)}}, "`x` at bytes 0-1: 2.5 is no whole number"},
        refusal_case{"unsigned too large", {value("x", type_code::unsigned_integer, 1)}, {{"x", v::from_i2(256)}},
                     "`x` at byte 0: 256 does not fit in 1 byte of UNSIGNED_INTEGER (0 .. 255)"},
        refusal_case{"negative unsigned", {value("x", type_code::enumerated, 2)}, {{"x", v::from_i2(-1)}},
                     "`x` at bytes 0-1: -1 does not fit in 2 bytes of ENUMERATED (0 .. 65535)"},
        refusal_case{"INTEGER too large", {value("x", type_code::integer, 1)}, {{"x", v::from_i2(128)}},
                     "`x` at byte 0: 128 does not fit in 1 byte of INTEGER (-128 .. 127)"},
        refusal_case{"FLOAT beyond single precision", {value("x", type_code::float_, 0)}, {{"x", v::from_r8(1e39)}},
                     "`x` at bytes 0-3: 1e+39 is beyond the range of a single-precision FLOAT"},
        refusal_case{"DATE beyond three bytes", {value("x", type_code::date, 3)}, {{"x", v::from_i4(0x1000000)}},
                     "`x` at bytes 0-2: 16777216 is no DATE (day << 16 | month << 8 | year - 1900)"},
        refusal_case{"text too long", {value("tag", type_code::packed_ascii, 8)}, {{"tag", text_value("TOOLONGTAG")}},
                     "`tag` at bytes 0-5: 10 characters where the field holds 8"},
        refusal_case{"character outside packed ASCII", {value("tag", type_code::packed_ascii, 8)}, {{"tag", text_value("ab~")}},
                     "`tag` at bytes 0-5: character U+007E at position 2 is not in the packed ASCII set (blank to underscore, letters of either case)"},
        refusal_case{"character outside ISO 8859-1", {value("x", type_code::ascii, 4)}, {{"x", text_value("\xe2\x82\xac")}},
                     "`x` at bytes 0-3: character U+20AC at position 0 is not in ISO 8859-1"},
        refusal_case{"value wider than its mask",
                     {value("hardware_revision", type_code::unsigned_integer, 1, 248), value("physical_signaling_code", type_code::enumerated, 1, 7)},
                     {{"hardware_revision", v::from_i2(32)}, {"physical_signaling_code", v::from_i2(1)}},
                     "`hardware_revision` (mask 0xF8) at byte 0: 32 does not fit in the mask's bits"},
        // Layouts that cannot carry values at all.
        refusal_case{"item without reference", {no_reference()}, {}, "the item without a reference at byte 0: the item has no reference, so what stands there is unknown"},
        refusal_case{"variable without type", {untyped("u")}, {{"u", v::from_i2(1)}}, "`u` at byte 0: the variable has no type"},
        refusal_case{"type without wire form", {value("x", static_cast<type_code>(9), 1)}, {{"x", v::from_i2(1)}},
                     "`x` at byte 0: type code 9 has no wire form"},
        refusal_case{"mask on a FLOAT", {value("x", type_code::float_, 0, 0x0F)}, {{"x", v::from_i2(1)}}, "`x` (mask 0x0F) at byte 0: a mask cannot carry a FLOAT value"},
        refusal_case{"mask beyond a byte", {value("x", type_code::unsigned_integer, 1, 0x1F0)}, {{"x", v::from_i2(1)}},
                     "`x` (mask 0x1F0) at byte 0: mask 0x1F0 names bits beyond one byte"},
        refusal_case{"packed text not in groups of four", {value("x", type_code::packed_ascii, 6)}, {{"x", text_value("A")}},
                     "`x` at bytes 0-3: PACKED_ASCII of 6 characters: packing takes whole groups of four"},
        refusal_case{"integer wider than four bytes", {value("x", type_code::unsigned_integer, 5)}, {{"x", v::from_i2(1)}},
                     "`x` at bytes 0-4: UNSIGNED_INTEGER of size 5: a value has 1 to 4 bytes"},
        refusal_case{"constant beyond a byte", {constant(300)}, {}, "constant 300 at byte 0: the constant does not fit in its byte"}),
    case_name{});

// The counterpart of refusal_case for the other direction: the layout is sound in most cases and
// the bytes are at fault.
struct reply_case {
    const char* what;
    friend void PrintTo(const reply_case& c, std::ostream* out) { *out << c.what; }
    std::vector<data_item> items;
    std::string reply;    // hex
    const char* message;  // the whole message
};

class malformed_replies : public ::testing::TestWithParam<reply_case> {};

TEST_P(malformed_replies, are_refused_with_the_reason) {
    const reply_case& c = GetParam();
    const layout wire = make_layout(c.items);
    // On the heap and exactly as long as the reply, so that the sanitizer build sees any read beyond.
    const std::vector<std::uint8_t> bytes = bytes_of(c.reply);
    // Only the decoding is inside error_of, so a failure while building the layout could not pass
    // for the expected refusal.
    EXPECT_EQ(error_of([&] { decode(wire, bytes); }), c.message);
}

// For a short reply the message names the first item that is not complete. Five bytes of command
// 13 leave `tag`, which starts at byte 2, with 3 of its 6; 22 bytes leave the date with 2 of its
// 3. The wrong constant is 0xFD, 253 instead of 254, in a reply of the right length. 4294967295
// fits in its four wire bytes but not in a signed 32-bit integer, so it is refused instead of
// turning into -1.
INSTANTIATE_TEST_SUITE_P(
    cases, malformed_replies,
    ::testing::Values(
        reply_case{"empty", command_13_reply(), "", "the reply is empty where the layout needs 23: `response_code` at byte 0 is missing"},
        reply_case{"one byte short", command_13_reply(), "0000" "514b71c31820" "000000000000000000000000" "0f01",
                   "the reply has 22 bytes where the layout needs 23: `date` at bytes 20-22 is cut off after 2 of its 3 bytes"},
        reply_case{"longer than the layout", command_13_reply(), "0000" "514b71c31820" "000000000000000000000000" "0f017c" "00",
                   "the reply has 24 bytes where the layout needs 23: 1 byte beyond the last field"},
        reply_case{"truncated packed ASCII", command_13_reply(), "0000" "514b71",
                   "the reply has 5 bytes where the layout needs 23: `tag` at bytes 2-7 is cut off after 3 of its 6 bytes"},
        reply_case{"other constant", command_0_reply(), "0000fd9ed4050502032801ffffff", "constant 254 at byte 2: the reply holds 253"},
        reply_case{"unsigned beyond what a value holds", {value("x", type_code::unsigned_integer, 4)}, "ffffffff",
                   "`x` at bytes 0-3: the reply holds 4294967295, beyond the 32-bit integers a value holds"},
        reply_case{"item without reference", {value("a", type_code::enumerated, 1), no_reference()}, "00",
                   "the item without a reference at byte 1: the item has no reference, so what stands there is unknown"}),
    case_name{});

// ---- layouts from the host's objects

class item_lists : public ::testing::Test {
protected:
    // Objects are created in the context of the fixture's session. Those a test holds are locals,
    // so they are released before the session ends.
    template <class T>
    com_ptr<T> make() {
        return refhost::make_object<T>(host.context());
    }
    // Builds an item that refers to a variable by name. It carries no type or size, since those
    // have to come from the lookup given to make_layout.
    com_ptr<refhost::DDDataItem> reference(const char* name, LONG mask = 0) {
        auto item = make<refhost::DDDataItem>();
        item->kind.set(host::code_of(host::data_item_kind::reference));
        auto ref = make<refhost::DDItemRef>();
        ref->name.set(name);
        item->reference.set(ref);
        item->mask.set(mask);
        return item;
    }
    refhost::session host;
};

TEST_F(item_lists, become_fields_with_the_types_the_lookup_gives) {
    auto list = make<refhost::DDDataItemList>();
    auto index = reference("variable_array_index");
    index->info_flag.set(true);
    index->index_flag.set(true);
    auto unit = reference("nul_unit");
    unit->info_flag.set(true);
    // An item of the reference kind whose reference is null. It must become a no_reference field
    // and not be taken for a variable with an empty name.
    auto failed = make<refhost::DDDataItem>();
    failed->kind.set(host::code_of(host::data_item_kind::reference));
    failed->reference.set(nullptr);
    auto fixed = make<refhost::DDDataItem>();
    fixed->kind.set(host::code_of(host::data_item_kind::constant));
    // The constant is stored as a variant here and must arrive in the field as the plain number
    // 254.
    fixed->constant.set(platform::variant::from_i2(254));
    list->entries = {index, unit, reference("security_locking"), failed, fixed, reference("hardware_revision", 248)};

    std::vector<std::string> asked;
    // The lookup records every name it is asked for. It gives security_locking two bytes and the
    // other variables one, so a type assigned to the wrong item would shift the offsets checked
    // below.
    const layout wire = make_layout(list.get(), [&](std::string_view name) -> variable_type {
        asked.emplace_back(name);
        if (name == "security_locking") return {host::code_of(type_code::unsigned_integer), 2};
        return {host::code_of(type_code::enumerated), 1};
    });
    // Four names for six entries: neither the item without a reference nor the constant has a
    // variable to look up.
    EXPECT_EQ(asked, (std::vector<std::string>{"variable_array_index", "nul_unit", "security_locking", "hardware_revision"}));
    // The index takes byte 0, the unit byte 1, security_locking bytes 2 and 3, the item without a
    // reference none, the constant byte 4 and the masked hardware_revision byte 5.
    EXPECT_EQ(wire.byte_count, 6);
    ASSERT_EQ(wire.fields.size(), 6u);
    EXPECT_TRUE(wire.fields[0].info && wire.fields[0].index);
    EXPECT_TRUE(wire.fields[1].info && !wire.fields[1].index);
    EXPECT_EQ(wire.fields[2].name, "security_locking");
    EXPECT_EQ(std::make_pair(wire.fields[2].offset, wire.fields[2].width), std::make_pair(2, 2));
    EXPECT_EQ(wire.fields[3].kind, field_kind::no_reference);
    EXPECT_EQ(wire.fields[4].kind, field_kind::constant);
    EXPECT_EQ(wire.fields[4].constant_value, 254);
    EXPECT_EQ(wire.fields[5].mask, 248);
    EXPECT_EQ(wire.fields[5].offset, 5);

    // A null list gives an empty layout and not an error, so a caller may pass on a list that is
    // not there.
    EXPECT_TRUE(make_layout(nullptr, [](std::string_view) { return variable_type{}; }).fields.empty());
}

}  // namespace
}  // namespace refhost_test

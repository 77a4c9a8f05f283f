// HART frames on their own: what the codec writes, what it reads back, and that a frame cut short
// anywhere is read as incomplete without reading past its end.
#include <gtest/gtest.h>

#include "hart/frame.h"
#include "hart/values.h"

namespace {

using hart::bytes;

// Checks the HART codec from both sides: requests are compared byte for byte, then frames are
// encoded, damaged or cut, and read back. hart::read reports a status with what it could read,
// while read_reply and read_reply_to build on a complete frame and give either a reply or a text
// saying why there is none. The last tests cover the hex text and the packed six-bit characters.
TEST(frame_codec, writes_preambles_delimiter_address_count_data_and_parity) {
    const auto to = hart::address::long_form(158, 212, 100001);
    const bytes wire = hart::encode_request(to, 1, bytes{0xAB}, 3);
    // 0x9E: primary master, manufacturer 158's low six bits (0x1E); 100001 = 0x0186A1.
    const bytes expected{0xFF, 0xFF, 0xFF, 0x82, 0x9E, 0xD4, 0x01, 0x86, 0xA1, 0x01, 0x01, 0xAB,
                         0x82 ^ 0x9E ^ 0xD4 ^ 0x01 ^ 0x86 ^ 0xA1 ^ 0x01 ^ 0x01 ^ 0xAB};
    // The bytes after the preambles are delimiter, five address bytes, command, data count and
    // data. The check byte is the XOR of these and leaves the preambles out.
    EXPECT_EQ(wire, expected);

    // The smallest request: no preambles, one address byte, no data. Command and count are 0, so
    // the check byte comes to 0x02 ^ 0x03 = 0x01.
    const bytes short_wire = hart::encode_request(hart::address::short_form(3, false), 0, {}, 0);
    EXPECT_EQ(short_wire, (bytes{0x02, 0x03, 0x00, 0x00, 0x02 ^ 0x03}));
}

TEST(frame_codec, reads_back_what_it_wrote_and_tells_bad_parity_and_trailing_bytes) {
    const auto to = hart::address::long_form(158, 212, 100001, false, true);
    bytes wire = hart::encode_request(to, 145, bytes{153, 251, 0x02, 0x47}, 5);
    wire.push_back(0x00);  // noise after the frame
    hart::read_frame in = hart::read(wire);
    EXPECT_EQ(in.status, hart::read_status::complete);
    EXPECT_EQ(in.preambles, 5);
    EXPECT_TRUE(in.content.to.same_device(to));
    EXPECT_FALSE(in.content.to.primary_master());
    EXPECT_TRUE(in.content.to.burst());
    EXPECT_EQ(in.content.command, 145);
    EXPECT_EQ(in.content.data, (bytes{153, 251, 0x02, 0x47}));
    EXPECT_EQ(in.trailing, 1u);

    // The noise byte is last, so the check byte is the one before it.
    wire[wire.size() - 2] ^= 0x01;  // the check byte
    EXPECT_EQ(hart::read(wire).status, hart::read_status::bad_parity);
}

TEST(frame_codec, any_cut_of_a_frame_is_incomplete_and_a_foreign_start_is_no_frame) {
    const bytes wire = hart::encode_request(hart::address::long_form(158, 212, 1), 17, bytes(24, 0x41), 5);
    // The whole frame is 5 + 1 + 5 + 1 + 1 + 24 + 1 = 38 bytes, so the cuts run from 0 to 37, the
    // empty input included.
    for (std::size_t length = 0; length < wire.size(); ++length) {
        // A copy of exactly that length, so that the sanitizers see any read past it.
        const bytes cut(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(length));
        const hart::read_frame in = hart::read(cut);
        EXPECT_EQ(in.status, hart::read_status::incomplete) << length;
        // The address is known once 5 preambles, the delimiter and 5 address bytes are there, from
        // 11 bytes on, even though the frame is incomplete.
        EXPECT_EQ(in.address_read, length >= 5 + 1 + 5) << length;
    }
    for (std::uint8_t delimiter : {0x00, 0x03, 0x12, 0xC2, 0x42})
        EXPECT_EQ(hart::read(bytes{0xFF, delimiter, 0x80, 0, 0, 0}).status, hart::read_status::bad_delimiter) << int(delimiter);
}

TEST(frame_codec, reply_reader_takes_only_complete_replies) {
    // A reply's data starts with two status bytes: 0 and 0x20 are taken off as the status, and 32
    // is left as data.
    hart::frame reply_frame{hart::delimiter_reply_long, hart::address::long_form(158, 212, 1), 1, bytes{0, 0x20, 32}};
    const bytes good = hart::encode_frame(reply_frame, 2);
    auto read = hart::read_reply(good);
    ASSERT_TRUE(std::holds_alternative<hart::reply>(read));
    const auto& reply = std::get<hart::reply>(read);
    EXPECT_FALSE(reply.comm_error);
    EXPECT_EQ(reply.device_status, 0x20);
    EXPECT_EQ(reply.data, bytes{32});

    struct case_ {
        const char* what;
        bytes wire;
    };
    bytes bad_parity = good;
    bad_parity.back() ^= 0x10;
    // Encoded with a correct check byte, so the frame itself is complete; it is refused because a
    // reply needs two status bytes.
    reply_frame.data = {0x88};
    const bytes one_status_byte = hart::encode_frame(reply_frame, 2);
    const case_ cases[] = {
        {"cut", bytes(good.begin(), good.end() - 1)},
        {"parity", bad_parity},
        {"a request", hart::encode_request(hart::address::long_form(158, 212, 1), 1, {}, 2)},
        {"one status byte", one_status_byte},
    };
    for (const case_& c : cases) EXPECT_TRUE(std::holds_alternative<std::string>(hart::read_reply(c.wire))) << c.what;
}

TEST(frame_codec, a_reply_must_answer_the_request_it_is_read_for) {
    const hart::address to = hart::address::long_form(158, 212, 0x0186A1);
    auto reply_from = [](hart::address from, std::uint8_t command) {
        return hart::encode_frame({hart::delimiter_reply_long, from, command, bytes{0, 0x40, 0x12}}, 2);
    };
    const auto good = hart::read_reply_to(reply_from(to, 144), to, 144);
    ASSERT_TRUE(std::holds_alternative<hart::reply>(good));
    EXPECT_EQ(std::get<hart::reply>(good).data, bytes{0x12});
    // The burst bit may differ between request and reply, so it must not count when addresses are
    // compared; the master bit does count, as a case below shows.
    EXPECT_TRUE(std::holds_alternative<hart::reply>(
        hart::read_reply_to(reply_from(hart::address::long_form(158, 212, 0x0186A1, true, true), 144), to, 144)))
        << "the device's burst bit";

    struct case_ {
        const char* what;
        bytes wire;
    };
    // The first four cases differ from the good reply in one property, so a refusal can be put
    // down to that property.
    const case_ cases[] = {
        {"another command", reply_from(to, 145)},
        {"another device id", reply_from(hart::address::long_form(158, 212, 0x0186A2), 144)},
        {"another manufacturer", reply_from(hart::address::long_form(159, 212, 0x0186A1), 144)},
        {"the secondary master's reply", reply_from(hart::address::long_form(158, 212, 0x0186A1, false), 144)},
        {"a short-frame reply", hart::encode_frame({hart::delimiter_reply_short, hart::address::short_form(0), 144, bytes{0, 0}}, 2)},
        {"preambles only", bytes{0xFF, 0xFF, 0xFF}},
    };
    for (const case_& c : cases) EXPECT_TRUE(std::holds_alternative<std::string>(hart::read_reply_to(c.wire, to, 144))) << c.what;
}

TEST(frame_codec, hex_text_and_its_reading) {
    EXPECT_EQ(hart::hex_text(bytes{0xFF, 0x0A, 0x82}), "FF 0A 82");
    EXPECT_EQ(hart::parse_hex("ff0a82"), (bytes{0xFF, 0x0A, 0x82}));
    EXPECT_EQ(hart::parse_hex("FF 0a:82-01"), (bytes{0xFF, 0x0A, 0x82, 0x01}));
    // Empty text is a valid reading with no bytes, unlike the failures below, which give no value.
    EXPECT_EQ(hart::parse_hex(""), bytes{});
    EXPECT_FALSE(hart::parse_hex("F"));
    EXPECT_FALSE(hart::parse_hex("0G"));
    // A separator may stand between two bytes but not inside one.
    EXPECT_FALSE(hart::parse_hex("0 1"));
}

TEST(values, packed_ascii_keeps_the_six_bit_set_and_pads_with_blanks) {
    const bytes packed = hart::pack_ascii("qrv410", 8);
    // Eight characters of six bits are 48 bits, or 6 bytes. The lower-case input comes back in
    // upper case.
    ASSERT_EQ(packed.size(), 6u);
    EXPECT_EQ(hart::unpack_ascii(packed), "QRV410  ");
    // "ABCD": 000001 000010 000011 000100.
    EXPECT_EQ(hart::pack_ascii("ABCD", 4), (bytes{0x04, 0x20, 0xC4}));
    // These characters lie at the edges of the six-bit set: '@' is 0, '_' is 0x1F, the blank 0x20
    // and '?' 0x3F. Three blanks fill the five characters up to eight.
    EXPECT_EQ(hart::unpack_ascii(hart::pack_ascii("A_@ ?", 8)), "A_@ ?   ");
}

}  // namespace

// HART-IP messages on their own: the header codec, the session initiate body, status texts, and
// the stream reassembler fed whole, byte by byte and with malformed headers.
#include <gtest/gtest.h>

#include "hart/hart_ip.h"

namespace {

using hart::bytes;
namespace hip = hart::hart_ip;

// Checks HART-IP messages as single buffers and as a stream. encode and decode must agree on an
// eight-byte header followed by the body, and decode wants exactly one message. The reassembler
// takes input in pieces of arbitrary size, returns the messages completed so far and keeps the
// rest. Too few bytes are thus an error for decode but a reason to wait for the reassembler, while
// a bad header makes both fail, the reassembler for good.
TEST(hart_ip_codec, writes_the_header_big_endian_and_reads_it_back) {
    const hip::message keep{hip::message_type::response, hip::message_id::token_passing_pdu, 8, 0x1234, bytes{0x82, 0x01}};
    const bytes wire = hip::encode(keep);
    // The last two header bytes count the whole message: 8 for the header and 2 for the body give
    // 0x000A.
    EXPECT_EQ(wire, (bytes{1, 1, 3, 8, 0x12, 0x34, 0x00, 0x0A, 0x82, 0x01}));
    const auto read = hip::decode(wire);
    ASSERT_TRUE(std::holds_alternative<hip::message>(read));
    const auto& back = std::get<hip::message>(read);
    EXPECT_EQ(back.type, keep.type);
    EXPECT_EQ(back.id, keep.id);
    EXPECT_EQ(back.status, 8);
    EXPECT_EQ(back.sequence, 0x1234);
    EXPECT_EQ(back.body, keep.body);

    // The limit covers header and body together: a body that fills it exactly is encoded, and one
    // byte more throws.
    EXPECT_THROW(hip::encode({.body = bytes(hip::max_message_bytes - hip::header_bytes + 1)}), std::length_error);
    EXPECT_NO_THROW(hip::encode({.body = bytes(hip::max_message_bytes - hip::header_bytes)}));
}

TEST(hart_ip_codec, session_initiate_body_and_status_meanings) {
    const bytes body = hip::encode_session_initiate({hip::primary_master, 0x0001D4C0});
    // The master type takes one byte and the time four, high byte first: 0x0001D4C0 is 120000 ms.
    // With four bytes in all, the body is too short to decode.
    EXPECT_EQ(body, (bytes{1, 0x00, 0x01, 0xD4, 0xC0}));
    const auto read = hip::decode_session_initiate(body);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->master_type, 1);
    EXPECT_EQ(read->inactivity_close_ms, 120000u);
    EXPECT_FALSE(hip::decode_session_initiate(bytes{1, 0, 0, 0}));

    const auto initiate = hip::message_id::session_initiate;
    // A status is read together with the message it came in, so the id is passed too. A number
    // without a known meaning falls back to "status" and the number.
    EXPECT_EQ(hip::status_text(initiate, 15), "all available sessions in use");
    EXPECT_EQ(hip::status_text(initiate, 8), "warning: inactivity timer set to the nearest possible value");
    EXPECT_EQ(hip::status_text(initiate, 14), "version not supported");
    EXPECT_EQ(hip::status_text(initiate, 16), "access restricted: session already established");
    EXPECT_EQ(hip::status_text(hip::message_id::token_passing_pdu, 99), "status 99");
}

// Malformed messages: each is refused by the decoder with its error, and a stream starting with
// the same bytes fails the reassembler the same way (or waits for more, when only cut short).
TEST(hart_ip_codec, malformed_messages_are_refused_with_their_error) {
    // A message without a body, eight bytes long, is the base for the cut and the trailing cases.
    const bytes good = hip::encode({.type = hip::message_type::request, .id = hip::message_id::keep_alive, .sequence = 7, .body = {}});
    struct case_ {
        const char* what;
        bytes wire;
        hip::decode_error error;
        bool stream_fails;  // the reassembler fails on these bytes (else: waits for more)
    };
    bytes with_trailing = good;
    with_trailing.push_back(0);
    // The byte count includes the header, so 8 is the least it can be and 7 is refused. 0x0401 is
    // 1025, one of the counts that are too large; that is told from the header alone, before the
    // missing body could make the message "truncated".
    const case_ cases[] = {
        {"empty", {}, hip::decode_error::truncated, false},
        {"header cut", bytes(good.begin(), good.begin() + 7), hip::decode_error::truncated, false},
        {"body short of the byte count", {1, 0, 3, 0, 0, 1, 0, 12, 0x82, 0}, hip::decode_error::truncated, false},
        {"version 2", {2, 0, 2, 0, 0, 1, 0, 8}, hip::decode_error::wrong_version, true},
        {"version 0", {0, 0, 2, 0, 0, 1, 0, 8}, hip::decode_error::wrong_version, true},
        {"byte count 0", {1, 0, 2, 0, 0, 1, 0, 0}, hip::decode_error::byte_count_too_small, true},
        {"byte count 7", {1, 0, 2, 0, 0, 1, 0, 7}, hip::decode_error::byte_count_too_small, true},
        {"byte count 1025", {1, 0, 3, 0, 0, 1, 0x04, 0x01}, hip::decode_error::byte_count_too_large, true},
        {"byte count 65535", {1, 0, 3, 0, 0, 1, 0xFF, 0xFF}, hip::decode_error::byte_count_too_large, true},
        {"trailing byte", with_trailing, hip::decode_error::trailing_bytes, false},
    };
    for (const case_& c : cases) {
        const auto read = hip::decode(c.wire);
        ASSERT_TRUE(std::holds_alternative<hip::decode_error>(read)) << c.what;
        EXPECT_EQ(std::get<hip::decode_error>(read), c.error) << c.what;
        EXPECT_FALSE(hip::error_text(c.error).empty());

        hip::reassembler stream;
        const auto fed = stream.feed(c.wire);
        // A trailing byte is no error in a stream, where it may be the start of the next message.
        EXPECT_EQ(fed.error.has_value(), c.stream_fails) << c.what;
        if (c.stream_fails) {
            EXPECT_EQ(*fed.error, c.error) << c.what;
            // What was buffered is dropped on failure, because after a bad header the start of the
            // next message cannot be found.
            EXPECT_EQ(stream.buffered(), 0u) << c.what;
            // Failed for good: a good message afterwards is not taken.
            const auto after = stream.feed(good);
            EXPECT_TRUE(after.messages.empty()) << c.what;
            EXPECT_TRUE(after.error) << c.what;
        }
    }
}

TEST(hart_ip_reassembler, cuts_a_stream_into_messages_however_it_arrives) {
    bytes stream;
    std::vector<hip::message> sent;
    for (std::uint16_t sequence = 1; sequence <= 4; ++sequence) {
        // Bodies of 3, 6, 9 and 12 bytes make messages of 11, 14, 17 and 20, a stream of 62 bytes
        // in which message ends and chunk ends rarely meet.
        sent.push_back({hip::message_type::request, hip::message_id::token_passing_pdu, 0, sequence, bytes(sequence * 3u, 0x41)});
        const bytes wire = hip::encode(sent.back());
        stream.insert(stream.end(), wire.begin(), wire.end());
    }
    // Chunks of 1 and 5 split the header, 8 is the header's own length, 13 can hold the end of one
    // message and the start of the next, and the last size brings the four messages at once.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{8}, std::size_t{13}, stream.size()}) {
        hip::reassembler in;
        std::vector<hip::message> taken;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            // The last chunk may be short: at 13 bytes a chunk, the fifth starts at 52 and has 10
            // left.
            auto fed = in.feed(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)));
            ASSERT_FALSE(fed.error) << chunk;
            // Complete messages are handed out by the same feed, so what stays behind is less than
            // one message of the greatest length.
            EXPECT_LT(in.buffered(), hip::max_message_bytes);
            taken.insert(taken.end(), fed.messages.begin(), fed.messages.end());
        }
        ASSERT_EQ(taken.size(), sent.size()) << chunk;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(taken[i].sequence, sent[i].sequence) << chunk;
            EXPECT_EQ(taken[i].body, sent[i].body) << chunk;
        }
        EXPECT_EQ(in.buffered(), 0u);
    }
}

TEST(hart_ip_reassembler, a_bad_header_after_good_messages_keeps_them_and_fails) {
    bytes stream = hip::encode({.sequence = 1, .body = {}});
    const bytes bad{1, 0, 3, 0, 0, 2, 0xFF, 0xFF};
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), 2000, 0x00);  // what an over-long message would bring
    hip::reassembler in;
    // One feed returns both results: the message before the bad header is delivered, and the error
    // is set beside it.
    const auto fed = in.feed(stream);
    ASSERT_EQ(fed.messages.size(), 1u);
    EXPECT_EQ(fed.messages[0].sequence, 1);
    ASSERT_TRUE(fed.error);
    EXPECT_EQ(*fed.error, hip::decode_error::byte_count_too_large);
    // The 2000 bytes after the bad header must not be kept waiting for a message of 65535.
    EXPECT_EQ(in.buffered(), 0u);
}

}  // namespace

// HART frames as pure functions: the request frames a master sends, and the checks a reply must
// pass before its status and data are believed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refhost/hart_frame.h"

namespace refhost_test {
namespace {

using bytes = std::vector<std::uint8_t>;
namespace frame = refhost::hart_frame;

// Checks both directions of a HART frame: the bytes a request is built from, and the conditions
// under which a reply is accepted. A frame runs preamble bytes, delimiter, address, command,
// count, data and check byte; check_of computes that last byte as the XOR of everything from a
// given index onwards, which has to be the delimiter's index. The reply builder starts from one
// good frame and applies the given change, so that a refusal can be traced to it.
std::uint8_t check_of(const bytes& b, std::size_t from) {
    std::uint8_t x = 0;
    for (std::size_t i = from; i < b.size(); ++i) x ^= b[i];
    return x;
}

TEST(hart_frame, requests_go_to_the_short_or_long_address_with_count_and_check_byte) {
    const bytes data = {0x00, 0x99};
    EXPECT_EQ(frame::request(frame::short_address(3), 0, {}), (bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x02 ^ 0x83}));
    const bytes long_request = frame::request(frame::long_address(158, 212, 0x0186A1), 144, data);
    const bytes head = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x9E, 0xD4, 0x01, 0x86, 0xA1, 144, 2, 0x00, 0x99};
    ASSERT_EQ(long_request.size(), head.size() + 1);
    EXPECT_EQ(bytes(long_request.begin(), long_request.end() - 1), head);
    // Index 5 skips the five preamble bytes, which the check byte does not cover.
    EXPECT_EQ(long_request.back(), check_of(head, 5));
    // The count travels in one byte, so 256 data bytes cannot be announced.
    EXPECT_THROW(frame::request(frame::short_address(0), 1, bytes(256)), frame::frame_error);
}

// A reply to command 144 sent to the long address above, with the given changes.
bytes reply(std::uint8_t delimiter = 0x86, std::uint8_t address0 = 0x9E, std::uint8_t command = 144, int count_change = 0,
            bool bad_check = false) {
    bytes b = {0xFF, 0xFF, delimiter, address0, 0xD4, 0x01, 0x86, 0xA1, command, 4, 0x00, 0x40, 0x12, 0x34};
    b[9] = static_cast<std::uint8_t>(b[9] + count_change);
    // The check byte is computed after the changes, starting behind the two preambles, so a wrong
    // count or address is refused for itself and not for a bad check.
    b.push_back(static_cast<std::uint8_t>(check_of(b, 2) ^ (bad_check ? 1 : 0)));
    return b;
}

TEST(hart_frame, a_reply_must_answer_the_request_and_be_intact) {
    const frame::address to = frame::long_address(158, 212, 0x0186A1);
    const frame::reply good = frame::parse_reply(reply(), to, 144);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.device_status, 0x40);
    // The body keeps the two status bytes in front of the data.
    EXPECT_EQ(good.body, (bytes{0x00, 0x40, 0x12, 0x34}));
    EXPECT_NO_THROW(frame::parse_reply(reply(0x86, 0x9E | 0x40), to, 144)) << "the device's burst bit";

    struct bad_case {
        const char* title;
        bytes frame;
    };
    const bad_case cases[] = {
        {"a request, not a reply", reply(0x82)},
        {"a short-frame reply", reply(0x06)},
        {"another manufacturer", reply(0x86, 0x9F)},
        {"another command", reply(0x86, 0x9E, 145)},
        {"count beyond the bytes", reply(0x86, 0x9E, 144, 1)},
        {"count short of the bytes", reply(0x86, 0x9E, 144, -1)},
        {"check byte", reply(0x86, 0x9E, 144, 0, true)},
        {"preambles only", bytes{0xFF, 0xFF, 0xFF}},
        {"nothing", bytes{}},
    };
    for (const bad_case& c : cases) EXPECT_THROW(frame::parse_reply(c.frame, to, 144), frame::frame_error) << c.title;
}

}  // namespace
}  // namespace refhost_test

// Linux's parity marks (PARMRK) turned back into characters, the marks split between reads as
// they come.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/serial_port.h"

namespace {

using platform::serial_byte;
using raw_reads = std::vector<std::vector<std::uint8_t>>;

// One decoder serves all the reads, since it must remember a mark begun in one read until the next
// brings the rest. Each feed appends to the same output.
std::vector<serial_byte> decoded(const raw_reads& reads) {
    platform::parity_mark_decoder decoder;
    std::vector<serial_byte> out;
    for (const auto& read : reads) decoder.feed(read, out);
    return out;
}

struct mark_case {
    const char* title;
    raw_reads reads;
    // The second value of an entry is the damaged flag; left out, it is false.
    std::vector<serial_byte> characters;
};

TEST(parity_mark_decoder, turns_marked_bytes_into_characters_whatever_the_reads_split) {
    // With PARMRK a damaged character X arrives as FF 00 X and a genuine FF as FF FF. So FF, 00,
    // FF in three reads give one damaged FF, and the FF FF that follows gives a plain one. An FF
    // followed by anything else, as in FF 41, yields both bytes undamaged.
    const mark_case cases[] = {
        {"unmarked bytes", {{0x02, 0x80, 0x00}}, {{0x02}, {0x80}, {0x00}}},
        {"a received 0xFF comes doubled", {{0xFF, 0xFF, 0xFF, 0xFF, 0x82}}, {{0xFF}, {0xFF}, {0x82}}},
        {"a damaged character", {{0x06, 0xFF, 0x00, 0x41, 0x07}}, {{0x06}, {0x41, true}, {0x07}}},
        {"a damaged 0xFF and a damaged 0x00", {{0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00}}, {{0xFF, true}, {0x00, true}}},
        {"a doubled 0xFF split between reads", {{0x01, 0xFF}, {0xFF, 0x02}}, {{0x01}, {0xFF}, {0x02}}},
        {"a mark split after its 0xFF", {{0xFF}, {0x00, 0x41}}, {{0x41, true}}},
        {"a mark split before its character", {{0xFF, 0x00}, {0x41}}, {{0x41, true}}},
        {"a mark in three reads", {{0xFF}, {0x00}, {0xFF}, {0xFF, 0xFF}}, {{0xFF, true}, {0xFF}}},
        {"a lone 0xFF is taken as it is", {{0xFF, 0x41, 0xFF, 0x00, 0x42}}, {{0xFF}, {0x41}, {0x42, true}}},
        {"a lone 0xFF before a doubled one", {{0xFF, 0x41, 0xFF, 0xFF}}, {{0xFF}, {0x41}, {0xFF}}},
    };
    for (const mark_case& c : cases) {
        const std::vector<serial_byte> got = decoded(c.reads);
        // Stops the test on a wrong count, because the loop below indexes both lists by the size
        // of one.
        ASSERT_EQ(got.size(), c.characters.size()) << c.title;
        for (std::size_t index = 0; index < got.size(); ++index) {
            EXPECT_EQ(got[index].value, c.characters[index].value) << c.title << ", character " << index;
            EXPECT_EQ(got[index].damaged, c.characters[index].damaged) << c.title << ", character " << index;
        }
    }
}

TEST(parity_mark_decoder, a_reset_forgets_a_mark_begun) {
    platform::parity_mark_decoder decoder;
    std::vector<serial_byte> out;
    const std::uint8_t begun[] = {0x05, 0xFF, 0x00};
    decoder.feed(begun, out);
    // Without the reset, the pending FF 00 would turn the next 41 into a damaged character. The 05
    // already delivered stays in out, so two characters are expected and nothing appears for the
    // dropped mark.
    decoder.reset();
    const std::uint8_t after[] = {0x41};
    decoder.feed(after, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].value, 0x41);
    EXPECT_FALSE(out[1].damaged);
}

}  // namespace

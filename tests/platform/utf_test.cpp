// UTF-8 <-> UTF-16 for texts with umlauts, accents and characters outside the basic plane.
#include <gtest/gtest.h>

#include "platform/utf.h"

TEST(utf, round_trips_multi_language_texts) {
    const std::string texts[] = {"", "Gerät zurücksetzen", "Unité échelle", "|kt|.b.PV.e.", "\xF0\x9F\x8C\xA1 temp"};
    for (const auto& text : texts) EXPECT_EQ(platform::to_utf8(platform::from_utf8(text)), text);
    EXPECT_EQ(platform::from_utf8("\xF0\x9F\x8C\xA1").size(), 2u);  // a surrogate pair
}

TEST(utf, replaces_malformed_input) {
    EXPECT_EQ(platform::from_utf8("a\xFF" "b"), (olestring{u'a', 0xFFFD, u'b'}));
    EXPECT_EQ(platform::from_utf8("\xC3"), (olestring{0xFFFD}));          // truncated sequence
    EXPECT_EQ(platform::from_utf8("\xC0\xAF"), (olestring{0xFFFD, 0xFFFD}));  // overlong form
    EXPECT_EQ(platform::to_utf8(olestring{0xD800}), "\xEF\xBF\xBD");      // lone surrogate
}

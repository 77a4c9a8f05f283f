// The check that a link to the served device brings back what the in-process link brings from a
// device in the same state: for each request the same reply (or none), wire time and damage.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "hart/frame.h"
#include "hart/link.h"

namespace simulator_test {

// Sends each request over both links; returns how many replies came over `tested`.
inline int expect_same_exchanges(hart::link& reference, hart::link& tested, std::span<const hart::bytes> requests) {
    int replies = 0;
    for (const hart::bytes& request : requests) {
        const hart::exchange expected = reference.transfer(request);
        const hart::exchange got = tested.transfer(request);
        EXPECT_EQ(got.reply, expected.reply) << hart::hex_text(request);
        EXPECT_DOUBLE_EQ(got.wire_time.count(), expected.wire_time.count()) << hart::hex_text(request);
        EXPECT_EQ(got.damage, expected.damage) << hart::hex_text(request);
        replies += got.reply.has_value();
    }
    return replies;
}

}  // namespace simulator_test

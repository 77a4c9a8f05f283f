// Serial ports on a pseudo-terminal pair: both directions (0xFF and all, through the parity
// marks), what a pty lacks (modem lines), the lock against a second user, and the port failing
// when its other side goes away.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_port.h"

namespace {

using namespace std::chrono_literals;
using platform::serial_byte;
using platform::serial_error;
using platform::serial_port;

// Reads until `count` characters came or a read brings nothing.
std::vector<serial_byte> read_characters(serial_port& port, std::size_t count) {
    // Each read may bring up to 16 characters, so the result can be longer than `count`. The
    // callers compare whole vectors, so surplus characters fail the test, as does the short result
    // after a 200 ms silence.
    std::vector<serial_byte> got;
    serial_byte buffer[16];
    while (got.size() < count) {
        const std::size_t read = port.read(buffer, 200ms);
        if (read == 0) break;
        got.insert(got.end(), buffer, buffer + read);
    }
    return got;
}

// Strips the characters to their bytes. A damaged one is reported without stopping, so the
// comparison that follows still shows the whole sequence.
std::vector<std::uint8_t> values_of(const std::vector<serial_byte>& characters) {
    std::vector<std::uint8_t> values;
    for (const serial_byte& character : characters) {
        EXPECT_FALSE(character.damaged);
        values.push_back(character.value);
    }
    return values;
}

class serial_port_on_pty : public ::testing::Test {
protected:
    // The order of the members matters: `host` opens the path that `pty` provides, so `pty` has to
    // be constructed first. In reverse, `host` is destroyed before the pair it is connected to.
    platform::pty_pair pty = platform::open_pty();
    serial_port host = serial_port::open(pty.path);
};

TEST_F(serial_port_on_pty, carries_every_byte_value_both_ways) {
    // Every value, 0xFF and 0x00 among them, in an order that puts 0xFF before 0x00 too.
    std::vector<std::uint8_t> all;
    for (int value = 255; value >= 0; --value) all.push_back(static_cast<std::uint8_t>(value));
    // With parity marking a terminal reports a damaged character as 0xFF 0x00 followed by the
    // character, and a genuine 0xFF as 0xFF 0xFF. The sequence 0xFF 0x00 0x41 sent as plain data
    // therefore looks like a damaged 0x41 unless the 0xFF is told apart, and the doubled 0xFF must
    // come back as two characters.
    all.insert(all.end(), {0xFF, 0x00, 0x41, 0xFF, 0xFF, 0x00, 0x00});

    // One thread writes and then reads, so all 263 bytes (256 values and 7 more) have to wait in
    // the terminal's buffer.
    host.write_all(all, 1s);
    host.drain();
    EXPECT_EQ(values_of(read_characters(pty.device_side, all.size())), all);

    pty.device_side.write_all(all, 1s);
    EXPECT_EQ(values_of(read_characters(host, all.size())), all);
    EXPECT_EQ(host.path(), pty.path);
}

TEST_F(serial_port_on_pty, reads_nothing_within_the_timeout_and_discards_what_was_not_read) {
    serial_byte buffer[4];
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(host.read(buffer, 60ms), 0u);
    const auto waited = std::chrono::steady_clock::now() - started;
    // The 5 ms below the requested 60 ms allow for timer rounding, while the upper bound catches a
    // read that ignores its timeout.
    EXPECT_GE(waited, 55ms);
    EXPECT_LT(waited, 1s);

    const std::uint8_t stale[] = {0x01, 0x02, 0x03};
    pty.device_side.write_all(stale, 1s);
    // Gives the three bytes time to reach the host's input. If they arrived after the discard, the
    // next read would find them.
    std::this_thread::sleep_for(20ms);
    host.discard_input();
    EXPECT_EQ(host.read(buffer, 30ms), 0u);
}

TEST_F(serial_port_on_pty, has_no_modem_lines_so_rts_cannot_be_set) {
    EXPECT_FALSE(host.has_modem_lines());
    try {
        host.set_rts(true);
        ADD_FAILURE() << "RTS set on a pseudo-terminal";
    } catch (const serial_error& refused) {
        // ENOTTY is the system's answer to a request the device does not support. The port itself
        // is still there, so the error must not count as vanished.
        EXPECT_EQ(refused.code(), ENOTTY);
        EXPECT_FALSE(refused.vanished());
        EXPECT_NE(std::string(refused.what()).find(pty.path), std::string::npos) << refused.what();
    }
}

TEST_F(serial_port_on_pty, a_second_user_is_refused_until_the_first_closes) {
    try {
        (void)serial_port::open(pty.path);
        ADD_FAILURE() << "a second open of the port";
    } catch (const serial_error& refused) {
        EXPECT_EQ(std::string(refused.what()), pty.path + " is in use by another program");
        EXPECT_EQ(refused.code(), EWOULDBLOCK);
    }
    // Closing gives up the lock, so the same path opens again although `pty` is still alive.
    host.close();
    EXPECT_FALSE(host.valid());
    EXPECT_TRUE(serial_port::open(pty.path).valid());
}

// The fixture's `host` stays open while its peer goes away, as when an adapter is unplugged. The
// read has to fail instead of returning zero characters, which would look like a timeout.
TEST_F(serial_port_on_pty, fails_as_vanished_when_the_device_side_closes) {
    pty.device_side.close();
    serial_byte buffer[4];
    try {
        (void)host.read(buffer, 1s);
        ADD_FAILURE() << "read on a port whose other side closed";
    } catch (const serial_error& gone) {
        EXPECT_TRUE(gone.vanished()) << gone.what();
    }
    const std::uint8_t request[] = {0xFF, 0x02};
    EXPECT_THROW(host.write_all(request, 100ms), serial_error);
}

// /dev/null exists and can be opened but is no terminal, so it gets its own message. A path that
// does not exist keeps the system's ENOENT, and is not reported as vanished because no port was
// ever open.
TEST(serial_port, refuses_what_is_no_serial_port) {
    try {
        (void)serial_port::open("/dev/null");
        ADD_FAILURE() << "/dev/null opened as a serial port";
    } catch (const serial_error& refused) {
        EXPECT_EQ(std::string(refused.what()), "/dev/null is not a serial port");
    }
    try {
        (void)serial_port::open("/dev/no-such-port");
        ADD_FAILURE() << "a port that does not exist opened";
    } catch (const serial_error& refused) {
        EXPECT_EQ(refused.code(), ENOENT);
        EXPECT_FALSE(refused.vanished());
        EXPECT_NE(std::string(refused.what()).find("/dev/no-such-port"), std::string::npos);
    }
}

}  // namespace

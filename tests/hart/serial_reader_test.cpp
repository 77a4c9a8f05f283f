// The serial reader over scenes of a serial line: echoes, noise, other frames, pauses and damaged
// characters around one reply (or request), fed with their arrival times.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hart/frame.h"
#include "hart/serial_reader.h"

namespace {

using namespace std::chrono_literals;
using hart::bytes;
using hart::serial_read_status;

const hart::address transmitter = hart::address::long_form(0x1E, 0xD4, 0x0186A1);

// Builds a long-address reply to command 0. With 5 preambles and the default data it is 19 bytes:
// preambles at 0 to 4, the delimiter at 5, the address at 6 to 10, the command at 11, the byte
// count at 12, data at 13 to 17 and the checksum at 18. The cut and damage positions in the scenes
// below follow this layout.
bytes reply_frame(int preambles, bytes data = {0x00, 0x40, 0xFE, 0x1E, 0xD4}) {
    hart::frame reply;
    reply.delimiter = hart::delimiter_reply_long;
    reply.to = transmitter;
    reply.command = 0;
    reply.data = std::move(data);
    return hart::encode_frame(reply, preambles);
}

// Built from transmitter at program start, in the order written here, so transmitter has to stay
// above both frames.
const bytes identify_request = hart::encode_request(transmitter, 0, {}, hart::master_request_preambles);
const bytes identify_reply = reply_frame(5);

// Parts joined into one burst share one arrival time, so the reader sees no gap between them; a
// pause between two parts needs separate bursts.
bytes joined(std::initializer_list<bytes> parts) {
    bytes all;
    for (const bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// count may be at most the size of wire. Called with the same count, first and after split a frame
// without losing or repeating a byte.
bytes first(const bytes& wire, std::size_t count) { return bytes(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(count)); }
bytes after(const bytes& wire, std::size_t count) { return bytes(wire.begin() + static_cast<std::ptrdiff_t>(count), wire.end()); }

// Bytes that arrive together after a pause; `damaged`: the positions among them that came damaged.
struct burst {
    // Counted from the arrival time of the burst before it. The bytes of a burst take no time of
    // their own, so a long burst neither shortens nor lengthens the gap after it.
    std::chrono::milliseconds pause;
    bytes wire;
    // Positions count from 0 within this burst, not along the whole line: with two noise bytes
    // joined in front of a reply, position 0 is noise.
    std::vector<std::size_t> damaged = {};
};

struct scene {
    const char* title;
    std::vector<burst> line;
    serial_read_status status;
    // Preambles are part of the expected bytes, so a reply sent with 8 of them must come back with
    // all 8. Empty where no frame is to be found.
    bytes frame;
    std::string damage = {};
};

// Feeds the line as it arrives, then a silence long enough to end anything on the way.
hart::serial_read read_line(hart::serial_reader& reader, const std::vector<burst>& line) {
    // Time is simulated: it starts an hour past the clock's epoch and moves only by the pauses, so
    // nothing here sleeps.
    auto at = hart::serial_clock::time_point{} + 1h;
    for (const burst& part : line) {
        at += part.pause;
        // The reader hears of the pause before the bytes that end it, so a gap is judged on what
        // had come by then.
        reader.wait(at);
        for (std::size_t index = 0; index < part.wire.size(); ++index) {
            const bool damaged = std::find(part.damaged.begin(), part.damaged.end(), index) != part.damaged.end();
            reader.feed({part.wire[index], damaged}, at);
        }
    }
    // At 1200 baud and 11 bits a character takes about 9.2 ms, so 200 ms is over 20 characters,
    // far beyond the 50 ms that already cuts a reply.
    return reader.wait(at + 200ms);
}

// `echo`: the request the reader is to skip the echo of (none when empty).
void expect_scenes(hart::frame_kind kind, const bytes& echo, std::initializer_list<scene> scenes) {
    for (const scene& s : scenes) {
        // A new reader for each scene, as the echo still to be skipped and a finished result are
        // state that would carry over.
        hart::serial_reader reader(kind, echo);
        const hart::serial_read got = read_line(reader, s.line);
        EXPECT_EQ(got.status, s.status) << s.title;
        EXPECT_EQ(hart::hex_text(got.frame), hart::hex_text(s.frame)) << s.title;
        EXPECT_EQ(got.damage, s.damage) << s.title;
    }
}

TEST(serial_reader, finds_the_reply_behind_echoes_noise_and_other_frames) {
    using enum serial_read_status;
    // A burst frame whose data holds what looks like a reply: skipped whole by its byte count.
    hart::frame burst_content{0x81, transmitter, 1, {0x00, 0x00, 0xFF, 0xFF, 0x86, 0x00}};
    const bytes burst_frame = hart::encode_frame(burst_content, 5);
    // The last byte is not 0xFF, so noise joined to a reply adds no preamble to the frame expected
    // back.
    const bytes noise = {0x12, 0xFF, 0x86, 0x33, 0x00};  // one preamble before a delimiter is no frame
    expect_scenes(hart::frame_kind::reply, identify_request, {
        {"the reply alone", {{20ms, identify_reply}}, complete, identify_reply},
        {"the echo, then the reply", {{0ms, identify_request}, {20ms, identify_reply}}, complete, identify_reply},
        {"the echo and the reply at once", {{0ms, joined({identify_request, identify_reply})}}, complete, identify_reply},
        {"a prefix of the echo, then the reply", {{0ms, first(identify_request, 8)}, {20ms, identify_reply}}, complete, identify_reply},
        {"an echo that lost two preambles is skipped as a request", {{0ms, after(identify_request, 2)}, {20ms, identify_reply}}, complete, identify_reply},
        {"noise, then the reply", {{20ms, joined({noise, identify_reply})}}, complete, identify_reply},
        {"the echo, noise and the reply", {{0ms, identify_request}, {20ms, noise}, {0ms, identify_reply}}, complete, identify_reply},
        {"a burst frame before the reply", {{20ms, joined({burst_frame, identify_reply})}}, complete, identify_reply},
        {"two preambles are enough", {{20ms, reply_frame(2)}}, complete, reply_frame(2)},
        {"one preamble is not", {{20ms, reply_frame(1)}}, nothing_yet, {}},
        {"more preambles than the request had", {{20ms, reply_frame(8)}}, complete, reply_frame(8)},
        {"fewer preambles than the request had", {{20ms, reply_frame(3)}}, complete, reply_frame(3)},
        {"what comes after the reply is not taken", {{20ms, joined({identify_reply, identify_reply})}}, complete, identify_reply},
        {"the echo only", {{0ms, identify_request}}, nothing_yet, {}},
    });
}

TEST(serial_reader, a_gap_cuts_the_reply_and_a_damaged_character_marks_it) {
    using enum serial_read_status;
    // At about 9.2 ms a character, 30 ms is 3.3 characters and 50 ms is 5.4, one on each side of
    // the limit. Damage positions count from 0 but the message counts from 1, preambles included:
    // position 8 is reported as byte 9. Damage outranks a cut, and of positions 12 and 6 the one
    // that arrives first is named, as byte 7.
    expect_scenes(hart::frame_kind::reply, identify_request, {
        {"a pause of about three characters is no gap", {{20ms, first(identify_reply, 9)}, {30ms, after(identify_reply, 9)}}, complete, identify_reply},
        {"a pause of more than five characters cuts it", {{20ms, first(identify_reply, 9)}, {50ms, after(identify_reply, 9)}}, cut, first(identify_reply, 9)},
        {"the reply stops", {{0ms, identify_request}, {20ms, first(identify_reply, 12)}}, cut, first(identify_reply, 12)},
        {"preambles, a gap, then a delimiter: no frame", {{20ms, first(identify_reply, 5)}, {60ms, after(identify_reply, 5)}}, nothing_yet, {}},
        {"a damaged character in the reply", {{20ms, identify_reply, {8}}}, damaged, identify_reply, "parity or framing error in byte 9 of the reply"},
        {"the first damaged character is named", {{20ms, identify_reply, {12, 6}}}, damaged, identify_reply, "parity or framing error in byte 7 of the reply"},
        {"damaged and then cut", {{20ms, first(identify_reply, 9), {7}}, {60ms, after(identify_reply, 9)}}, damaged, first(identify_reply, 9),
         "parity or framing error in byte 8 of the reply"},
        {"a damaged preamble leaves the rest of the run", {{20ms, identify_reply, {0}}}, complete, after(identify_reply, 1)},
        {"a damaged character in the noise before it", {{20ms, joined({{0x41, 0x42}, identify_reply}), {0}}}, complete, identify_reply},
        {"a damaged character in the echo ends the echo", {{0ms, identify_request, {6}}, {20ms, identify_reply}}, complete, identify_reply},
    });
}

TEST(serial_reader, reads_requests_as_a_device_does) {
    using enum serial_read_status;
    const bytes polling_address = {0x03};
    const bytes request_with_data = hart::encode_request(transmitter, 6, polling_address, 5);
    // With an empty echo there is nothing to skip, and the reply ahead of the request is passed
    // over because the reader wants the other kind of frame.
    expect_scenes(hart::frame_kind::request, {}, {
        {"a request", {{0ms, request_with_data}}, complete, request_with_data},
        {"another device's reply before it", {{0ms, joined({identify_reply, request_with_data})}}, complete, request_with_data},
        {"a request cut by a gap", {{0ms, first(request_with_data, 8)}, {60ms, after(request_with_data, 8)}}, cut,
         first(request_with_data, 8)},
        {"a damaged character", {{0ms, request_with_data, {9}}}, damaged, request_with_data, "parity or framing error in byte 10 of the request"},
    });
}

TEST(serial_reader, says_when_a_reply_may_have_started) {
    // What the link's wait for the start of a identify_reply goes by: the echo is no start, preambles are,
    // until a gap shows they led to nothing.
    hart::serial_reader reader(hart::frame_kind::reply, identify_request);
    auto at = hart::serial_clock::time_point{} + 1h;
    // Starting at position 5 leaves out the preambles, so these bytes do not match the echo from
    // its beginning and still must not count as a start.
    for (const std::uint8_t value : after(identify_request, 5)) reader.feed({value}, at);
    EXPECT_FALSE(reader.started()) << "an echo without its preambles";
    at += 20ms;
    reader.feed({hart::preamble}, at);
    reader.feed({hart::preamble}, at);
    EXPECT_TRUE(reader.started());
    reader.wait(at + 100ms);
    EXPECT_FALSE(reader.started()) << "preambles followed by silence";
    // Moves to 100 ms after the time last given to wait, so the reader never sees time run
    // backwards.
    at += 200ms;
    for (const std::uint8_t value : first(identify_reply, 10)) reader.feed({value}, at);
    EXPECT_TRUE(reader.started());
    EXPECT_FALSE(reader.done());
    // finish ends the reply at once, without a silence: 10 of its 19 bytes have come, so it is
    // cut. The result stays readable afterwards, while started turns false.
    EXPECT_EQ(reader.finish().status, serial_read_status::cut);
    EXPECT_EQ(reader.result().frame, first(identify_reply, 10));
    EXPECT_FALSE(reader.started());
}

}  // namespace

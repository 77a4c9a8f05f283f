// libFuzzer target: the serial reader over an arbitrary line. The first byte chooses the frame kind
// (bit 0: request), the gap (bits 1-3: 1 to 8 character times) and whether an echo is skipped
// (bit 4); then, with an echo, a length byte and that many bytes of the request as sent. The rest
// is the line, two bytes a character: flags (bit 0 damaged, bits 1-7 the pause before it in
// milliseconds) and the value. Beyond crashes and undefined behaviour, these are findings:
//   - a result that is not what it says: a complete frame that does not read whole (by its byte
//     count, without trailing bytes) or is of another kind, a cut frame that reads whole, a
//     damaged frame without its damage named, or damage named on another result;
//   - a frame longer than the line, or a result that changes once reached.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>

#include "hart/frame.h"
#include "hart/serial_reader.h"

namespace {

[[noreturn]] void finding(const char* what) {
    std::cerr << what << "\n";
    std::abort();
}

void check(const hart::serial_read& got, hart::frame_kind kind, std::size_t fed) {
    using enum hart::serial_read_status;
    if (got.frame.size() > fed) finding("a frame longer than the line");
    if ((got.status == damaged) == got.damage.empty()) finding("damage named on the wrong result");
    if (got.status == nothing_yet) {
        if (!got.frame.empty()) finding("a frame without a result");
        return;
    }
    const hart::read_frame read = hart::read(got.frame);
    if (read.preambles < static_cast<int>(hart::minimum_preambles)) finding("a frame with too few preambles");
    const std::uint8_t type = kind == hart::frame_kind::reply ? hart::delimiter_reply_short : hart::delimiter_request_short;
    if ((read.content.delimiter & 0x7F) != type) finding("a frame of another kind");
    const bool whole = (read.status == hart::read_status::complete || read.status == hart::read_status::bad_parity) && read.trailing == 0;
    if (got.status == complete && !whole) finding("a complete frame that does not read whole");
    if (got.status == cut && read.status != hart::read_status::incomplete) finding("a cut frame that reads whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    if (input.empty()) return 0;
    const std::uint8_t mode = input[0];
    input = input.subspan(1);
    const hart::frame_kind kind = mode & 0x01 ? hart::frame_kind::request : hart::frame_kind::reply;
    std::span<const std::uint8_t> echo;
    if (mode & 0x10 && !input.empty()) {
        const std::size_t length = std::min<std::size_t>(input[0], input.size() - 1);
        echo = input.subspan(1, length);
        input = input.subspan(1 + length);
    }
    hart::serial_reader reader(kind, echo, 1 + ((mode >> 1) & 0x07));
    auto at = hart::serial_clock::time_point{} + std::chrono::hours(1);
    std::size_t fed = 0;
    std::optional<hart::serial_read> reached;
    for (std::size_t index = 0; index + 1 < input.size(); index += 2) {
        at += std::chrono::milliseconds(input[index] >> 1);
        reader.wait(at);
        reader.feed({input[index + 1], (input[index] & 0x01) != 0}, at);
        ++fed;
        if (reader.done() && !reached) reached = reader.result();
    }
    const hart::serial_read& got = reader.finish();
    if (reached && (reached->status != got.status || reached->frame != got.frame)) finding("a result that changed once reached");
    check(got, kind, fed);
    return 0;
}

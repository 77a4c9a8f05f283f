// libFuzzer target: arbitrary bytes into the HART-IP message decoder and the TCP stream
// reassembler. The first byte sets the chunk size the stream is cut into (1 to 256); the rest is
// the stream. Beyond crashes and undefined behaviour, these are findings:
//   - a message the decoder accepts does not encode back to the same bytes;
//   - the reassembler holds more than one message's bytes, or takes other messages, or fails at
//     another point, when the same stream arrives in other pieces;
//   - the messages it takes are not, encoded one after another, the start of the stream;
//   - once failed, it takes a message again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <span>
#include <variant>

#include "hart/hart_ip.h"

namespace hip = hart::hart_ip;

namespace {

[[noreturn]] void finding(const char* what) {
    std::cerr << what << "\n";
    std::abort();
}

struct fed_stream {
    hart::bytes taken;  // the messages taken, encoded again one after another
    std::size_t messages = 0;
    bool failed = false;
};

fed_stream feed_in_chunks(std::span<const std::uint8_t> stream, std::size_t chunk) {
    hip::reassembler in;
    fed_stream out;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const auto fed = in.feed(stream.subspan(at, std::min(chunk, stream.size() - at)));
        if (in.buffered() >= hip::max_message_bytes) finding("the reassembler holds a whole message's bytes or more");
        if (out.failed && !fed.messages.empty()) finding("a failed reassembler took a message");
        for (const auto& message : fed.messages) {
            const hart::bytes wire = hip::encode(message);
            out.taken.insert(out.taken.end(), wire.begin(), wire.end());
            ++out.messages;
        }
        if (fed.error) out.failed = true;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    const auto decoded = hip::decode(stream);
    if (const auto* message = std::get_if<hip::message>(&decoded)) {
        if (hip::encode(*message) != hart::bytes(stream.begin(), stream.end())) finding("a decoded message encodes to other bytes");
        (void)hip::decode_session_initiate(message->body);
        (void)hip::status_text(message->id, message->status);
    } else {
        (void)hip::error_text(std::get<hip::decode_error>(decoded));
    }

    const fed_stream whole = feed_in_chunks(stream, stream.size() + 1);
    const fed_stream pieces = feed_in_chunks(stream, chunk);
    if (whole.taken != pieces.taken || whole.failed != pieces.failed) finding("the pieces a stream arrives in change what is taken");
    if (!std::equal(whole.taken.begin(), whole.taken.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(std::min(whole.taken.size(), stream.size()))) ||
        whole.taken.size() > stream.size())
        finding("the messages taken are not the start of the stream");
    return 0;
}

// libFuzzer target: arbitrary bytes into the I/O system's decoders (commands 0, 20, 74, 77, 84)
// and into the simulated gateway. The first byte chooses how the rest is used:
//   mode % 3 == 0: the bytes as they came off the wire, to the gateway;
//   mode % 3 == 1: a well-formed request to the gateway's polling address, the second byte its
//                  command and the rest its data (so 77 and 84 see every data they can get);
//   mode % 3 == 2: a well-formed long-address request to a sub-device, the second byte choosing
//                  the sub-device, the third the command, the rest its data (token passing).
// A fresh gateway per input keeps every finding reproducible from its input alone; bits of the
// first byte lock, silence or remove a sub-device. Beyond crashes and undefined behaviour, these
// are findings:
//   - a command 77 request or reply the decoder accepts does not encode back to the same bytes;
//   - a fixed layout (0, 74, 84's request) the decoder accepts does not encode back to its start;
//   - a decoded long tag or summary does not decode the same once encoded again;
//   - the gateway answers with anything but a complete reply frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <span>

#include "hart/frame.h"
#include "hart/io_system.h"
#include "simulator/gateway.h"

namespace io = hart::io_system;

namespace {

[[noreturn]] void finding(const char* what) {
    std::cerr << what << "\n";
    std::abort();
}

bool starts(const hart::bytes& encoded, std::span<const std::uint8_t> input) {
    return encoded.size() <= input.size() && std::equal(encoded.begin(), encoded.end(), input.begin());
}

void check_decoders(std::span<const std::uint8_t> data) {
    if (const auto got = io::decode_77_request(data))
        if (io::encode_77_request(got->card, got->channel, got->preambles, got->embedded) != hart::bytes(data.begin(), data.end()))
            finding("a decoded 77 request encodes to other bytes");
    if (const auto got = io::decode_77_reply(data))
        if (io::encode_77_reply(got->card, got->channel, got->embedded) != hart::bytes(data.begin(), data.end()))
            finding("a decoded 77 reply encodes to other bytes");
    if (const auto got = io::decode_identity(data))
        if (!starts(io::encode_identity(*got), data)) finding("a decoded identity encodes to other bytes");
    if (const auto got = io::decode_capabilities(data))
        if (!starts(io::encode_capabilities(*got), data)) finding("decoded capabilities encode to other bytes");
    if (const auto got = io::decode_summary_request(data))
        if (!starts(io::encode_summary_request(*got), data)) finding("a decoded summary request encodes to other bytes");
    if (const auto got = io::decode_long_tag(data))
        if (io::decode_long_tag(io::encode_long_tag(*got)) != got) finding("a long tag reads otherwise once encoded again");
    if (const auto got = io::decode_summary(data))
        if (io::decode_summary(io::encode_summary(*got)) != got) finding("a summary reads otherwise once encoded again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    check_decoders(rest);

    simulator::gateway unit = simulator::make_gateway(2, 2, 2);
    const auto slots = unit.sub_devices();
    if (mode & 0x08) slots[0].unit.state().security_locking = 1234;
    if (mode & 0x10) slots[4].unit.state().fault_answers_left = 0;  // one of the multidrop devices
    if (mode & 0x20) slots[1].present = false;
    if (mode & 0x40) slots[2].unit.state().fault_bad_parity = 1;

    hart::bytes request;
    switch (mode % 3) {
    case 0: request.assign(rest.begin(), rest.end()); break;
    case 1:
        if (rest.empty()) return 0;
        request = hart::encode_request(hart::address::short_form(0), rest[0], rest.subspan(1, std::min<std::size_t>(rest.size() - 1, 255)), 5);
        break;
    default: {
        if (rest.size() < 2) return 0;
        const auto& target = slots[rest[0] % slots.size()].unit;
        request = hart::encode_request(target.own_address(), rest[1], rest.subspan(2, std::min<std::size_t>(rest.size() - 2, 255)), 5);
    }
    }
    for (int time = 0; time < 2; ++time) {  // the same request again, on whatever the first one changed
        const auto reply = unit.answer(request);
        if (!reply) continue;
        const hart::read_frame back = hart::read(*reply);
        const bool garbled_on_purpose = back.status == hart::read_status::bad_parity && (mode & 0x40);
        if ((back.status != hart::read_status::complete && !garbled_on_purpose) || (back.content.delimiter & 0x07) != 0x06 ||
            back.content.data.size() < 2 || back.trailing != 0)
            finding("the gateway answered with no complete reply frame");
    }
    return 0;
}

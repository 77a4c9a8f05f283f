// libFuzzer target: arbitrary bytes into the simulated device's frame reader and command handlers,
// and into the host's reply reader. The first byte chooses how the rest is used:
//   even: the bytes as they came off the wire (framing, addressing, parity);
//   odd:  a well-formed long-address request to the factory device, with the second byte as the
//         command and the rest as its data (so the command handlers see every data they can get).
// A fresh factory device per input keeps every finding reproducible from its input alone; a few
// state bits from the first byte (lock, multidrop, sensor) widen the paths reached.
#include <cstddef>
#include <cstdint>
#include <span>

#include "hart/frame.h"
#include "hart/link.h"
#include "simulator/device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::span<const std::uint8_t> rest(data + 1, size - 1);

    simulator::device device;
    simulator::device_state& state = device.state();
    if (mode & 0x02) state.security_locking = 1234;
    if (mode & 0x04) state.polling_address = 3;
    if (mode & 0x08) state.sensor_type = 16;  // thermocouple K, degC
    if (mode & 0x10) state.process_input = 5000;
    if (mode & 0x20) state.measured_unit = 33;
    hart::in_process_link link(device);

    if (mode & 0x01) {
        if (rest.empty()) return 0;
        const std::uint8_t command = rest[0];
        std::span<const std::uint8_t> payload = rest.subspan(1);
        if (payload.size() > 255) payload = payload.first(255);
        const hart::bytes request = hart::encode_request(device.own_address(), command, payload, 5);
        const hart::exchange first = link.transfer(request);
        if (first.reply) (void)hart::read_reply(*first.reply);
        // The same request again, on whatever the first one changed.
        (void)link.transfer(request);
    } else {
        const hart::exchange result = link.transfer(rest);
        if (result.reply) (void)hart::read_reply(*result.reply);
        (void)hart::read_reply(rest);
    }
    return 0;
}

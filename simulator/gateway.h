// The simulated HART-IP I/O system: a HART 7 device of its own (commands 0, 20, 74, 77, 84) with
// simulated QRV 410s as sub-devices on its cards and channels, reached by their unique addresses
// (token passing) or through command 77. The choices it makes: docs/hart-io-system.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/codes.h"
#include "hart/frame.h"
#include "hart/io_system.h"
#include "hart/link.h"
#include "simulator/device.h"

namespace simulator {

// Who the I/O system is. Its expanded device type lies in its maker's legacy range (158 << 8 | 241)
// and differs from the QRV 410's (158 << 8 | 212), so that the two long addresses never meet.
struct gateway_identity {
    std::uint16_t manufacturer = ::device::manufacturer_code;  // the QRV's maker's: a simulated I/O system
    std::uint16_t expanded_device_type = 0x9EF1;
    std::uint32_t device_id = 900001;  // 24 bits
    std::string long_tag = "QRV410 GATEWAY";  // at most 32 characters, ISO Latin-1
    std::uint8_t polling_address = 0;
    std::uint8_t device_revision = 1;
    std::uint8_t software_revision = 1;
    std::uint8_t hardware_revision_and_signalling = 1 << 3;
    std::uint8_t request_preambles = 5;
    std::uint8_t response_preambles = 5;
    std::uint16_t private_label = ::device::manufacturer_code;
    std::uint16_t configuration_change_counter = 0;
};

struct sub_device_slot {
    std::uint8_t card = 0, channel = 0;
    device unit;
    bool present = true;  // an absent one is not detected and hears nothing
};

// What the I/O system reports in command 74 besides its cards and channels: up to 16 devices on a
// channel (polling addresses 0 to 15), no delayed responses (each 77 is answered at once), a
// primary master, no retries on the channel (a silent sub-device stays unanswered).
inline constexpr std::uint8_t gateway_sub_devices_per_channel = 16;
inline constexpr std::uint8_t gateway_retry_count = 0;

class gateway final : public hart::responder {
public:
    // The sub-devices must lie on the gateway's cards and channels, and the long tag fit its 32
    // characters: std::invalid_argument otherwise.
    gateway(gateway_identity identity, std::uint8_t cards, std::uint8_t channels, std::vector<sub_device_slot> sub_devices);

    // A request to the gateway's own address (its polling address in short form, or its long
    // address) is answered by the gateway with device status 0: command 0 in the HART 7 layout,
    // 20, 74, 84 (index 0: the gateway, 1..N: the present sub-devices in card and channel order,
    // beyond: response 2), 77 (below), any other command 64; a bad check byte gets the
    // communication error. Command 77 hands the embedded frame, with the transmit preambles, to
    // every present sub-device on that card and channel (each decides by its address, as on a
    // multidrop loop) and wraps the first reply; card or channel beyond the gateway's: response
    // 9 or 10; an embedded frame that does not decode: 5; no sub-device answers there (or its
    // reply is garbled): no answer at all, as from a silent device. A long-address request for a
    // present sub-device's unique address goes to it, and its reply comes back as it is. Anything
    // else: silence. Never throws for any input.
    std::optional<hart::bytes> answer(std::span<const std::uint8_t> request) override;

    std::span<sub_device_slot> sub_devices() noexcept { return sub_devices_; }
    const gateway_identity& identity() const noexcept { return identity_; }
    std::uint8_t cards() const noexcept { return cards_; }
    std::uint8_t channels() const noexcept { return channels_; }
    // The gateway's own long address (HART 7: expanded device type and device id).
    hart::address own_address() const;
    // The present sub-devices in the order command 84 numbers them (from index 1).
    std::vector<const sub_device_slot*> detected() const;

private:
    struct result {
        std::uint8_t code = hart::response::success;
        hart::bytes data;
    };
    // The gateway's answer to one of its own commands; nothing for a 77 no sub-device answered.
    std::optional<result> execute(std::uint8_t command, std::span<const std::uint8_t> data);
    std::optional<result> send_to_sub_device(std::span<const std::uint8_t> data);
    hart::io_system::sub_device_summary summary(std::uint16_t index, const sub_device_slot* slot) const;

    gateway_identity identity_;
    std::uint8_t cards_;
    std::uint8_t channels_;
    std::vector<sub_device_slot> sub_devices_;
};

// One factory QRV 410 on each channel of each card: device id 200000 + card * 1000 + channel,
// serial number "KV" and that id, tag "TT-<card>-<channel>", polling address 0. On card 0,
// channel 0 `multidrop_on_first_channel` more (1 to 15) at polling addresses 1..N (their loop
// current parked at 4 mA): device id 300000 + N, tag "TT-0-0.<N in hex>". Cards and channels up to
// 99, so that every tag fits its 8 characters; more, or multidrop devices without a channel:
// std::invalid_argument.
gateway make_gateway(std::uint8_t cards, std::uint8_t channels, std::uint8_t multidrop_on_first_channel = 0);

}  // namespace simulator

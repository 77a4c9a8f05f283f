// The simulated I/O system as the tool serves it: a gateway with a QRV 410 on each channel of its
// cards (and more in multidrop on one channel), made anew for one run or kept between runs with
// --devices FILE: a layout file naming each sub-device's card, channel and device file, so that
// `qrv410 device set --device FILE` changes one sub-device as it changes a single device.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/gateway.h"
#include "host_operations/device_store.h"

namespace host_operations {

struct gateway_shape {
    int cards = 2;
    int channels = 4;
    int multidrop = 0;  // more devices on card 0, channel 0
};

// The layout file, JSON:
//   {"cards": 2, "channels": 4, "io_system": {"device_id": 900001, "long_tag": "QRV410 GATEWAY"},
//    "sub_devices": [{"card": 0, "channel": 0, "device": "plant.0-0.json"}, ...]}
// Device files are named relative to the layout file's folder. A new FILE is made from `shape`:
// the layout and a device file per sub-device beside it ("plant.0-0.json", multidrop ones
// "plant.0-0-p1.json"). Each device file is held under its lock while the gateway serves.
class gateway_store {
public:
    // A layout that cannot be read, names a card or channel beyond the gateway's or a device file
    // twice, or a shape given beside an existing FILE that differs from it: usage_error.
    gateway_store(const std::optional<std::string>& file, const gateway_shape& shape, bool shape_given);
    simulator::gateway& gateway() noexcept { return *gateway_; }
    // Keeps each sub-device in its file: the files saved (nothing without FILE).
    std::vector<std::string> save();

private:
    std::optional<simulator::gateway> gateway_;
    std::vector<std::unique_ptr<device_store>> stores_;  // one per sub-device, in the gateway's order
};

}  // namespace host_operations

// The simulated QRV 410: a HART 5 slave that answers request frames from its own device state,
// with the transmitter's measurement, output, status, device parameters, lock and reset.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hart/frame.h"
#include "hart/link.h"
#include "simulator/device_state.h"

namespace simulator {

// The most data bytes a request may carry: more is a buffer overflow.
inline constexpr std::size_t receive_buffer_bytes = 32;

// What the device measures and puts out at this moment, derived from its state.
struct measurement {
    double primary_value = 0;         // `measured_temp`, in `measured_unit`
    double percent_range = 0;
    double output_current = 0;        // mA
    double device_temperature = 0;    // `temp_compensation`, in `unit`
    double sensor_upper_limit = 0;    // in `measured_unit`
    double sensor_lower_limit = 0;
    double sensor_minimum_span = 0;
    std::int64_t diagnostic_code = 0;
    std::uint8_t transmitter_status = 0;  // `xmtr_specific_status_0`
    std::uint8_t device_status = 0;
    bool locked = false;              // `write_protect`
};

// One device parameter of commands 144 and 145.
enum class parameter_type { float_, enum1, enum2, int2, uint2, packed8 };
struct parameter_info {
    int number;
    const char* name;       // the variable that holds it
    parameter_type type;
    bool writable;
    bool held;              // in the state field of its name (else measured, or a command)
};
std::span<const parameter_info> device_parameters();
const parameter_info* find_parameter(int number) noexcept;
int parameter_width(parameter_type type) noexcept;

class device final : public hart::responder {
public:
    explicit device(device_state state = factory_state()) : state_(std::move(state)) {}

    // The reply frame (preambles included) to the bytes of one request frame, or nothing when the
    // device keeps silent: a frame for another address, a frame that is no request or is
    // incomplete, a command not answered at that address, command 11 with another tag, or a
    // switched-on fault. Never throws for any input.
    std::optional<hart::bytes> answer(std::span<const std::uint8_t> request) override;

    device_state& state() noexcept { return state_; }
    const device_state& state() const noexcept { return state_; }
    measurement measure() const;

    // The device's own long address (manufacturer code, device type, device id).
    hart::address own_address() const;

private:
    struct result {
        std::uint8_t code = hart::response::success;
        hart::bytes data;
    };
    result execute(std::uint8_t command, std::span<const std::uint8_t> data);
    result read_parameter(int number);
    result write_parameter(std::span<const std::uint8_t> data);
    hart::bytes identity() const;
    void track();
    bool locked() const noexcept;
    void reset_to_factory();

    device_state state_;
};

}  // namespace simulator

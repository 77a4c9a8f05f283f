// The simulated transmitter through its frames: addressing and malformed frames, the measurement
// and output, status bits, refusals, the lock, the reset, the switchable faults, the link's timing
// and the state fields.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "device/codes.h"
#include "hart/link.h"
#include "hart/values.h"
#include "simulator/device.h"
#include "simulator/values.h"

namespace {

using hart::bytes;
namespace response = hart::response;

// Four bytes, most significant first, as floats travel in the frames: infinity becomes 7F 80 00
// 00. NaN and infinities can be passed too, and the refusal tests use that to send a NaN inside an
// otherwise well-formed request.
bytes float_bytes(float value) {
    bytes out;
    hart::put_float(out, value);
    return out;
}
// The first argument is taken by value, so the caller's bytes stay as they were; a test can extend
// a good frame and still use the original afterwards.
bytes join(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The request data of command 145 for a parameter: number, unit (info only), value.
bytes parameter_write(std::uint8_t number, const bytes& value) { return join(bytes{number, 251}, value); }
// High byte first. The casts keep the low 8 bits of each part, so 1234 (0x04D2) becomes 04 D2, and
// 0xFFFF becomes FF FF, which the device reads as -1 where a parameter is signed.
bytes u16(int value) { return bytes{static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}; }

// GoogleTest builds a new fixture for each TEST_F, so each test starts with a freshly constructed
// device whose cold start has not been reported yet. Tests change the device in two ways: by
// requests over the link, or directly through device.state(), which bypasses the checks and side
// effects of the commands.
class device_test : public ::testing::Test {
protected:
    // The reply to a long-address request of the device's own address, read; nothing when silent.
    std::optional<hart::reply> send(std::uint8_t command, const bytes& data = {}) {
        // The address is asked for at each call, not stored, so requests still reach the device
        // after a test has changed its device type or id. The 5 is the number of preambles before
        // the delimiter.
        return send_frame(hart::encode_request(device.own_address(), command, data, 5));
    }
    // Sends any bytes at all, malformed ones included. Silence gives nothing without marking a
    // failure, because many tests expect it. A reply that can't be parsed also gives nothing but
    // records a failure, so a test that expects silence can't pass on a garbled answer. Tests that
    // want a damaged reply call link.transfer themselves.
    std::optional<hart::reply> send_frame(const bytes& wire) {
        const hart::exchange result = link.transfer(wire);
        if (!result.reply) return std::nullopt;
        auto read = hart::read_reply(*result.reply);
        if (auto* failure = std::get_if<std::string>(&read)) {
            ADD_FAILURE() << "unreadable reply: " << *failure;
            return std::nullopt;
        }
        return std::get<hart::reply>(read);
    }
    // The response code of a request that must be answered.
    int code_of(std::uint8_t command, const bytes& data = {}) {
        // The -1 only fills the return value: ADD_FAILURE has already failed the test by then,
        // whatever the caller compares the result with.
        auto reply = send(command, data);
        if (!reply) {
            ADD_FAILURE() << "no reply to command " << int(command);
            return -1;
        }
        return reply->first_status;
    }
    // Reads four bytes at an offset into the reply data, which differs by command: command 2 has
    // the current at 0 and the percentage at 4, while command 144 puts number and unit first, so
    // its value starts at 2. The size is checked first because a subspan beyond the data is
    // undefined. NaN as the fallback equals nothing, so the caller's comparison fails as well.
    float float_at(std::uint8_t command, std::size_t offset, const bytes& data = {}) {
        auto reply = send(command, data);
        if (!reply || reply->data.size() < offset + 4) {
            ADD_FAILURE() << "no float at " << offset << " of command " << int(command);
            return NAN;
        }
        return hart::get_float(std::span(reply->data).subspan(offset, 4));
    }
    // The query is itself a frame and has the effects of one: it uses up the cold-start report,
    // for example. Without a reply it returns all bits set, so a check that a bit is clear fails.
    std::uint8_t status() {
        auto reply = send(48);
        return reply ? reply->device_status : 0xFF;
    }
    // Returns void because ASSERT_EQ leaves the function with a bare return. A failed assertion
    // ends this helper only; the calling test runs on, already marked as failed.
    void lock(int code) {
        ASSERT_EQ(code_of(145, parameter_write(153, u16(code))), response::success);
    }

    // Declared before the link, which is initialised from it: members are built in order of
    // declaration and destroyed in reverse, so the device outlives the link.
    simulator::device device;
    hart::in_process_link link{device};
};

// ---- frames and addresses

TEST_F(device_test, malformed_and_foreign_frames_get_a_communication_error_or_no_answer) {
    const hart::address own = device.own_address();
    const bytes good = hart::encode_request(own, 1, {}, 5);
    bytes bad_parity = good;
    // The last byte is the check byte, the exclusive-or of the bytes from the delimiter on. One
    // flipped bit there spoils the parity and leaves the address, command and count intact.
    bad_parity.back() ^= 0x01;
    bytes count_too_large = good;
    // Index 12 of the 14 bytes: 0 to 4 are preambles, 5 the delimiter, 6 to 10 the address, 11 the
    // command, 12 the count and 13 the check byte. A count of 3 calls for 17 bytes, so the frame
    // never completes and gets silence instead of a parity error.
    count_too_large[5 + 1 + 5 + 1] = 3;  // the byte count; no data follows
    bytes count_too_small = hart::encode_request(own, 6, bytes{0}, 5);
    count_too_small[5 + 1 + 5 + 1] = 0;  // the data byte now stands where the check byte belongs
    bytes short_command_1 = hart::encode_request(hart::address::short_form(0), 1, {}, 5);
    bytes as_reply = good;
    as_reply[5] = hart::delimiter_reply_long;
    // Replacing the delimiter changes the exclusive-or by old ^ new, and applying the same
    // difference to the check byte makes the parity right again. Silence is then due to the
    // delimiter and not to a broken check byte.
    as_reply.back() ^= hart::delimiter_request_long ^ hart::delimiter_reply_long;
    // The tag is the one the factory device answers to in a broadcast, so nothing but the parity
    // can keep it silent here. A device at its own address reports bad parity; to a broadcast it
    // must say nothing.
    bytes broadcast_bad_parity = hart::encode_request(hart::address::long_form(0, 0, 0), 11, hart::pack_ascii("QRV410", 8), 5);
    broadcast_bad_parity.back() ^= 0x01;

    struct case_ {
        const char* what;
        bytes wire;
        std::optional<int> first_status;  // nothing: no answer
        // Left out in the rows that expect an error or silence; an error reply has to come without
        // data.
        std::size_t data_bytes = 0;
    };
    // The factory device is manufacturer 158, type 212, id 100001, and the three foreign long
    // addresses differ from it in one field each, so each field is shown to be compared. Codes
    // with 0x80 set are communication errors; the others are response codes of a frame that
    // arrived whole.
    const case_ cases[] = {
        {"well-formed", good, response::success, 5},
        {"bad parity", bad_parity, 0x80 | hart::comm_longitudinal_parity},
        {"byte count beyond the frame", count_too_large, std::nullopt},
        {"byte count short of the data", count_too_small, 0x80 | hart::comm_longitudinal_parity},
        {"more data than the receive buffer", hart::encode_request(own, 17, bytes(40, 0), 5), 0x80 | hart::comm_buffer_overflow},
        {"unknown command", hart::encode_request(own, 99, {}, 5), response::not_implemented},
        {"too few data bytes", hart::encode_request(own, 6, {}, 5), response::too_few_data_bytes},
        {"another device id", hart::encode_request(hart::address::long_form(158, 212, 100002), 1, {}, 5), std::nullopt},
        {"another device type", hart::encode_request(hart::address::long_form(158, 213, 100001), 1, {}, 5), std::nullopt},
        {"another manufacturer", hart::encode_request(hart::address::long_form(159, 212, 100001), 1, {}, 5), std::nullopt},
        {"another polling address", hart::encode_request(hart::address::short_form(1), 0, {}, 5), std::nullopt},
        {"short address, command 1", short_command_1, std::nullopt},
        {"broadcast, command 0", hart::encode_request(hart::address::long_form(0, 0, 0), 0, {}, 5), std::nullopt},
        {"broadcast, bad parity", broadcast_bad_parity, std::nullopt},
        {"a reply's delimiter", as_reply, std::nullopt},
        {"preambles only", bytes(20, 0xFF), std::nullopt},
        {"nothing", bytes{}, std::nullopt},
        {"address cut", bytes(good.begin(), good.begin() + 8), std::nullopt},
        {"no preambles", bytes(good.begin() + 5, good.end()), response::success, 5},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = send_frame(c.wire);
        ASSERT_EQ(reply.has_value(), c.first_status.has_value());
        if (!reply) continue;
        EXPECT_EQ(reply->first_status, *c.first_status);
        EXPECT_EQ(reply->data.size(), c.data_bytes);
        // After a communication error the second status byte carries no device status and has to
        // be 0.
        if (reply->comm_error) {
            EXPECT_EQ(reply->device_status, 0);
        }
    }
}

TEST_F(device_test, command_0_answers_at_the_polling_address_and_command_11_only_to_its_tag) {
    // Byte 2 is the device type and the last three bytes are the device id, high byte first:
    // 0x0186A1 is 100001. The shift binds tighter than the or, so 1 << 3 | 0 is 8. The same 12
    // bytes are expected from command 0 and command 11.
    const bytes identity{254, 158, 212, 5, 5, 2, 1, 1 << 3 | 0, 0, 0x01, 0x86, 0xA1};
    auto by_polling_address = send_frame(hart::encode_request(hart::address::short_form(0), 0, {}, 5));
    ASSERT_TRUE(by_polling_address);
    EXPECT_EQ(by_polling_address->data, identity);
    EXPECT_EQ(by_polling_address->frame.content.delimiter, hart::delimiter_reply_short);

    const auto broadcast = hart::address::long_form(0, 0, 0);
    auto by_tag = send_frame(hart::encode_request(broadcast, 11, hart::pack_ascii("QRV410", 8), 5));
    ASSERT_TRUE(by_tag);
    EXPECT_EQ(by_tag->data, identity);
    EXPECT_TRUE(by_tag->frame.content.to.is_broadcast());  // the reply carries the request's address
    EXPECT_FALSE(send_frame(hart::encode_request(broadcast, 11, hart::pack_ascii("OTHER", 8), 5)));
    // The tag decides even at the device's own long address: a well-formed command 11 with another
    // tag gets silence. Data too short to hold a tag gets an error code instead, as the next check
    // shows.
    EXPECT_FALSE(send(11, hart::pack_ascii("OTHER", 8)));
    EXPECT_EQ(code_of(11, bytes{1, 2}), response::too_few_data_bytes);

    // Multidrop: the new polling address is the one answered.
    ASSERT_EQ(code_of(6, bytes{7}), response::success);
    // Factory address 0 has to fall silent as soon as 7 is accepted; a device answering at both
    // would collide with others on a shared loop.
    EXPECT_FALSE(send_frame(hart::encode_request(hart::address::short_form(0), 0, {}, 5)));
    EXPECT_TRUE(send_frame(hart::encode_request(hart::address::short_form(7), 0, {}, 5)));
}

TEST_F(device_test, reply_frame_carries_the_request_address_the_burst_bit_and_the_response_preambles) {
    ASSERT_EQ(code_of(59, bytes{9}), response::success);
    ASSERT_EQ(code_of(109, bytes{1}), response::success);
    // The last argument makes this a request from the secondary master. The reply must repeat that
    // choice in its address, or the wrong master would take it, while the burst bit is the
    // device's own addition after command 109 switched burst mode on.
    const auto secondary = hart::address::long_form(158, 212, 100001, false);
    const hart::exchange result = link.transfer(hart::encode_request(secondary, 1, {}, 5));
    ASSERT_TRUE(result.reply);
    const hart::read_frame reply = hart::read(*result.reply);
    EXPECT_EQ(reply.preambles, 9);
    EXPECT_FALSE(reply.content.to.primary_master());
    EXPECT_TRUE(reply.content.to.burst());
    EXPECT_TRUE(reply.content.to.same_device(secondary));
}

TEST_F(device_test, bytes_after_the_check_byte_are_ignored_and_every_cut_gets_no_answer) {
    const bytes good = hart::encode_request(device.own_address(), 18, bytes(21, 0x10), 5);
    // The whole frame has 5 + 1 + 5 + 1 + 1 + 21 + 1 = 35 bytes, so lengths 0 to 34 are tried,
    // from no bytes at all to a frame lacking just its check byte. The device is called directly
    // because only the presence of an answer matters.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(device.answer(bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)))) << length;
    auto with_noise = send_frame(join(good, bytes{0x55, 0xAA}));
    ASSERT_TRUE(with_noise);
    EXPECT_EQ(with_noise->first_status, response::success);
}

// ---- measurement and output

TEST_F(device_test, factory_device_measures_25_degc_on_a_0_to_100_range) {
    auto pv = send(1);
    ASSERT_TRUE(pv);
    EXPECT_EQ(pv->data[0], 32);
    EXPECT_FLOAT_EQ(hart::get_float(std::span(pv->data).subspan(1)), 25);
    // 25 on a range of 0 to 100 is 25 percent, and 4 + 0.25 * 16 = 8 mA.
    EXPECT_FLOAT_EQ(float_at(2, 0), 8);
    EXPECT_FLOAT_EQ(float_at(2, 4), 25);
    // Offset 10 passes the current (4 bytes), the first variable's unit and value (1 + 4) and the
    // second variable's unit (1), and lands on the second variable's value.
    EXPECT_FLOAT_EQ(float_at(3, 10), 23.5f);
    // Command 14 gives the sensor's limits after a 3-byte serial number and a unit byte: upper
    // limit at 4, lower limit at 8, minimum span at 12.
    EXPECT_FLOAT_EQ(float_at(14, 4), 850);
    EXPECT_FLOAT_EQ(float_at(14, 8), -200);
}

TEST_F(device_test, a_new_unit_converts_the_value_the_range_and_the_limits) {
    ASSERT_EQ(code_of(44, bytes{33}), response::success);
    // Unit 33 is degF: 25 * 1.8 + 32 = 77. The limits below convert alike, 850 to 1562 and -200 to
    // -328, but the minimum span is a difference and takes the factor without the 32, so 10
    // becomes 18.
    EXPECT_FLOAT_EQ(float_at(1, 1), 77);
    EXPECT_FLOAT_EQ(float_at(15, 3), 212);   // upper range value
    EXPECT_FLOAT_EQ(float_at(15, 7), 32);    // lower range value
    EXPECT_FLOAT_EQ(float_at(14, 4), 1562);
    EXPECT_FLOAT_EQ(float_at(14, 8), -328);
    EXPECT_FLOAT_EQ(float_at(14, 12), 18);   // minimum span, 10 K in degF
    EXPECT_FLOAT_EQ(float_at(2, 4), 25);     // percent of range unchanged
    ASSERT_EQ(code_of(44, bytes{35}), response::success);
    EXPECT_FLOAT_EQ(float_at(1, 1), 298.15f);
    EXPECT_FLOAT_EQ(float_at(15, 7), 273.15f);
    // mV or Ohm do not fit a Pt100.
    EXPECT_EQ(code_of(44, bytes{36}), response::invalid_selection);
    EXPECT_EQ(code_of(44, bytes{37}), response::invalid_selection);
}

// The parameters held in the measured unit follow it, up to degF and back; the bias, an offset, does
// not. (The indicators follow the value as well, so only the way up shows the minimum converted
// and the way down the maximum.)
TEST_F(device_test, a_new_unit_converts_every_parameter_held_in_it) {
    ASSERT_EQ(code_of(145, parameter_write(4, float_bytes(10))), response::success);  // external junction
    struct step {
        std::uint8_t unit;
        float junction, lower_range, upper_range, minimum, maximum;
    };
    // The order matters, because the second step starts from the state the first one left. Going
    // up, a junction of 10 becomes 50 and the range 0 to 100 becomes 32 to 212; coming back has to
    // give the starting values again.
    for (const step& s : {step{33, 50, 32, 212, 77, 77}, step{32, 10, 0, 100, 25, 25}}) {
        SCOPED_TRACE(int(s.unit));
        ASSERT_EQ(code_of(145, parameter_write(34, bytes{s.unit})), response::success);
        EXPECT_FLOAT_EQ(float_at(144, 2, bytes{4}), s.junction);
        EXPECT_FLOAT_EQ(float_at(144, 2, bytes{36}), s.lower_range);
        EXPECT_FLOAT_EQ(float_at(144, 2, bytes{37}), s.upper_range);
        EXPECT_FLOAT_EQ(float_at(144, 2, bytes{147}), s.minimum);
        EXPECT_FLOAT_EQ(float_at(144, 2, bytes{148}), s.maximum);
        // Parameter 5 is the bias. Converted like a temperature, its 0 would read 32 after the
        // first step.
        EXPECT_FLOAT_EQ(float_at(144, 2, bytes{5}), 0);
    }
}

TEST_F(device_test, a_direct_input_sensor_takes_its_own_unit_and_whole_range) {
    ASSERT_EQ(code_of(145, parameter_write(32, bytes{0})), response::success);  // -10...75 mV
    auto sensor = send(14);
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->data[2], 0);
    EXPECT_EQ(sensor->data[3], simulator::unit_code::millivolt);
    // Nobody wrote these range values: changing the sensor type sets the range to the whole span
    // of the new sensor, here -10 to 75, and with the thermocouple below up to 1372.
    EXPECT_FLOAT_EQ(float_at(15, 3), 75);
    EXPECT_FLOAT_EQ(float_at(15, 7), -10);
    EXPECT_FLOAT_EQ(float_at(1, 1), 25);  // 25 mV at the input
    // The unit check follows the sensor: degC, valid for the Pt100, is refused while the input is
    // measured in mV.
    EXPECT_EQ(code_of(44, bytes{32}), response::invalid_selection);
    ASSERT_EQ(code_of(145, parameter_write(32, bytes{16})), response::success);  // thermocouple K: back to degC
    EXPECT_EQ(send(1)->data[0], 32);
    EXPECT_FLOAT_EQ(float_at(15, 3), 1372);
}

TEST_F(device_test, loop_current_follows_direction_saturation_alarm_simulation_fixed_mode_and_multidrop) {
    struct case_ {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing, and it keeps the
        // struct an aggregate that the braces can fill.
        void (*setup)(simulator::device_state&);
        float current;
        std::uint8_t status_bits;  // of fixed (0x08), saturated (0x04), PV out of limits (0x01)
    };
    // Reversed, 25 percent gives 20 - 4 = 16 mA. An input of 150 would give 28 mA and is held at
    // 20.5; -50 would give -4 mA and is held at 3.8. An input of 900 is also above the Pt100's
    // 850, which adds 0x01. The last rows show the precedence: a sensor fault sets the alarm
    // current without the saturated bit, a current held by command 40 beats simulation, and
    // multidrop beats both with 4 mA.
    const case_ cases[] = {
        {"normal", [](simulator::device_state&) {}, 8, 0},
        {"reverse", [](simulator::device_state& s) { s.direction_output = 1; }, 16, 0},
        {"above the range", [](simulator::device_state& s) { s.process_input = 150; }, 20.5f, 0x04},
        {"below the range, reverse", [](simulator::device_state& s) { s.process_input = -50, s.direction_output = 1; }, 20.5f, 0x04},
        {"below the range", [](simulator::device_state& s) { s.process_input = -50; }, 3.8f, 0x04},
        {"beyond the sensor", [](simulator::device_state& s) { s.process_input = 900; }, 20.5f, 0x05},
        {"sensor break, alarm max", [](simulator::device_state& s) { s.sensor_fault = 12; }, 21.7f, 0},
        {"sensor short, alarm min", [](simulator::device_state& s) { s.sensor_fault = 11, s.alarm_selection = 1; }, 3.58f, 0},
        {"simulation", [](simulator::device_state& s) { s.simulation_mode = 1, s.simulation_value = 12; }, 12, 0x08},
        {"held by command 40", [](simulator::device_state& s) { s.fixed_current = 5, s.simulation_mode = 1; }, 5, 0x08},
        {"multidrop", [](simulator::device_state& s) { s.polling_address = 2, s.fixed_current = 5; }, 4, 0x08},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the factory state, so a direction, fault or polling address set by
        // one row can't leak into the next.
        device.state() = simulator::factory_state();
        c.setup(device.state());
        EXPECT_FLOAT_EQ(float_at(2, 0), c.current);
        // The mask 0x0D is 0x08 | 0x04 | 0x01. It leaves out the cold-start and configuration
        // bits, which resetting the state may bring back and which are tested elsewhere.
        EXPECT_EQ(status() & 0x0D, c.status_bits);
    }
}

TEST_F(device_test, command_40_holds_the_current_until_released_and_is_refused_in_multidrop) {
    EXPECT_FLOAT_EQ(float_at(40, 0, float_bytes(12.5f)), 12.5f);
    EXPECT_FLOAT_EQ(float_at(2, 0), 12.5f);
    EXPECT_TRUE(status() & hart::status_loop_current_fixed);
    // Writing 0 is the release and not a request for 0 mA. The reply shows the current that now
    // flows, 8 mA, and doesn't echo the 0.
    EXPECT_FLOAT_EQ(float_at(40, 0, float_bytes(0)), 8);  // released: the measured current again
    EXPECT_FALSE(status() & hart::status_loop_current_fixed);
    EXPECT_EQ(code_of(40, float_bytes(22)), response::too_large);
    EXPECT_EQ(code_of(40, float_bytes(3)), response::too_small);
    // NaN is neither above nor below a limit, so ordinary comparisons with both limits would let
    // it through; the device has to refuse it, and the code expected is too_large.
    EXPECT_EQ(code_of(40, float_bytes(NAN)), response::too_large);
    // A polling address other than 0 fixes the output at 4 mA, which leaves command 40 nothing to
    // set; even 12 mA, normally accepted, is refused.
    ASSERT_EQ(code_of(6, bytes{4}), response::success);
    EXPECT_EQ(code_of(40, float_bytes(12)), response::multidrop);
}

TEST_F(device_test, indicators_follow_the_value_and_start_again_after_a_write) {
    device.state().process_input = 60;
    // The indicators are updated when the device handles a frame, not when the input changes.
    // Without this request the device would never see the 60, and the maximum would stay below it.
    send(1);
    device.state().process_input = 10;
    send(1);
    auto min = send(144, bytes{147}), max = send(144, bytes{148});
    ASSERT_TRUE(min && max);
    EXPECT_FLOAT_EQ(hart::get_float(std::span(min->data).subspan(2)), 10);
    EXPECT_FLOAT_EQ(hart::get_float(std::span(max->data).subspan(2)), 60);
    // A host resets them by writing values beyond any measurement; the next frame tracks again.
    ASSERT_EQ(code_of(145, parameter_write(147, float_bytes(10000))), response::success);
    // With the minimum at 10000 and the maximum at -10000, the next measured value is both below
    // the one and above the other, so a single frame sets both to 10.
    ASSERT_EQ(code_of(145, parameter_write(148, float_bytes(-10000))), response::success);
    EXPECT_FLOAT_EQ(float_at(144, 2, bytes{147}), 10);
    EXPECT_FLOAT_EQ(float_at(144, 2, bytes{148}), 10);

    // A value that a new unit takes beyond the single range goes on the wire as an infinity.
    ASSERT_EQ(code_of(145, parameter_write(148, float_bytes(3e38f))), response::success);
    // 3e38 still fits a 4-byte float, but in degF it would be about 5.4e38, above the largest
    // finite one of about 3.4e38.
    ASSERT_EQ(code_of(44, bytes{33}), response::success);
    EXPECT_EQ(float_at(144, 2, bytes{148}), INFINITY);
}

// ---- status bits

TEST_F(device_test, cold_start_is_reported_once_and_configuration_changed_follows_writes) {
    // The first reply of a new device reports the cold start and clears it, so these two calls
    // must be the first two requests of the test.
    EXPECT_EQ(status() & hart::status_cold_start, hart::status_cold_start);
    EXPECT_EQ(status() & hart::status_cold_start, 0);

    struct case_ {
        const char* what;
        std::uint8_t command;
        bytes data;
        bool sets_flag;
    };
    // The rows build on each other: the same message is only the same because the row before wrote
    // it, and the range values are in degF from the unit row on. Writing a value that is already
    // there, or one that is refused, must leave the flag alone.
    const case_ cases[] = {
        {"a new message", 17, hart::pack_ascii("HELLO", 32), true},
        {"the same message", 17, hart::pack_ascii("HELLO", 32), false},
        {"a new damping", 34, float_bytes(5), true},
        {"a new unit", 44, bytes{33}, true},
        {"a new range value", 145, parameter_write(37, float_bytes(200)), true},
        {"the same range value", 145, parameter_write(37, float_bytes(200)), false},
        {"a refused write", 145, parameter_write(37, float_bytes(5000)), false},
        {"fixed current", 40, float_bytes(10), false},
        {"indicators", 145, parameter_write(147, float_bytes(10000)), false},
        {"the lock (and back)", 145, parameter_write(153, u16(583)), false},
        {"a read", 1, {}, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the flag left by the row before. The lock refuses command 38, so its success
        // after the lock row also shows that the code sent there left the device unlocked.
        ASSERT_EQ(code_of(38), response::success);
        auto reply = send(c.command, c.data);
        ASSERT_TRUE(reply);
        EXPECT_EQ((reply->device_status & hart::status_configuration_changed) != 0, c.sets_flag);
        // Parameter 146 is the same flag read as a value, at index 2 after number and unit. It
        // must agree with the status bit, and reading it must not clear it.
        EXPECT_EQ(send(144, bytes{146})->data[2], c.sets_flag ? 1 : 0);
    }
    ASSERT_EQ(code_of(17, hart::pack_ascii("AGAIN", 32)), response::success);
    // The reply to command 38 already shows the flag cleared; the host needs no second request to
    // see the effect.
    auto cleared = send(38);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->device_status & hart::status_configuration_changed, 0);
    EXPECT_TRUE(cleared->data.empty());
}

TEST_F(device_test, diagnosis_sets_transmitter_status_more_status_and_malfunction) {
    struct case_ {
        const char* what;
        double process_input;
        std::int64_t sensor_fault;
        std::uint8_t transmitter_status;
        std::uint16_t diagnostic_code;
        bool malfunction;
    };
    // The factory range is 0 to 100, so 150 and -20 are diagnosed from the input alone, while the
    // other codes are set as sensor faults. Being out of range or in an up/download sets
    // more_status but not malfunction, which is kept for the sensor break and the hardware fault.
    const case_ cases[] = {
        {"good", 25, 0, 0x00, 0, false},
        {"over the range", 150, 0, 0x10, 202, false},
        {"under the range", -20, 0, 0x08, 201, false},
        {"sensor break", 25, 12, 0x04, 12, true},
        {"hardware", 25, 10, 0x01, 10, true},
        {"up/download", 25, 106, 0x20, 106, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        device.state().process_input = c.process_input;
        device.state().sensor_fault = c.sensor_fault;
        auto reply = send(48);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->data.at(0), c.transmitter_status);
        EXPECT_EQ((reply->device_status & hart::status_more_status) != 0, c.transmitter_status != 0);
        EXPECT_EQ((reply->device_status & hart::status_malfunction) != 0, c.malfunction);
        auto code = send(144, bytes{144});
        ASSERT_TRUE(code);
        EXPECT_EQ(hart::get_unsigned(std::span(code->data).subspan(2), 2), c.diagnostic_code);
    }
    // The last diagnosis stays when the condition is gone, until a host clears it.
    EXPECT_EQ(hart::get_unsigned(std::span(send(144, bytes{145})->data).subspan(2), 2), 106u);
    ASSERT_EQ(code_of(145, parameter_write(145, u16(0))), response::success);
    // The fault of the last row is removed after the clearing write and before the next request,
    // so that request finds no diagnosis to record again.
    device.state().sensor_fault = 0;
    // The temporary reply lives until the end of the full expression, long enough for get_unsigned
    // to read the span into it. Keeping that span in a variable would leave it pointing at freed
    // bytes.
    EXPECT_EQ(hart::get_unsigned(std::span(send(144, bytes{145})->data).subspan(2), 2), 0u);
}

// ---- refusals and the lock

struct refusal {
    const char* what;
    std::uint8_t command;
    bytes data;
    // The lock test uses this struct as well, and there the expected code may also be success, for
    // commands that a lock must let through.
    int code;
};

TEST_F(device_test, refusals_carry_the_code_the_command_lists_and_no_data_and_change_nothing) {
    // Lengths follow from the packing of four characters into 3 bytes: a 32-character message
    // takes 24 bytes, so 23 are too few. The code also depends on the command: a mV unit on a
    // Pt100 is invalid_selection by command 44 but invalid_value_selection as a parameter of
    // command 145, where invalid_selection is kept for an unknown parameter number. The limits are
    // in degC, the factory unit.
    const refusal cases[] = {
        {"polling address 16", 6, bytes{16}, response::invalid_selection},
        {"message short", 17, bytes(23, 0), response::too_few_data_bytes},
        {"tag, descriptor, date short", 18, bytes(20, 0), response::too_few_data_bytes},
        {"final assembly number short", 19, bytes(2, 0), response::too_few_data_bytes},
        {"damping above 100", 34, float_bytes(101), response::too_large},
        {"damping below 0", 34, float_bytes(-1), response::too_small},
        {"damping short", 34, bytes(3, 0), response::too_few_data_bytes},
        {"fixed current short", 40, bytes(2, 0), response::too_few_data_bytes},
        {"unit no unit", 44, bytes{251}, response::invalid_selection},
        {"unit missing", 44, bytes{}, response::too_few_data_bytes},
        {"21 preambles", 59, bytes{21}, response::too_large},
        {"1 preamble", 59, bytes{1}, response::too_small},
        {"burst command 4", 108, bytes{4}, response::invalid_selection},
        {"burst mode 2", 109, bytes{2}, response::invalid_selection},
        {"read parameter 6", 144, bytes{6}, response::invalid_selection},
        {"read parameter missing", 144, bytes{}, response::too_few_data_bytes},
        {"write parameter 6", 145, parameter_write(6, float_bytes(1)), response::invalid_selection},
        {"write parameter short", 145, bytes{36, 32, 0x42, 0x00}, response::too_few_data_bytes},
        {"sensor type 23", 145, parameter_write(32, bytes{23}), response::invalid_value_selection},
        {"sensor type 24", 145, parameter_write(32, bytes{24}), response::invalid_value_selection},
        {"mV unit on a Pt100", 145, parameter_write(34, bytes{36}), response::invalid_value_selection},
        {"direction 2", 145, parameter_write(35, bytes{2}), response::invalid_value_selection},
        {"reference type 5", 145, parameter_write(33, bytes{5}), response::invalid_value_selection},
        {"range value above the sensor", 145, parameter_write(37, float_bytes(851)), response::too_large},
        {"range value below the sensor", 145, parameter_write(36, float_bytes(-201)), response::too_small},
        {"range value NaN", 145, parameter_write(36, float_bytes(NAN)), response::invalid_value_selection},
        {"bias 11", 145, parameter_write(5, float_bytes(11)), response::too_large},
        {"2-wire compensation -1", 145, parameter_write(39, float_bytes(-1)), response::too_small},
        {"external junction 86 degC", 145, parameter_write(4, float_bytes(86)), response::too_large},
        {"simulation 22 mA", 145, parameter_write(152, float_bytes(22)), response::too_large},
        {"default values not the reset code", 145, parameter_write(149, u16(1)), response::invalid_value_selection},
        {"default values 10000", 145, parameter_write(149, u16(10000)), response::too_large},
        {"default values -1", 145, parameter_write(149, u16(0xFFFF)), response::too_small},
        {"lock code 9991", 145, parameter_write(153, u16(9991)), response::too_large},
        {"device temperature", 145, parameter_write(1, float_bytes(20)), response::access_restricted},
        {"diagnostic code", 145, parameter_write(144, u16(0)), response::access_restricted},
        {"output current", 145, parameter_write(150, float_bytes(8)), response::access_restricted},
        {"product code", 145, parameter_write(162, float_bytes(2)), response::access_restricted},
        {"firmware version", 145, parameter_write(163, u16(1)), response::access_restricted},
        {"serial number", 145, parameter_write(164, hart::pack_ascii("KV1", 8)), response::access_restricted},
        {"last diagnosis 7", 145, parameter_write(145, u16(7)), response::invalid_value_selection},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the whole state, so the comparison below covers each field that the state's
        // equality looks at, not just the one the command would write.
        const simulator::device_state before = device.state();
        auto reply = send(c.command, c.data);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->first_status, c.code);
        EXPECT_TRUE(reply->data.empty());
        simulator::device_state after = device.state();
        // The first reply clears the cold-start flag whether or not the command is refused, so
        // this field is taken out of the comparison.
        after.cold_start = before.cold_start;
        EXPECT_TRUE(after == before);
    }
}

TEST_F(device_test, a_value_between_steps_is_set_to_the_nearest_with_warning_8_and_data) {
    // 2.4 lies between two steps and becomes 2; the filter's 7.6 below becomes 8, so this is
    // rounding and not cutting off. Unlike a refusal, the warning comes with data, and that data
    // shows the value set instead of the one sent.
    auto damping = send(34, float_bytes(2.4f));
    ASSERT_TRUE(damping);
    EXPECT_EQ(damping->first_status, response::set_to_nearest);
    EXPECT_FLOAT_EQ(hart::get_float(damping->data), 2);
    auto filter = send(145, parameter_write(2, float_bytes(7.6f)));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->first_status, response::set_to_nearest);
    EXPECT_FLOAT_EQ(hart::get_float(std::span(filter->data).subspan(2)), 8);
    EXPECT_EQ(device.state().input_filter, 8);
}

// A transmitter whose sensor is broken: NaN goes out as the HART "not available" NaN, the
// infinities as themselves; and a NaN that a configuration value holds is no change at every frame.
TEST_F(device_test, non_finite_values_go_out_as_not_available_nan_and_infinities) {
    // find_field returns nullptr for an unknown name, so this dereference relies on the name being
    // a state field.
    const simulator::field_info& input = *simulator::find_field("process_input");
    struct case_ {
        const char* name;
        bytes wire;
    };
    // The replies are compared as bytes because a NaN equals nothing, not even itself, and a float
    // comparison couldn't tell one NaN pattern from another. 7F A0 00 00 is the one pattern
    // expected, whichever NaN the state holds.
    for (const case_& c : {case_{"NaN", {0x7F, 0xA0, 0x00, 0x00}}, case_{"Infinity", {0x7F, 0x80, 0x00, 0x00}},
                           case_{"-Infinity", {0xFF, 0x80, 0x00, 0x00}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(simulator::set_field(device.state(), input, std::string(c.name)), std::nullopt);
        const auto pv = send(1);
        ASSERT_TRUE(pv && pv->data.size() == 5);
        EXPECT_EQ(bytes(pv->data.begin() + 1, pv->data.end()), c.wire);
        // The indicator gets the same value as the input, so the tracking done in the next frame
        // has no reason to replace it before it is read.
        ASSERT_EQ(simulator::set_field(device.state(), *simulator::find_field("max_indicator"), std::string(c.name)), std::nullopt);
        const auto indicator = send(144, bytes{148});
        ASSERT_TRUE(indicator && indicator->data.size() == 6);
        EXPECT_EQ(bytes(indicator->data.begin() + 2, indicator->data.end()), c.wire);
    }

    // Since NaN differs from itself, a plain comparison of the configuration before and after a
    // frame would find a change each time. Command 38 clears the flag first, and two reads then
    // have to leave it clear.
    ASSERT_EQ(simulator::set_field(device.state(), *simulator::find_field("bias"), std::string("NaN")), std::nullopt);
    ASSERT_EQ(code_of(38), response::success);
    for (int frame = 0; frame < 2; ++frame) {
        const auto read = send(1);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->device_status & hart::status_configuration_changed, 0) << "frame " << frame;
    }
}

TEST_F(device_test, the_lock_refuses_every_write_but_the_lock_code_itself) {
    lock(1234);
    auto output_info = send(15);
    ASSERT_TRUE(output_info);
    // Command 15 has three one-byte codes, then floats at 3, 7 and 11, which puts the
    // write-protect byte at 15.
    EXPECT_EQ(output_info->data.at(15), 1);  // write_protect

    // Most rows are requests that an unlocked device would accept, so the lock alone explains
    // their refusal. The two rows naming an order show what is checked before it: data that is too
    // short or an unknown parameter number gets its own code even while locked. The last two show
    // that reading stays possible.
    const refusal writes[] = {
        {"polling address", 6, bytes{1}, response::write_protected},
        {"message", 17, hart::pack_ascii("X", 32), response::write_protected},
        {"tag, descriptor, date", 18, bytes(21, 0), response::write_protected},
        {"final assembly number", 19, bytes{0, 0, 1}, response::write_protected},
        {"damping", 34, float_bytes(2), response::write_protected},
        {"reset configuration changed", 38, {}, response::write_protected},
        {"fixed current", 40, float_bytes(12), response::write_protected},
        {"unit", 44, bytes{33}, response::write_protected},
        {"preambles", 59, bytes{6}, response::write_protected},
        {"burst command", 108, bytes{2}, response::write_protected},
        {"burst mode", 109, bytes{1}, response::write_protected},
        {"range value", 145, parameter_write(37, float_bytes(50)), response::write_protected},
        {"reset", 145, parameter_write(149, u16(::device::reset_code)), response::write_protected},
        {"short message (length first)", 17, bytes(3, 0), response::too_few_data_bytes},
        {"unknown parameter (selection first)", 145, parameter_write(6, float_bytes(1)), response::invalid_selection},
        {"read", 1, {}, response::success},
        {"read a parameter", 144, bytes{153}, response::success},
    };
    for (const refusal& c : writes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code_of(c.command, c.data), c.code);
    }
    // One check on the state itself: the message command in the table was not just answered with a
    // refusal but had no effect.
    EXPECT_EQ(device.state().message, "CALVEX QRV 410 TEMP TRANSMITTER");

    lock(4321);  // another lock code: still locked
    EXPECT_EQ(send(15)->data.at(15), 1);
    // Only the release code unlocks, and the device must accept it while locked, or there would be
    // no way back. The unit write at the end shows that the lock is really gone and not just
    // reported so.
    lock(::device::release_code);
    EXPECT_EQ(send(15)->data.at(15), 0);
    EXPECT_EQ(code_of(44, bytes{33}), response::success);
}

// ---- reset

TEST_F(device_test, the_reset_code_restores_the_factory_configuration_but_not_identity_lock_or_inputs) {
    // The fields are set in the state directly, so no command converts or checks them: setting the
    // unit to 33 leaves the range values 50 and 500 as written here.
    simulator::device_state& s = device.state();
    s.tag = "TT-101";
    s.message = "CHANGED";
    s.descriptor = "CHANGED TOO";
    s.date = 1 << 16 | 2 << 8 | 125;
    s.polling_address = 0;
    s.measured_unit = 33;
    s.matrix_4ma_value = 50;
    s.matrix_20ma_value = 500;
    s.direction_output = 1;
    s.sensor_type = 16;
    s.rtd_connection = 2;
    s.rtd_value_2_wire = 3;
    s.alarm_selection = 1;
    s.input_filter = 9;
    s.rj_mode = 1;
    s.ext_rj_value = 40;
    s.bias = 1.5;
    s.coeff_x2 = 0.25;
    s.burst_command_number = 3;
    s.burst_mode_select = 1;
    s.simulation_mode = 1;
    s.simulation_value = 12;
    s.fixed_current = 6;
    s.final_assembly_number = 777;
    s.response_preambles = 7;
    s.process_input = 30;
    // With the flag cleared beforehand, the cold start in the reply below can only come from the
    // reset.
    s.cold_start = 0;

    auto reply = send(145, parameter_write(149, u16(::device::reset_code)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->first_status, response::success);
    // The reply echoes the code that was written, while reading the same parameter later gives 0:
    // the code is an order and is not stored.
    EXPECT_EQ(reply->data, join(bytes{149, 251}, u16(::device::reset_code)));
    EXPECT_TRUE(reply->device_status & hart::status_cold_start);
    EXPECT_TRUE(reply->device_status & hart::status_configuration_changed);

    simulator::device_state expected = simulator::factory_state();
    // Kept: what identifies the device, its preambles, the lock, the inputs; the indicators start
    // from the present value; the flags as the reply reported them.
    expected.final_assembly_number = 777;
    expected.response_preambles = 7;
    expected.process_input = 30;
    // Both indicators equal the input of 30, not the factory's 25, because they start again from
    // what is measured at the reset.
    expected.min_indicator = expected.max_indicator = 30;
    expected.cold_start = 0;
    // The two flags end differently: the cold start is used up by the reply that reports it, while
    // the configuration change stays set until a host sends command 38.
    expected.configuration_changed = 1;
    EXPECT_TRUE(device.state() == expected);
    auto default_values = send(144, bytes{149});
    ASSERT_TRUE(default_values);
    // The parentheses around the braced list are needed: the preprocessor would otherwise split it
    // at its commas into extra macro arguments.
    EXPECT_EQ(default_values->data, (bytes{149, 251, 0, 0})) << "default_values reads back 0";
}

// ---- switchable faults

TEST_F(device_test, faults_busy_silence_bad_parity_and_another_identity) {
    // Counts down with each busy answer: the message write and the read use up the 2, and the
    // third request is served. A busy answer must not carry out the command, so the message has to
    // be unchanged.
    device.state().fault_busy_replies = 2;
    EXPECT_EQ(code_of(17, hart::pack_ascii("BUSY", 32)), response::busy);
    EXPECT_EQ(code_of(1), response::busy);
    EXPECT_EQ(device.state().message, "CALVEX QRV 410 TEMP TRANSMITTER");
    EXPECT_EQ(code_of(1), response::success);

    // Two requests are answered and then none, whatever the command. The value is set back to -1
    // afterwards, meaning no limit, because the rest of the test needs answers.
    device.state().fault_answers_left = 2;
    EXPECT_TRUE(send(1));
    EXPECT_TRUE(send(1));
    EXPECT_FALSE(send(1));
    EXPECT_FALSE(send(0));
    device.state().fault_answers_left = -1;

    device.state().fault_bad_parity = 1;
    // Sent over the link directly because send_frame would record the unreadable reply as a test
    // failure, and here the bad parity is what is wanted.
    const hart::exchange broken = link.transfer(hart::encode_request(device.own_address(), 1, {}, 5));
    ASSERT_TRUE(broken.reply);
    EXPECT_EQ(hart::read(*broken.reply).status, hart::read_status::bad_parity);
    device.state().fault_bad_parity = 0;

    // A copy taken before the identity changes. The old address must then go unanswered, while
    // send asks for the current address and reaches the device under its new one.
    const hart::address factory_address = device.own_address();
    device.state().device_type = 99;
    device.state().device_id = 42;
    EXPECT_FALSE(send_frame(hart::encode_request(factory_address, 1, {}, 5)));
    auto identity = send(0);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->data.at(2), 99);
    EXPECT_EQ(hart::get_unsigned(std::span(identity->data).subspan(9), 3), 42u);
}

// ---- link

TEST(in_process_link, reports_the_wire_time_of_the_exchange_without_waiting) {
    simulator::device device;
    hart::in_process_link link(device);
    const bytes request = hart::encode_request(device.own_address(), 0, {}, 5);
    // This length and the reply's go into the expected times below, so they are checked first; a
    // change in framing then fails here and not as an unexplained time.
    ASSERT_EQ(request.size(), 14u);  // 5 preambles, delimiter, 5 address bytes, command, count, check
    const hart::exchange answered = link.transfer(request);
    ASSERT_TRUE(answered.reply);
    ASSERT_EQ(answered.reply->size(), 5u + 1 + 5 + 1 + 1 + 2 + 12 + 1);
    // (14 + 2 turnaround + 28) characters of 11 bits at 1200 bit/s.
    EXPECT_DOUBLE_EQ(answered.wire_time.count(), 44 * 11 / 1.2);

    // Zero answers left makes the device silent from the next request on. The link works on this
    // same device object, so the change needs no new link.
    device.state().fault_answers_left = 0;
    const hart::exchange silent = link.transfer(request);
    EXPECT_FALSE(silent.reply);
    // The 28 here is the length of the time-out in characters; that it equals the size of the
    // reply above is a coincidence. 42 * 11 / 1.2 gives 385 ms.
    EXPECT_DOUBLE_EQ(silent.wire_time.count(), (14 + 28) * 11 / 1.2);  // the master waits out the time-out
}

// ---- state fields

TEST(device_state_fields, every_field_reads_back_what_was_set_and_refuses_what_does_not_fit) {
    simulator::device_state state;
    for (const simulator::field_info& field : simulator::state_fields()) {
        SCOPED_TRACE(field.name);
        // The meaning of max depends on the kind: the largest value of an integer field, but the
        // greatest length of a text field, which is therefore filled to the brim with that many
        // letters. Number fields don't use it here and get -2.5, which a float holds exactly.
        const simulator::field_value value = field.kind == simulator::field_kind::integer ? simulator::field_value(field.max)
                                             : field.kind == simulator::field_kind::number ? simulator::field_value(-2.5)
                                                                                             : simulator::field_value(std::string(static_cast<std::size_t>(field.max), 'A'));
        EXPECT_EQ(simulator::set_field(state, field, value), std::nullopt);
        EXPECT_EQ(simulator::get_field(state, field), value);
        if (field.kind == simulator::field_kind::integer) {
            EXPECT_TRUE(simulator::set_field(state, field, std::int64_t{field.max + 1}));
            // An integer field refuses a fraction instead of rounding it.
            EXPECT_TRUE(simulator::set_field(state, field, 1.5));
        }
        if (field.kind == simulator::field_kind::number) {
            // As a number, infinity is refused; the same value given by its name as text is
            // accepted, as the tests of non-finite values show.
            EXPECT_TRUE(simulator::set_field(state, field, INFINITY));
        }
        if (field.kind == simulator::field_kind::text) {
            EXPECT_TRUE(simulator::set_field(state, field, std::string(static_cast<std::size_t>(field.max) + 1, 'A')));
            // Neither character exists in packed ASCII, whose 64 characters end before the
            // lower-case letters, so such a text could not go out on the wire.
            EXPECT_TRUE(simulator::set_field(state, field, std::string("a~")));
        }
        EXPECT_EQ(simulator::get_field(state, field), value) << "a refused value changes nothing";
    }
    EXPECT_EQ(simulator::find_field("tag")->kind, simulator::field_kind::text);
    // An unknown name gives nullptr and not an error, so callers that dereference the result must
    // be sure of the name.
    EXPECT_EQ(simulator::find_field("measured_temp"), nullptr);
}

// A parameter the state holds is the state field of its name: what the tool or a device file sets
// there, command 144 reads. (A NaN input keeps the indicators and the diagnosis record still.)
TEST_F(device_test, every_held_parameter_is_the_state_field_of_its_name) {
    for (const simulator::parameter_info& parameter : simulator::device_parameters()) {
        SCOPED_TRACE(parameter.name);
        const simulator::field_info* field = simulator::find_field(parameter.name);
        if (!parameter.held) {
            EXPECT_EQ(field, nullptr) << "a state field of this name would not be what the device reads";
            continue;
        }
        ASSERT_NE(field, nullptr) << "held in a field that the tool, the device file and the state's comparison do not see";
        simulator::device_state& state = device.state();
        // Starting over for each parameter keeps a unit or sensor type changed in one round from
        // converting or limiting the values of the next.
        state = simulator::factory_state();
        ASSERT_EQ(simulator::set_field(state, *simulator::find_field("process_input"), std::string("NaN")), std::nullopt);
        const simulator::field_value now = simulator::get_field(state, *field);
        simulator::field_value other;
        // The new value must differ from the present one, or a reply that ignores the field could
        // pass. An integer goes to its minimum, or to one above it if it is already there, so it
        // stays in range; a number moves by 0.5; a text becomes KV2.
        if (const auto* integer = std::get_if<std::int64_t>(&now))
            other = *integer == field->min ? field->min + 1 : field->min;
        else if (const auto* number = std::get_if<double>(&now))
            other = *number + 0.5;
        else
            other = std::string("KV2");
        ASSERT_EQ(simulator::set_field(state, *field, other), std::nullopt);

        const auto reply = send(144, bytes{static_cast<std::uint8_t>(parameter.number)});
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->first_status, response::success);
        const auto value = std::span(reply->data).subspan(2);
        ASSERT_EQ(value.size(), static_cast<std::size_t>(simulator::parameter_width(parameter.type)));
        // The wire type decides how the bytes are read back. Numbers are compared after the same
        // narrowing to float that the wire imposes. The packed text is trimmed because KV2 goes
        // out padded to 8 characters. Only int2 is signed; the remaining types are read as
        // unsigned over their own width.
        switch (parameter.type) {
        case simulator::parameter_type::float_: EXPECT_EQ(hart::get_float(value), static_cast<float>(std::get<double>(other))); break;
        case simulator::parameter_type::packed8: EXPECT_EQ(hart::trimmed(hart::unpack_ascii(value)), std::get<std::string>(other)); break;
        case simulator::parameter_type::int2: EXPECT_EQ(hart::get_signed(value, 2), std::get<std::int64_t>(other)); break;
        default: EXPECT_EQ(hart::get_unsigned(value, static_cast<int>(value.size())), std::get<std::int64_t>(other)); break;
        }
    }
}

// What a number field and the lock code take: what the device can send and command 145 accepts.
TEST(device_state_fields, numbers_within_single_precision_non_finite_ones_by_name_and_lock_codes_command_145_takes) {
    struct case_ {
        const char* field;
        simulator::field_value value;
        const char* refusal;  // a part of the reason; nullptr: taken
    };
    // 1e308 is a valid double but too large for the 4-byte float on the wire, while FLT_MAX itself
    // is still taken. Names must match exactly, so "nan" is refused, and "12" as text is not read
    // as a number. The lock code ends at 9990, matching command 145, which refuses 9991 as too
    // large.
    const case_ cases[] = {
        {"max_indicator", 1e308, "within the range of a 4-byte float (-3.4028235e+38 to 3.4028235e+38)"},
        {"bias", -3.5e38, "within the range of a 4-byte float"},
        {"max_indicator", static_cast<double>(FLT_MAX), nullptr},
        {"min_indicator", -static_cast<double>(FLT_MAX), nullptr},
        {"max_indicator", std::numeric_limits<double>::quiet_NaN(), "NaN, Infinity or -Infinity by name"},
        {"max_indicator", std::string("NaN"), nullptr},
        {"process_input", std::string("Infinity"), nullptr},
        {"process_input", std::string("-Infinity"), nullptr},
        {"max_indicator", std::string("nan"), "takes a number, or NaN, Infinity or -Infinity by name"},
        {"max_indicator", std::string("12"), "takes a number"},
        {"security_locking", std::int64_t{9990}, nullptr},
        {"security_locking", std::int64_t{9991}, "from 0 to 9990"},
        {"security_locking", std::int64_t{32768}, "from 0 to 9990"},
    };
    for (const case_& c : cases) {
        // A new state for each row, so a value taken by one row can't hide or cause a refusal in
        // the next.
        simulator::device_state state;
        const simulator::field_info& field = *simulator::find_field(c.field);
        const simulator::field_value before = simulator::get_field(state, field);
        const auto reason = simulator::set_field(state, field, c.value);
        if (!c.refusal) {
            EXPECT_EQ(reason, std::nullopt) << c.field;
            continue;
        }
        ASSERT_TRUE(reason) << c.field << " took a value it cannot hold";
        // The table gives just a part of the message, enough to show that the refusal has the
        // right reason and not merely that there was one.
        EXPECT_NE(reason->find(c.refusal), std::string::npos) << *reason;
        EXPECT_EQ(simulator::get_field(state, field), before) << c.field;
    }
    simulator::device_state named;
    ASSERT_EQ(simulator::set_field(named, *simulator::find_field("bias"), std::string("NaN")), std::nullopt);
    EXPECT_TRUE(std::isnan(named.bias));
    EXPECT_EQ(simulator::non_finite_name(named.bias), "NaN");
    // A comparison of doubles alone would call a state with a NaN different from its own copy, and
    // the before-and-after checks on the state could not be used with it.
    EXPECT_TRUE(named == named) << "a state holding NaN equals itself";
}

// 1372 degC is 1372 + 273.15 = 1645.15 K. Unit 36 is mV, not a temperature, so the value comes
// back unchanged. Converting to degF and back must return the starting value.
TEST(values, temperature_limits_convert_as_the_range_table_gives_them) {
    EXPECT_DOUBLE_EQ(simulator::from_celsius(-200, 33), -328);
    EXPECT_DOUBLE_EQ(simulator::from_celsius(1372, 35), 1645.15);
    EXPECT_DOUBLE_EQ(simulator::from_celsius(-200, 36), -200);
    EXPECT_DOUBLE_EQ(simulator::to_celsius(simulator::from_celsius(123.4, 33), 33), 123.4);
    struct row {
        int type, lowest, highest;
        bool temperature;
    };
    // Type 23 shows what an unassigned number gives: a range of 0 to 0 that is no temperature, not
    // an error. Type 24 has a range here although command 145 refuses to select it.
    for (const row r : {row{0, -10, 75, false}, row{2, 10, 2000, false}, row{3, -200, 850, true}, row{16, -270, 1372, true},
                        row{24, -270, 2500, true}, row{23, 0, 0, false}}) {
        const simulator::sensor_range range = simulator::range_of_sensor(r.type);
        EXPECT_EQ(range.lowest, r.lowest) << r.type;
        EXPECT_EQ(range.highest, r.highest) << r.type;
        EXPECT_EQ(range.temperature, r.temperature) << r.type;
    }
}

}  // namespace

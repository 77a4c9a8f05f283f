// The host's resend rule over a link that answers each send from a list.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hart/frame.h"
#include "hart/link.h"
#include "hart/resend.h"

namespace {

// Requests, replies and the calls under test share this address and the command below, so no reply
// here is turned down for coming from another device or answering another command.
const hart::address device_address = hart::address::long_form(0x1E, 0xD4, 0x0186A1);
constexpr std::uint8_t command = 38;

// What one send gets back.
enum class answer { silence, garbled, comm_error, busy, success };

// Each kind but silence becomes a whole frame with two status bytes. With a communication error
// the first byte has its top bit set and holds error flags, where otherwise it holds a response
// code.
hart::bytes reply_to_request(answer kind) {
    hart::frame reply;
    reply.delimiter = hart::delimiter_reply_long;
    reply.to = device_address;
    reply.command = command;
    reply.data = {kind == answer::comm_error ? std::uint8_t(hart::comm_error_bit | hart::comm_longitudinal_parity)
                  : kind == answer::busy     ? hart::response::busy
                                             : hart::response::success,
                  0};
    hart::bytes wire = hart::encode_frame(reply, 5);
    // Flips one bit of the check byte, the last on the wire, so the frame arrives in full but
    // fails its check.
    if (kind == answer::garbled) wire.back() ^= 1;
    return wire;
}

class listed_answers final : public hart::link {
public:
    explicit listed_answers(std::vector<answer> answers) : answers_(std::move(answers)) {}
    hart::exchange transfer(std::span<const std::uint8_t>) override {
        // The checked access throws when more sends are made than the case lists, so one send too
        // many fails the test and does not read past the list.
        const answer kind = answers_.at(sends_++);
        // An exchange without a reply is how a link reports silence.
        if (kind == answer::silence) return {};
        return {reply_to_request(kind), {}};
    }
    int sends() const noexcept { return sends_; }

private:
    std::vector<answer> answers_;
    int sends_ = 0;
};

// The rows below fill the fields by position, so their order here must not change.
struct resend_case {
    const char* title;
    bool read;                       // resend_when_lost
    std::vector<answer> answers;     // one per send the link may get
    int stop_after = 0;              // the link breaks after this send (0: never)
    int sends;
    // Empty when no reply may be taken; a busy reply can be taken too, so a value does not mean
    // success.
    std::optional<std::uint8_t> taken;  // the response code of the reply taken
    std::string refused;                // its start
    std::vector<std::string> resent;    // the start of each reason told before a send again, from attempt 2
};

TEST(resend_rule, sends_again_only_what_the_device_did_not_act_on_and_names_why_nothing_was_taken) {
    using enum answer;
    // Three sends are the limit. In the second case the garbled reply is still the reported fault
    // after two silences: that something came back says more than that nothing did. In the last
    // case the link breaks after a busy reply, and then there is neither a reply nor a reason.
    const resend_case cases[] = {
        {"a read after silence and a garbled reply", true, {silence, garbled, success}, 0, 3, 0, "", {"no reply", "unreadable reply: "}},
        {"a read that never gets a usable answer keeps the last fault", true, {garbled, silence, silence}, 0, 3, std::nullopt, "unreadable reply: ",
         {"unreadable reply: ", "no reply"}},
        {"a read met by silence only", true, {silence, silence, silence}, 0, 3, std::nullopt, "no reply", {"no reply", "no reply"}},
        {"busy three times: the last busy reply is taken", true, {busy, busy, busy}, 0, 3, hart::response::busy, "", {"busy", "busy"}},
        {"a write whose reply was lost is not sent again", false, {silence}, 0, 1, std::nullopt, "no reply", {}},
        {"a write with a garbled reply is not sent again", false, {garbled}, 0, 1, std::nullopt, "unreadable reply: ", {}},
        {"a write after a communication error is sent again", false, {comm_error, success}, 0, 2, 0, "", {"communication error"}},
        {"communication errors only", false, {comm_error, comm_error, comm_error}, 0, 3, std::nullopt, "communication error",
         {"communication error", "communication error"}},
        {"the link breaks after the first send", true, {busy, success}, 1, 1, std::nullopt, "", {}},
    };
    const hart::bytes request = hart::encode_request(device_address, command, {}, hart::master_request_preambles);
    for (const resend_case& c : cases) {
        // A new link for each case, so the list and the count of sends start from the beginning.
        listed_answers device(c.answers);
        int handed = 0;
        std::vector<std::string> resent;
        const hart::sent_request sent = hart::send_request(
            device, request, device_address, command, c.read,
            [&](int attempt, const hart::exchange&) {
                // This callback runs after each send, silent ones included, with the attempt
                // counted from 1.
                EXPECT_EQ(attempt, ++handed) << c.title;
                // Returning false ends the sending at once, even where the rule would send again.
                return c.stop_after == 0 || attempt < c.stop_after;
            },
            [&](int attempt, const std::string& why) {
                // Runs between two sends and is given the number of the coming one: after the
                // first send handed is 1 and attempt is 2.
                EXPECT_EQ(attempt, handed + 1) << c.title << ": told before the send, with its attempt";
                resent.push_back(why);
            });
        EXPECT_EQ(device.sends(), c.sends) << c.title;
        // Stops the test on a difference, as the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(resent.size(), c.resent.size()) << c.title;
        // Finding the text at position 0 means it starts with it. Only the start is compared
        // because the detail after the colon comes from the frame decoder.
        for (std::size_t i = 0; i < resent.size(); ++i) EXPECT_EQ(resent[i].rfind(c.resent[i], 0), 0u) << c.title << ": " << resent[i];
        EXPECT_EQ(handed, c.sends) << c.title;
        // Must stop the test on a difference, since the reply is dereferenced just below.
        ASSERT_EQ(sent.taken.has_value(), c.taken.has_value()) << c.title;
        if (c.taken) {
            EXPECT_EQ(sent.taken->first_status, *c.taken) << c.title;
        }
        EXPECT_EQ(sent.refused.rfind(c.refused, 0), 0u) << c.title << ": " << sent.refused;
        // An empty start matches any text, so the check above would pass whatever was said; here
        // the reason has to be empty itself.
        if (c.refused.empty()) {
            EXPECT_EQ(sent.refused, "") << c.title;
        }
    }
}

// A reply that reads well but came with a damaged character (a serial link's parity error).
class damaged_then_good final : public hart::link {
public:
    hart::exchange transfer(std::span<const std::uint8_t>) override {
        hart::exchange result{reply_to_request(answer::success), {}};
        // Only the first exchange is marked. Its frame is the same intact one as the second, so a
        // resend can come only from the damage note and not from a failed check byte.
        if (sends_++ == 0) result.damage = "parity or framing error in byte 9 of the reply";
        return result;
    }
    int sends() const noexcept { return sends_; }

private:
    int sends_ = 0;
};

TEST(resend_rule, takes_a_damaged_reply_as_unreadable) {
    const hart::bytes request = hart::encode_request(device_address, command, {}, hart::master_request_preambles);
    // Lets the sending go on after each exchange, so the number of sends is decided by the resend
    // rule alone.
    const auto every_send = [](int, const hart::exchange&) { return true; };

    damaged_then_good read_device;
    const hart::sent_request read = hart::send_request(read_device, request, device_address, command, true, every_send);
    EXPECT_EQ(read_device.sends(), 2) << "a read is sent again";
    ASSERT_TRUE(read.taken.has_value());
    EXPECT_EQ(read.taken->first_status, hart::response::success);

    damaged_then_good write_device;
    // The request and the link behave as for the read; only the flag differs. A damaged reply
    // shows that the device answered, so it may have carried out the write already.
    const hart::sent_request write = hart::send_request(write_device, request, device_address, command, false, every_send);
    EXPECT_EQ(write_device.sends(), 1) << "a write is not";
    EXPECT_FALSE(write.taken.has_value());
    // The link's own words about the damage follow the prefix that a garbled frame gets as well.
    EXPECT_EQ(write.refused, "unreadable reply: parity or framing error in byte 9 of the reply");
}

}  // namespace

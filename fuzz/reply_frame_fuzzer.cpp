// libFuzzer target: HART reply frames as the reference host receives them. The host sends one of
// the module's commands (exchange_command: computed through the module, laid out, framed) over a
// link whose replies the input gives, one per send (the host sends again after busy, silence or a
// garbled reply). The first byte picks the command; then each reply is a mode byte, a length byte
// and that many bytes:
//   mode % 3 == 0: the bytes as they came off the wire;
//   mode % 3 == 1: a well-formed reply to the request (its address and command, the right byte
//                  count and check byte) whose status bytes and data are the bytes;
//   mode % 3 == 2: no reply.
// A decoded reply's values must be for the variables the outcome names (an error reply's: the two
// status bytes only); a crash, undefined behaviour, a
// leak or an exception other than platform::hresult_error is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <deque>
#include <vector>

#include "fuzz/session_fixture.h"
#include "hart/frame.h"
#include "hart/link.h"
#include "refhost/command_exchange.h"

namespace {

// Each transfer answers the next reply of the input; none once they are used up.
class scripted_link final : public hart::link {
public:
    struct reply {
        int mode;
        hart::bytes bytes;
    };
    std::deque<reply> replies;

    hart::exchange transfer(std::span<const std::uint8_t> request) override {
        if (replies.empty()) return {};
        reply next = std::move(replies.front());
        replies.pop_front();
        if (next.mode == 2) return {};
        if (next.mode == 0) return {next.bytes, {}};
        const hart::read_frame sent = hart::read(request);
        hart::frame answer;
        answer.delimiter = sent.content.to.is_long ? 0x86 : 0x06;
        answer.to = sent.content.to;
        answer.command = sent.content.command;
        answer.data = std::move(next.bytes);
        return {hart::encode_frame(answer, 5), {}};
    }
};

// The numbers of the module's commands.
const std::vector<SHORT>& command_numbers() {
    static const std::vector<SHORT> numbers = [] {
        std::vector<SHORT> found;
        for (int number = 0; number < 256; ++number) {
            try {
                (void)fuzz::shared_session().command_numbered(static_cast<SHORT>(number), "fuzz");
                found.push_back(static_cast<SHORT>(number));
            } catch (const platform::hresult_error&) {
            }
        }
        if (found.empty()) fuzz::finding("the module has no commands");
        return found;
    }();
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    refhost::session& host = fuzz::shared_session();
    const auto& numbers = command_numbers();
    FuzzedDataProvider input(data, size);
    const SHORT number = numbers[input.ConsumeIntegral<std::uint8_t>() % numbers.size()];
    scripted_link link;
    while (input.remaining_bytes() > 0 && link.replies.size() < 4) {
        const int mode = input.ConsumeIntegral<std::uint8_t>() % 3;
        const std::size_t length = input.ConsumeIntegral<std::uint8_t>();
        link.replies.push_back({mode, input.ConsumeBytes<std::uint8_t>(length)});
    }
    host.connect(link);
    host.methods().exchanges.clear();
    try {
        std::vector<std::string> names;
        const refhost::command_outcome outcome =
            host.exchange_command(number, "fuzz", [&](const std::string& name, platform::variant) { names.push_back(name); });
        // A reply with data stores what the outcome names; an error reply its two status bytes only.
        const std::vector<std::string> status{"response_code", "device_status"};
        const bool as_named = names == outcome.stored;
        const bool status_only = outcome.stored.empty() && (names.empty() || (names == status && outcome.response_code));
        if (!as_named && !status_only) fuzz::finding("the values stored are not those the outcome names");
    } catch (const platform::hresult_error&) {
        // A request that could not be built, or a host call refused: an answer, not a fault.
    }
    host.disconnect();
    return 0;
}

// Host reads from the device: the command choice, the exchanges and the values they store.
#include "tools/qrv410/device_reads.h"

#include <algorithm>

#include "platform/hresult_error.h"
#include "refhost/command_exchange.h"
#include "refhost/read_plan.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/exchange_text.h"

namespace qrv410 {
namespace {

std::string request_text(const command_names& names, const refhost::read_request& request) {
    std::string text = "command " + std::to_string(request.command);
    const std::string name = names.name(request.command);
    if (!name.empty()) text += " " + name;
    if (request.index) text += " (" + request.index_variable + " " + std::to_string(*request.index) + ")";
    return text;
}

bool carries(const refhost::read_request& request, const std::string& name) {
    return std::find(request.carries.begin(), request.carries.end(), name) != request.carries.end();
}

}  // namespace

// Plans first, then sends one request at a time. The early returns hand back what was gathered so
// far, so a caller must look at failure as well as read; names read before the stop stay listed
// and their values stay in the session.
device_read read_from_device(presenter& view, const std::vector<std::string>& wanted, bool identify_first, const after_read& each,
                             std::ostream* progress) {
    device_host& host = view.host();
    refhost::session& session = host.session();
    refhost::host_context& context = *session.context();
    device_read result;
    try {
        const std::vector<refhost::read_request> candidates = refhost::read_requests(context);
        const refhost::read_plan plan = refhost::plan_reads(candidates, wanted);
        result.not_carried = plan.not_carried;
        std::vector<std::size_t> order = plan.chosen;
        if (identify_first) {
            // Only a command 0 without an index counts as the identifying request. It is erased
            // from the order before being put in front, so it is sent once: with identify at 0,
            // {2, 0, 4} becomes {0, 2, 4}, and {2, 4} also becomes {0, 2, 4}, one request more
            // than the plan chose.
            auto identify = std::find_if(candidates.begin(), candidates.end(), [](const refhost::read_request& r) { return r.command == 0 && !r.index; });
            if (identify != candidates.end()) {
                const std::size_t at = static_cast<std::size_t>(identify - candidates.begin());
                std::erase(order, at);
                order.insert(order.begin(), at);
            }
        }
        const command_names names(view);
        for (std::size_t step = 0; step < order.size(); ++step) {
            const refhost::read_request& request = candidates[order[step]];
            if (progress) *progress << "qrv410: [" << step + 1 << "/" << order.size() << "] " << request_text(names, request) << std::endl;
            // The index goes into the values in force before the exchange, because the request is
            // picked out by that variable and not by an argument.
            if (request.index) session.set_value(request.index_variable, platform::variant::from_i2(static_cast<SHORT>(*request.index)));
            // The log size before the exchange shows afterwards whether this request added a
            // record. Without it, exchanges.back() could be the record of an earlier request.
            const std::size_t logged = session.methods().exchanges.size();
            const refhost::command_outcome outcome =
                refhost::exchange_command(context, request.command, host_read_sender,
                                          [&](const std::string& name, platform::variant value) { session.set_value(name, std::move(value)); });
            ++result.requests;
            // The variable the failure is about: the first wanted one the request carries.
            auto named = std::find_if(wanted.begin(), wanted.end(), [&](const std::string& name) { return carries(request, name); });
            // An identifying request may carry no wanted variable; the message then names the
            // first one it does carry, or "?" when it carries none.
            const std::string variable = named == wanted.end() ? (request.carries.empty() ? std::string("?") : request.carries.front()) : *named;
            if (!outcome.response_code) {
                const auto& exchanges = session.methods().exchanges;
                const std::string why = exchanges.size() > logged ? outcome_of(exchanges.back()).problem : std::string("the request could not be sent");
                result.failure = "reading " + variable + " with " + request_text(names, request) + " failed: " +
                                 (why.empty() ? std::string("no usable reply") : why);
                return result;
            }
            // A reply counts as refused when it stored nothing, whatever its code. A nonzero code
            // with stored values lets the reading go on.
            if (outcome.stored.empty()) {
                const int code = *outcome.response_code;
                std::string text = names.response_text(request.command, code);
                result.failure = "reading " + variable + " with " + request_text(names, request) + " failed: the device refused it with response " +
                                 std::to_string(code) + (text.empty() ? std::string() : ": " + text);
                return result;
            }
            for (const std::string& name : wanted) {
                // A variable that two replies carry, or that is wanted twice, is listed and
                // reported once, at its first arrival.
                if (!carries(request, name) || std::find(result.read.begin(), result.read.end(), name) != result.read.end()) continue;
                // A carried variable that the reply did not store is passed over without a
                // failure, and a later request may still bring it.
                if (std::find(outcome.stored.begin(), outcome.stored.end(), name) == outcome.stored.end()) continue;
                result.read.push_back(name);
                if (each) each(name);
            }
        }
    } catch (const platform::hresult_error& failure) {
        // The exception replaces the result, so the caller gets no list of what was read, though
        // values stored before it remain in the session.
        throw host_failure(failure.code(), "reading from the device failed: " + error_text(failure));
    }
    return result;
}

}  // namespace qrv410

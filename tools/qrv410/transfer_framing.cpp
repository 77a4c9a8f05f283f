// The transfer lists and the init methods' outcome.
#include "tools/qrv410/transfer_framing.h"

#include <cmath>

#include "tools/qrv410/device_transfers.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {

std::vector<std::string> menu_variables(device_host& host, const std::string& menu) {
    std::vector<std::string> names;
    platform::com_ptr<refhost::DDMenu> computed = host.compute<host::item_kind::menu>(menu);
    if (const refhost::DDMenuItemList* items = computed->items->get())
        for (const auto& item : items->entries) {
            const refhost::DDItemRef* ref = item ? item->item_ref->get() : nullptr;
            if (ref && *ref->kind == host::code_of(host::item_kind::variable)) names.push_back(*ref->name);
        }
    return names;
}

init_outcome run_init_method(presenter& view, const std::string& method, const std::string& transfer) {
    device_host& host = view.host();
    refhost::session& session = host.session();
    session.set_value(abort_variable, platform::variant::from_i2(0));
    host.execute_method(method);
    view.forget();
    init_outcome outcome;
    const platform::variant* reason = session.value(abort_variable);
    const std::optional<double> code = reason ? platform::numeric_value(reason->get()) : std::nullopt;
    if (code && *code != 0) {
        outcome.reason = std::isfinite(*code) && std::abs(*code) < 1e9 ? static_cast<int>(*code) : -1;
        outcome.failure = "the " + transfer + " stopped: " + view.value_text(abort_variable) + " (" + abort_variable + " = " + variant_text(reason->get()) + ")";
    } else if (const std::optional<std::string> unanswered = unanswered_command(view, session.methods().exchanges, method)) {
        outcome.failure = "the " + transfer + " stopped: " + method + " got no usable reply to " + *unanswered;
    }
    return outcome;
}

}  // namespace qrv410

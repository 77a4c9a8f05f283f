// The values behind an item, from the module's own reads while the host computes it.
#include "host_operations/value_dependencies.h"

#include <algorithm>
#include <string_view>

namespace host_operations {
namespace {

bool is_named(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void add_once(std::vector<std::string>& names, const std::string& name) {
    if (!is_named(names, name)) names.push_back(name);
}

// The variable whose value a traced call read: the trace names the receiver "DDVariable(NAME)".
std::optional<std::string> variable_read(const refhost::trace_entry& entry) {
    constexpr std::string_view prefix = "DDVariable(";
    const std::string_view receiver = entry.receiver;
    if (entry.class_name != "DDVariable" || entry.op != "Value" || entry.depth != 0 || !receiver.starts_with(prefix) || !receiver.ends_with(')'))
        return std::nullopt;
    return std::string(receiver.substr(prefix.size(), receiver.size() - prefix.size() - 1));
}

// Records the computation's own calls for as long as it lives, and leaves the recorder as it was
// (the calls recorded here go again when no one traced before and nothing was kept).
class reads_recorded {
public:
    explicit reads_recorded(refhost::recorder& calls) : calls_(calls), was_tracing_(calls.tracing()), first_(calls.entries().size()) {
        calls_.set_tracing(true);
    }
    ~reads_recorded() {
        if (was_tracing_) return;
        calls_.set_tracing(false);
        if (first_ == 0) calls_.clear();
    }
    reads_recorded(const reads_recorded&) = delete;
    reads_recorded& operator=(const reads_recorded&) = delete;

    // The variables whose values `item`'s computation read; without `handling`, those read only
    // for its handling (a read serves the attribute that the item's next setter sets).
    std::vector<std::string> variables(const std::string& item, bool handling) const {
        std::vector<std::string> names;
        const std::vector<refhost::trace_entry>& entries = calls_.entries();
        const std::string receiver = "DDVariable(" + item + ")";
        for (std::size_t at = first_; at < entries.size(); ++at) {
            const std::optional<std::string> name = variable_read(entries[at]);
            if (!name) continue;
            auto setter = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(at) + 1, entries.end(), [&](const refhost::trace_entry& entry) {
                return entry.depth == 0 && entry.receiver == receiver && entry.op.starts_with("Set");
            });
            if (!handling && setter != entries.end() && setter->op == "SetHandling") continue;
            add_once(names, *name);
        }
        return names;
    }

private:
    refhost::recorder& calls_;
    bool was_tracing_;
    std::size_t first_;
};

// One read's findings added to the reads before it.
void merge(device_read& all, device_read more) {
    for (std::string& name : more.read) add_once(all.read, name);
    for (std::string& name : more.not_carried) add_once(all.not_carried, name);
    all.requests += more.requests;
    all.failure = std::move(more.failure);
    all.stopped = more.stopped;
}

}  // namespace

std::vector<std::string> values_behind(presenter& view, const std::string& name, behind which) {
    std::vector<std::string> names{name};
    device_host& host = view.host();
    {
        const reads_recorded recorded(host.session().trace());
        host.compute_variable(name);
        for (const std::string& read : recorded.variables(name, which == behind::display_and_handling)) add_once(names, read);
    }
    if (const std::optional<std::string> unit = view.unit_variable(name)) add_once(names, *unit);
    return names;
}

device_read read_with_values_behind(presenter& view, const std::vector<std::string>& wanted, const names_for& more,
                                    const operation_control& control) {
    device_read all;
    std::vector<std::string> asked;
    std::vector<std::string> next = wanted;
    for (bool first = true; !next.empty(); first = false) {
        for (const std::string& name : next) asked.push_back(name);
        merge(all, read_from_device(view, next, first, {}, control));
        if (all.failure) break;
        next.clear();
        if (more)
            for (const std::string& name : more())
                if (!is_named(asked, name)) add_once(next, name);
    }
    return all;
}

}  // namespace host_operations

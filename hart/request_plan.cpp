// What a command's request needs, what a request moves, and the choice of requests.
#include "hart/request_plan.h"

#include <algorithm>
#include <set>

namespace hart {

// Reduces command layouts to variable names and plans a transfer from those names. Value items are
// split into an index variable and other data, which decides whether a command can serve a read or
// a write. The planner sees only the names each candidate carries, so those lists must be filled
// before it runs.
request_inputs inputs_of(const command_data::layout& request) {
    request_inputs inputs;
    for (const command_data::field& field : request.fields) {
        if (field.kind != command_data::field_kind::value) continue;
        if (field.index)
            inputs.index_variable = field.name;
        else
            inputs.needs_data = true;
    }
    return inputs;
}

bool serves_transfer(host::command_operation operation, const request_inputs& inputs) noexcept {
    if (operation == host::command_operation::write) return true;
    return operation == host::command_operation::read && !inputs.needs_data;
}

std::vector<std::string> carried_values(const command_data::layout& message, std::string_view index_variable) {
    std::vector<std::string> names;
    for (const command_data::field& field : message.fields) {
        if (field.kind != command_data::field_kind::value || field.info || field.index || !field.unusable.empty()) continue;
        // The index variable is also matched by name, since a message may hold it as an item
        // without the index mark.
        if (field.name == "response_code" || field.name == "device_status" || field.name == index_variable) continue;
        if (std::find(names.begin(), names.end(), field.name) == names.end()) names.push_back(field.name);
    }
    return names;
}

request_plan plan_requests(std::span<const device_request> candidates, std::span<const std::string> wanted) {
    std::vector<std::string> missing;
    for (const std::string& name : wanted)
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
    auto carries = [&](std::size_t candidate, const std::string& name) {
        const std::vector<std::string>& names = candidates[candidate].carries;
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::set<std::size_t> chosen;
    auto choose = [&](std::size_t candidate) {
        chosen.insert(candidate);
        // This shrinks the missing list during the loops below, so the first one walks a copy.
        std::erase_if(missing, [&](const std::string& name) { return carries(candidate, name); });
    };
    // A variable that one request alone carries needs that request.
    for (const std::string& name : std::vector<std::string>(missing)) {
        std::optional<std::size_t> only;
        int count = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (carries(i, name)) {
                only = i;
                ++count;
            }
        // An earlier choice may already have covered this name, and then no further request is
        // needed for it.
        if (count == 1 && std::find(missing.begin(), missing.end(), name) != missing.end()) choose(*only);
    }
    // With requests 0 {A}, 1 {A, B}, 2 {B, C} and 3 {C}, the first pass counts 1, 2, 2, 1 and
    // takes request 1; C then ties between 2 and 3, and 2 wins.
    while (!missing.empty()) {
        std::size_t best = 0, best_count = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::size_t count = static_cast<std::size_t>(std::count_if(missing.begin(), missing.end(), [&](const std::string& name) { return carries(i, name); }));
            if (count > best_count) {
                best = i;
                best_count = count;
            }
        }
        // What remains is carried by no candidate; without this exit the loop would never end.
        if (best_count == 0) break;
        choose(best);
    }
    // The set yields its indices in ascending order, whatever order they were chosen in.
    return {std::vector<std::size_t>(chosen.begin(), chosen.end()), missing};
}

}  // namespace hart

// Changed values and the values a save writes.
#include "host_operations/value_changes.h"

#include "host_operations/json_model.h"

namespace host_operations {
namespace {

// A missing value equals only another missing value. Two present values are compared by JSON text,
// so values of different variant types count as equal when their texts match.
bool same_value(const platform::variant* a, const platform::variant* b) {
    if (!a || !b) return a == b;
    return json_text(variant_json(a->get())) == json_text(variant_json(b->get()));
}

}  // namespace

std::vector<std::string> changed_names(const refhost::data_set& before, const refhost::data_set& after) {
    std::vector<std::string> names;
    for (const auto& [name, value] : after.entries())
        if (!same_value(before.find(name), &value)) names.push_back(name);
    // The first pass already covered names present in both sets, so this one adds just the removed
    // names and lists none twice.
    for (const auto& [name, value] : before.entries())
        if (!after.find(name)) names.push_back(name);
    return names;
}

refhost::data_set saved_values(const refhost::data_set* file_values, const std::vector<std::string>& written, const refhost::data_set& after) {
    // Starting from the file's own values keeps entries that `written` does not name exactly as
    // they were.
    refhost::data_set saved = file_values ? *file_values : refhost::factory_data_set();
    for (const std::string& name : written) {
        if (const platform::variant* value = after.find(name))
            saved.set(name, *value);
        else
            saved.erase(name);
    }
    return saved;
}

}  // namespace host_operations

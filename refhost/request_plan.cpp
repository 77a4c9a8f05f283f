// The read and write requests of the module's commands and the choice among them.
#include "refhost/request_plan.h"

#include <algorithm>
#include <set>

#include "refhost/command_exchange.h"
#include "refhost/hart_layout.h"
#include "refhost/kernel.h"
#include "refhost/menus_and_relations.h"
#include "refhost/objects.h"

namespace refhost {
namespace {

const std::string where = "transferring values with the device";

hart::command_data::layout layout_of(host_context& context, const DDDataItemList* list) {
    return hart_layout::make_layout(list, [&](std::string_view name) {
        item_object* found = context.registry->find(name, host::item_kind::variable);
        if (!found) return hart::command_data::variable_type{};
        context.ensure_computed(*found);
        return hart_layout::type_of(*found->as<DDVariable>());
    });
}

const DDTransaction* transaction_of(const DDHartCommand& command) {
    if (!command.transactions || command.transactions->entries.empty()) return nullptr;
    return command.transactions->entries.back().get();
}

// The element indices of the array that an INDEX variable indexes.
std::vector<LONG> indices_of(host_context& context, const std::string& index_variable) {
    std::vector<LONG> indices;
    item_object* found = context.registry->find(index_variable, host::item_kind::variable);
    if (!found) return indices;
    context.ensure_computed(*found);
    const DDVariable& variable = *found->as<DDVariable>();
    const DDTypeSpec* type = variable.type_spec->get();
    const DDArray* array = type ? type->indexed_array->get() : nullptr;
    if (!array) return indices;
    // The module describes the array on request: compute it by its registered name.
    item_object* registered = context.registry->find(array->name(), host::item_kind::array);
    if (registered) context.ensure_computed(*registered);
    const DDArray* computed = registered ? registered->as<DDArray>() : array;
    if (const DDArrayElementList* elements = computed->elements->get())
        for (const auto& element : elements->entries)
            if (element) indices.push_back(*element->index);
    return indices;
}

// The values a request or reply of a command computed now carries: value items that are neither
// information nor unusable, without the status bytes and the index variable, each once.
std::vector<std::string> carried_by(host_context& context, const DDDataItemList* items, const std::string& index_variable) {
    std::vector<std::string> names;
    for (const hart::command_data::field& field : layout_of(context, items).fields) {
        if (field.kind != hart::command_data::field_kind::value || field.info || field.index || !field.unusable.empty()) continue;
        if (field.name == "response_code" || field.name == "device_status" || field.name == index_variable) continue;
        if (std::find(names.begin(), names.end(), field.name) == names.end()) names.push_back(field.name);
    }
    return names;
}

// What a request of the command carries as the host sends it: a read its reply's values, a write
// its request's values.
std::vector<std::string> carried_for(host_context& context, host::command_operation operation, const DDTransaction& transaction,
                                     const std::string& index_variable) {
    const DDDataItemList* items = operation == host::command_operation::read ? transaction.reply->get() : transaction.request->get();
    return carried_by(context, items, index_variable);
}

std::vector<device_request> requests_of(host_context& context, host::command_operation operation) {
    std::vector<device_request> requests;
    for (const registered_item& entry : context.registry->of_kind(host::item_kind::command)) {
        if (!entry.item->computed) context.ensure_computed(*entry.item);
        const SHORT number = *entry.item->as<DDHartCommand>()->number;
        DDHartCommand& command = command_numbered(context, number, where);
        const DDTransaction* transaction = transaction_of(command);
        if (*command.operation != host::code_of(operation) || !transaction) continue;
        std::string index_variable;
        bool needs_data = false;
        for (const hart::command_data::field& field : layout_of(context, transaction->request->get()).fields) {
            if (field.kind != hart::command_data::field_kind::value) continue;
            if (field.index)
                index_variable = field.name;
            else
                needs_data = true;
        }
        // A read that needs data, such as command 11 with its tag, is a search, not a read.
        if (operation == host::command_operation::read && needs_data) continue;
        if (index_variable.empty()) {
            requests.push_back({number, "", std::nullopt, carried_for(context, operation, *transaction, "")});
            continue;
        }
        const platform::variant* held = context.values().find(index_variable);
        const std::optional<platform::variant> before = held ? std::optional(*held) : std::nullopt;
        for (LONG index : indices_of(context, index_variable)) {
            context.set_value(index_variable, platform::variant::from_i2(static_cast<SHORT>(index)));
            DDHartCommand& selected = command_numbered(context, number, where);
            if (const DDTransaction* for_index = transaction_of(selected))
                requests.push_back({number, index_variable, index, carried_for(context, operation, *for_index, index_variable)});
        }
        context.put_back_value(index_variable, before ? &*before : nullptr);
    }
    return requests;
}

}  // namespace

std::vector<device_request> read_requests(host_context& context) { return requests_of(context, host::command_operation::read); }

std::vector<device_request> write_requests(host_context& context) { return requests_of(context, host::command_operation::write); }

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
        if (count == 1 && std::find(missing.begin(), missing.end(), name) != missing.end()) choose(*only);
    }
    while (!missing.empty()) {
        std::size_t best = 0, best_count = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::size_t count = static_cast<std::size_t>(std::count_if(missing.begin(), missing.end(), [&](const std::string& name) { return carries(i, name); }));
            if (count > best_count) {
                best = i;
                best_count = count;
            }
        }
        if (best_count == 0) break;
        choose(best);
    }
    return {std::vector<std::size_t>(chosen.begin(), chosen.end()), missing};
}

}  // namespace refhost

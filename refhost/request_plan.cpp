// The read and write requests of the module's commands, read from the commands computed now.
#include "refhost/request_plan.h"

#include <optional>
#include <string>

#include "refhost/command_exchange.h"
#include "refhost/hart_layout.h"
#include "refhost/host_context.h"
#include "refhost/kernel.h"
#include "refhost/objects.h"

namespace refhost {
namespace {

// Lists the commands that can read or write variables, with the names each one carries, and picks
// requests that cover a wanted set of names. Listing goes through the registered commands,
// computes them and splits an indexed command into one request per array element. During that
// split the index variable in the host context is changed and then put back, so other users of the
// context would see the temporary values. Planning needs no context: it works on the listed
// candidates and answers with positions in that same span, which must keep its order.
const std::string where = "transferring values with the device";

hart::command_data::layout layout_of(host_context& context, const DDDataItemList* list) {
    return hart_layout::make_layout(list, [&](std::string_view name) {
        item_object* found = context.registry()->find(name, host::item_kind::variable);
        if (!found) return hart::command_data::variable_type{};
        context.ensure_computed(*found);
        return hart_layout::type_of(*found->as<DDVariable>());
    });
}

// The last transaction stands for the command. Null means there is none, and requests_of then
// skips the command.
const DDTransaction* transaction_of(const DDHartCommand& command) {
    if (!command.transactions || command.transactions->entries.empty()) return nullptr;
    return command.transactions->entries.back().get();
}

// The element indices of the array that an INDEX variable indexes.
std::vector<LONG> indices_of(host_context& context, const std::string& index_variable) {
    std::vector<LONG> indices;
    item_object* found = context.registry()->find(index_variable, host::item_kind::variable);
    if (!found) return indices;
    context.ensure_computed(*found);
    const DDVariable& variable = *found->as<DDVariable>();
    const DDTypeSpec* type = variable.type_spec->get();
    const DDArray* array = type ? type->indexed_array->get() : nullptr;
    if (!array) return indices;
    // The module describes the array on request: compute it by its registered name.
    item_object* registered = context.registry()->find(array->name(), host::item_kind::array);
    if (registered) context.ensure_computed(*registered);
    const DDArray* computed = registered ? registered->as<DDArray>() : array;
    if (const DDArrayElementList* elements = computed->elements->get())
        for (const auto& element : elements->entries)
            if (element) indices.push_back(*element->index);
    return indices;
}

// What a request of the command carries as the host sends it: a read its reply's values, a write
// its request's values.
std::vector<std::string> carried_for(host_context& context, host::command_operation operation, const DDTransaction& transaction,
                                     const std::string& index_variable) {
    const DDDataItemList* items = operation == host::command_operation::read ? transaction.reply->get() : transaction.request->get();
    return hart::carried_values(layout_of(context, items), index_variable);
}

std::vector<hart::device_request> requests_of(host_context& context, host::command_operation operation) {
    std::vector<hart::device_request> requests;
    for (const registered_item& entry : context.registry()->of_kind(host::item_kind::command)) {
        if (!entry.item->computed) context.ensure_computed(*entry.item);
        const SHORT number = *entry.item->as<DDHartCommand>()->number;
        DDHartCommand& command = command_numbered(context, number, where);
        const DDTransaction* transaction = transaction_of(command);
        if (*command.operation != host::code_of(operation) || !transaction) continue;
        const hart::request_inputs inputs = hart::inputs_of(layout_of(context, transaction->request->get()));
        if (!hart::serves_transfer(operation, inputs)) continue;
        const std::string& index_variable = inputs.index_variable;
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

std::vector<hart::device_request> read_requests(host_context& context) { return requests_of(context, host::command_operation::read); }

std::vector<hart::device_request> write_requests(host_context& context) { return requests_of(context, host::command_operation::write); }

}  // namespace refhost

// The host's adapters of HART command data: data items and types from the host's objects.
#include "refhost/hart_layout.h"

#include "refhost/commands.h"
#include "refhost/data_set.h"
#include "refhost/variables.h"

namespace refhost::hart_layout {

using namespace hart::command_data;

variable_type type_of(const DDVariable& variable) {
    const DDTypeSpec* type = variable.type_spec->get();
    // A variable without a type, or whose type code was never set, gives an empty code;
    // make_layout then marks its field as unusable instead of failing.
    if (!type || !type->type_code.touched()) return {};
    return {*type->type_code, *type->size};
}

layout make_layout(const DDDataItemList* list, const type_lookup& types) {
    std::vector<data_item> items;
    if (list)
        for (const auto& entry : list->entries) {
            data_item item;
            const DDDataItem* source = entry.get();
            if (!source) {
                items.push_back(item);
                continue;
            }
            item.constant = *source->kind == host::code_of(host::data_item_kind::constant);
            item.mask = *source->mask;
            item.info = *source->info_flag;
            item.index = *source->index_flag;
            if (item.constant) {
                const VARIANT& value = source->constant->get();
                if (value.vt == VT_I2) item.constant_value = value.iVal;
                if (value.vt == VT_I4) item.constant_value = value.lVal;
                if (value.vt == VT_UI1) item.constant_value = value.bVal;
            } else if (const DDItemRef* ref = source->reference->get()) {
                item.has_reference = true;
                item.name = *ref->name;
                const variable_type type = types(item.name);
                item.type_code = type.code;
                item.size = type.size;
            }
            items.push_back(std::move(item));
        }
    return hart::command_data::make_layout(items);
}

std::vector<std::uint8_t> encode(const layout& wire, const data_set& values) {
    return hart::command_data::encode(wire, [&](std::string_view name) { return values.find(name); });
}

}  // namespace refhost::hart_layout

// The attribute tables of the eight host classes of items, and how each attribute reads in JSON
// and in the readable form.
#include "host_operations/attribute_table.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <type_traits>

#include "host/contract_codes.h"
#include "refhost/hart_layout.h"
#include "host_operations/byte_map.h"
#include "host_operations/value_format.h"

namespace host_operations {

// A label equal to that of the row before is blanked, so a run of rows shows its label once: three
// "Enumeration" rows print the word on the first row and leave the first cell of the next two
// empty. The comparison uses the real label kept in last_label_, not the blanked cell, so the run
// can have any length. Rows must be added before below() first runs, because the table is printed
// only once.
void readable_form::add(const std::string& label, std::vector<std::string> cells) {
    cells.insert(cells.begin(), label == last_label_ ? std::string() : label);
    last_label_ = label;
    rows_.add(std::move(cells));
}

// Ends the table and hands out the stream for free text under it. The first call prints the
// collected rows, later calls only return the stream, so several attributes can write below the
// rows without printing them again.
std::ostream& readable_form::below() {
    if (!printed_) rows_.print(out_);
    printed_ = true;
    return out_;
}

// Does nothing once below() has printed the table. Otherwise it prints the rows, after a line of
// explanation if there are none, and going through below() sets printed_, so a later close() adds
// nothing.
void readable_form::close() {
    if (printed_) return;
    if (rows_.empty()) out_ << "  (the module set no attributes)\n";
    below();
}

namespace {

using refhost::attribute;

// ---- the host object an item's attributes sit on

const refhost::DDVariable& attributes_object(const computed_variable& variable) { return *variable.attrs.get(); }
const refhost::DDMethod& attributes_object(const computed_method& method) { return *method.attrs.get(); }
const refhost::DDHartCommand& attributes_object(const typed_command& command) { return command.command; }
// The fallback for items that are themselves the host object, such as DDMenu or DDArray. For the
// computed and typed wrappers overload resolution prefers the plain functions above, which unwrap
// the object, so one row template can apply a host class's member pointer to either sort of item.
template <class Object>
const Object& attributes_object(const Object& object) {
    return object;
}

// ---- rows of attributes that both forms take as they are

template <class Item, auto Member>
bool attribute_set(const Item& item) {
    // touched() tells an attribute the module set from one that merely holds its initial value, so
    // a value set to zero or to an empty text still counts as set.
    return (attributes_object(item).*Member).touched();
}

// Reads the value without asking whether it was touched; the rows pair it with attribute_set as
// their shown condition for that.
template <class Item, auto Member>
json attribute_value(const Item& item) {
    return json(*(attributes_object(item).*Member));
}

// The value goes through the presenter's text(), which picks the language, whereas attribute_value
// passes the same member on unchanged.
template <class Item, auto Member>
void displayed_text(readable_form& form, const char* label, const Item& item) {
    form.add(label, {form.view().text(*(attributes_object(item).*Member))});
}

// A text the module set (label, help): as passed in JSON, in the chosen language when readable.
template <class Item, auto Member>
constexpr attribute_row<Item> text_row(const char* key, const char* label, int text_place = 0) {
    // Member is a template argument, so each instantiation yields ordinary functions with the
    // member built in, and the row itself can be a constant expression.
    return {.key = key,
            .label = label,
            .shown = attribute_set<Item, Member>,
            .json_value = attribute_value<Item, Member>,
            .text = displayed_text<Item, Member>,
            .text_place = text_place};
}

// An attribute that the JSON alone carries, as the module set it.
template <class Item, auto Member>
constexpr attribute_row<Item> json_row(const char* key) {
    return {.key = key, .shown = attribute_set<Item, Member>, .json_value = attribute_value<Item, Member>};
}

// ---- pieces both forms share

json no_json_value() { return json(json::value_t::discarded); }

// Turns flags into the positions that are set: {true, false, true} becomes [0, 2]. With no flag
// set the result is an empty array, not null.
template <std::size_t N>
json true_indices(const std::array<bool, N>& flags) {
    json indices = json::array();
    for (std::size_t i = 0; i < N; ++i)
        if (flags[i]) indices.push_back(i);
    return indices;
}

// The same for flags kept in a map: the key is the index, so gaps are allowed and the result is in
// ascending order. An entry that was set to false is left out just like an index that was never
// set.
json true_indices(const std::map<LONG, bool>& flags) {
    json indices = json::array();
    for (const auto& [index, value] : flags)
        if (value) indices.push_back(index);
    return indices;
}

// Three cases stay distinct: no list gives null, an empty list gives [], and an empty reference
// inside a list gives a null element, so the other names keep their positions.
template <class List>
json ref_names_json(const List* list) {
    if (!list) return nullptr;
    json names = json::array();
    for (const auto& ref : list->entries) names.push_back(ref ? json(*ref->name) : json(nullptr));
    return names;
}

// The readable form does not tell a missing list from an empty one, as both join no names; an
// empty reference inside a list still shows as "(nothing)".
template <class List>
std::string ref_names_text(const List* list) {
    std::vector<std::string> names;
    if (list)
        for (const auto& ref : list->entries) names.push_back(ref ? *ref->name : "(nothing)");
    return joined(names);
}

// Variables appear by name alone and other kinds are prefixed with the kind, so a menu called
// setup reads "menu setup".
std::string ref_text(const refhost::DDItemRef* ref) {
    if (!ref) return "(no reference)";
    std::string kind = kind_name(*ref->kind);
    return kind == "variable" ? *ref->name : kind + " " + *ref->name;
}

// Writes the key only if the module set the attribute. A reader of the JSON can therefore take a
// missing key to mean "not set", and a key with 0 or "" as a value that was set.
template <class T>
void put(json& object, const char* key, const attribute<T>& value) {
    if (value.touched()) object[key] = *value;
}

// An attribute can be touched and still hold an empty pointer, so the pointer passed to ref_json
// may be null.
template <class T>
json ref_attribute(const attribute<com_ptr<T>>& ref) {
    return ref_json(ref->get());
}

// A list of names (actions, dependents, triggers): an array of names in JSON, joined readable.
template <class Item, auto Member>
constexpr attribute_row<Item> names_row(const char* key, const char* label, int text_place = 0) {
    // Being shown means only that the attribute was touched; the list in it can still be null, and
    // both helpers called here accept that.
    return {.key = key,
            .label = label,
            .shown = attribute_set<Item, Member>,
            .json_value = [](const Item& item) { return ref_names_json((attributes_object(item).*Member)->get()); },
            .text = [](readable_form& form, const char* label, const Item& item) {
                form.add(label, {ref_names_text((attributes_object(item).*Member)->get())});
            },
            .text_place = text_place};
}

// ---- variables: the type description

json status_class_json(const refhost::DDStatusClass* status) {
    // The two kinds of flags are written differently. The class's own flags become a list of set
    // indices, while each output carries a pair of values in fixed order, first the fixed flag,
    // then the out-of-limits flag. Without an output class list, outputs is an empty array.
    if (!status) return nullptr;
    json object = json::object();
    object["flags"] = true_indices(status->flags);
    json outputs = json::array();
    if (const refhost::DDOutputClassList* list = status->output_classes->get())
        for (const auto& output : list->entries)
            outputs.push_back(json{{"kind", *output->kind},
                                   {"flags", json::array({*output->flags[host::code_of(host::output_class_flag::fixed)],
                                                          *output->flags[host::code_of(host::output_class_flag::out_of_limits)]})}});
    object["outputs"] = std::move(outputs);
    return object;
}

// An enumeration or bit entry: its value (the key where the module set none) and its texts.
template <class Entry>
json keyed_entry_json(const refhost::DDTypeSpec::keyed_entry<Entry>& keyed, const char* value_key) {
    // An entry can exist under its key without an object behind it, or with an object whose value
    // was never set. In both cases the key stands in: key 4 with no object gives {"value": 4} and
    // no texts.
    json entry = json::object();
    const Entry* value = keyed.entry.get();
    entry[value_key] = value && value->value.touched() ? *value->value : keyed.key;
    if (value) {
        put(entry, "description", value->description);
        put(entry, "help", value->help);
        // The constexpr test discards this branch for plain enumeration entries, so their class
        // needs no status_class member. A status class that is set but empty is written as null.
        if constexpr (std::is_same_v<Entry, refhost::DDBitEnumValue>)
            if (value->status_class.touched()) entry["status_class"] = status_class_json(value->status_class->get());
    }
    return entry;
}

// Collects only what the module set, so a type it never described comes back as an empty object.
// The "type" row relies on this to decide whether the type is written at all.
json type_json(const refhost::DDTypeSpec& type) {
    json object = json::object();
    put(object, "code", type.type_code);
    put(object, "size", type.size);
    if (type.scaling_factor.touched()) object["scaling"] = variant_json(type.scaling_factor->get());
    put(object, "display", type.display_format);
    put(object, "edit", type.edit_format);
    put(object, "numeric_flags", type.numeric_flags);
    // Limits are kept by index, and only the one at index 0 is written. Without an entry at 0 the
    // key is missing, even if there are limits at other indices.
    if (auto min = type.min_values.find(0); min != type.min_values.end()) object["min"] = variant_json(min->second.get());
    if (auto max = type.max_values.find(0); max != type.max_values.end()) object["max"] = variant_json(max->second.get());
    put(object, "max_enum", type.max_enum_value);
    // The entries have no touched mark of their own; being present in the container is what
    // counts, so an empty container writes no key rather than an empty array.
    if (!type.enum_values.empty()) {
        json& enums = object["enums"] = json::array();
        for (const auto& entry : type.enum_values) enums.push_back(keyed_entry_json(entry, "value"));
    }
    put(object, "max_bit", type.max_bit_enum_value);
    if (!type.bit_enum_values.empty()) {
        json& bits = object["bits"] = json::array();
        for (const auto& entry : type.bit_enum_values) bits.push_back(keyed_entry_json(entry, "mask"));
    }
    // Set to nothing and never set differ here: an empty array reference gives null, an untouched
    // one gives no key.
    if (type.indexed_array.touched()) {
        const refhost::DDArray* array = type.indexed_array->get();
        object["indexed_array"] = array ? json(array->name()) : json(nullptr);
    }
    if (type.index_values.touched()) {
        const refhost::DDIndexValueList* list = type.index_values->get();
        json values = list ? json::array() : json(nullptr);
        // A value that has no numeric form is written as 0 instead of being skipped, so the array
        // keeps one element for each list entry.
        if (list)
            for (const platform::variant& value : list->entries) values.push_back(platform::numeric_value(value.get()).value_or(0));
        object["index_values"] = std::move(values);
    }
    return object;
}

// An empty string means that there is no limit at index 0; type_text tests for it to choose
// between a dash and a value. The value is formatted for the variable it limits.
std::string limit_text(presenter& view, const computed_variable& variable, const std::map<LONG, platform::variant>& limits) {
    auto limit = limits.find(0);
    return limit == limits.end() ? "" : view.format_value(variable, limit->second.get());
}

// Readable in lines of their own: the type with its formats, the limits with the unit, the
// enumeration and bit texts, the indexes.
void type_text(readable_form& form, const char* label, const computed_variable& variable) {
    // Needs a type object to be present, since it dereferences the pointer without a test; the
    // shown condition of the "type" row ensures that. Each part adds its own row only if it has
    // something to say, so the given label appears only when the code, size or a format was set.
    presenter& view = form.view();
    const refhost::DDTypeSpec& type = *variable.attrs->type_spec->get();
    std::string line;
    if (type.type_code.touched()) line = type_name(*type.type_code);
    if (type.size.touched()) append_separated(line, "size " + std::to_string(*type.size));
    if (type.display_format.touched()) append_separated(line, "display \"" + *type.display_format + "\"");
    if (type.edit_format.touched()) append_separated(line, "edit \"" + *type.edit_format + "\"");
    if (!line.empty()) form.add(label, {line});
    std::string low = limit_text(view, variable, type.min_values), high = limit_text(view, variable, type.max_values);
    // One known limit is enough for the row, and a dash fills the missing side. With low "0", high
    // "100" and unit "mA" it reads "0 .. 100 mA"; with the high limit alone, "- .. 100 mA".
    if (!low.empty() || !high.empty()) {
        const std::string unit = view.unit_text(variable.attrs->name());
        form.add("Limits", {(low.empty() ? "-" : low) + " .. " + (high.empty() ? "-" : high) + (unit.empty() ? "" : " " + unit)});
    }
    // The number shown is the key under which the entry is stored, not the value attribute that
    // the JSON prefers. An entry without an object keeps its row with an empty text.
    for (const auto& entry : type.enum_values)
        form.add("Enumeration", {std::to_string(entry.key), entry.entry ? view.text(*entry.entry->description) : ""});
    for (const auto& entry : type.bit_enum_values) {
        // At least two hexadecimal digits: key 4 gives 0x04 and key 256 gives 0x100. The cast
        // matches the lX format, and 24 characters hold the prefix, the 16 digits of a 64-bit
        // number and the terminating zero.
        char mask[24];
        std::snprintf(mask, sizeof mask, "0x%02lX", static_cast<unsigned long>(entry.key));
        form.add("Bits", {mask, entry.entry ? view.text(*entry.entry->description) : ""});
    }
    // An array reference or value list that was set to nothing gives no row here, although the
    // JSON records it as null.
    if (type.indexed_array.touched() && type.indexed_array->get()) form.add("Indexes", {"array " + type.indexed_array->get()->name()});
    if (type.index_values.touched() && type.index_values->get()) {
        std::vector<std::string> values;
        for (const platform::variant& value : type.index_values->get()->entries) values.push_back(variant_text(value.get()));
        form.add("Index values", {joined(values)});
    }
}

// ---- variables

using variable_row = attribute_row<computed_variable>;

// The flags sit in an object of their own that may be absent, so the pointer is tested before its
// touched field. The class_flags row's other functions dereference the pointer without a test and
// depend on this condition.
bool variable_flags_set(const computed_variable& variable) {
    return variable.attrs->class_flags && variable.attrs->class_flags->touched;
}

// The text_place numbers do not follow the order of the array: the type is 50 but stands after
// handling at 60 and validity at 70. A new readable row needs a number that fits between its
// neighbours; the steps of ten leave room for it.
const variable_row variable_rows[] = {
    text_row<computed_variable, &refhost::DDVariable::label>("label", "Label", 10),
    text_row<computed_variable, &refhost::DDVariable::help>("help", "Help", 20),
    {.label = "Value",
     .text = [](readable_form& form, const char* label, const computed_variable& variable) {
         const std::string& name = variable.attrs->name();
         std::string unit = form.view().unit_text(name);
         std::string value = form.view().value_text(name);
         // The unit is dropped when there is no value to measure. The test compares with the
         // presenter's wording, so the literal here and the text that value_text returns must stay
         // the same.
         form.add(label, {value + (unit.empty() || value == "(no value)" ? "" : " " + unit)});
     },
     .text_place = 30},
    {.label = "Invalid",
     .text = [](readable_form& form, const char* label, const computed_variable& variable) {
         // The row appears only when the presenter reports a problem; a value without one adds
         // nothing to the form.
         if (std::optional<std::string> problem = form.view().value_problem(variable.attrs->name()))
             form.add(label, {"the device cannot hold this value: " + *problem});
     },
     .text_place = 40},
    json_row<computed_variable, &refhost::DDVariable::constant_unit>("constant_unit"),
    {.key = "class_flags",
     .label = "Class",
     .shown = variable_flags_set,
     .json_value = [](const computed_variable& variable) { return true_indices(variable.attrs->class_flags->flags); },
     .text = [](readable_form& form, const char* label, const computed_variable& variable) {
         std::vector<std::string> flags;
         for (std::size_t i = 0; i < variable.attrs->class_flags->flags.size(); ++i)
             if (variable.attrs->class_flags->flags[i]) flags.push_back(class_flag_name(i));
         form.add(label, {flags.empty() ? "(none)" : joined(flags)});
     },
     .text_place = 80},
    {.key = "handling",
     .label = "Handling",
     .shown = attribute_set<computed_variable, &refhost::DDVariable::handling>,
     .json_value = [](const computed_variable& variable) {
         // The attribute holds both directions together and is indexed by the handling codes, so
         // touching it shows both flags, including one that is false.
         const auto& handling = *variable.attrs->handling;
         return json{{"read", handling[host::code_of(host::handling::read)]}, {"write", handling[host::code_of(host::handling::write)]}};
     },
     .text = [](readable_form& form, const char* label, const computed_variable& variable) {
         const auto& handling = *variable.attrs->handling;
         bool read = handling[host::code_of(host::handling::read)], write = handling[host::code_of(host::handling::write)];
         form.add(label, {read && write ? "read and write" : read ? "read-only" : write ? "write-only" : "neither read nor write"});
     },
     .text_place = 60},
    json_row<computed_variable, &refhost::DDVariable::validity>("validity"),
    // Readable, the validity in force: the module's answer to the request and its own attribute.
    {.key = "validity_request",
     .label = "Validity",
     .json_value = [](const computed_variable& variable) { return json(variable.validity_request); },
     .text = [](readable_form& form, const char* label, const computed_variable& variable) {
         // The remark in brackets marks a verdict that was reached without a validity attribute
         // from the module. The JSON keeps the two sources apart, as "validity" and
         // "validity_request".
         form.add(label, {std::string(form.view().valid(variable) ? "valid" : "not valid") +
                          (variable.attrs->validity.touched() ? "" : " (validity not set by the module)")});
     },
     .text_place = 70},
    // A type object that the module neither installed nor described stays out of the JSON.
    {.key = "type",
     .label = "Type",
     .shown = [](const computed_variable& variable) { return variable.attrs->type_spec->get() != nullptr; },
     .json_value = [](const computed_variable& variable) {
         json type = type_json(*variable.attrs->type_spec->get());
         // An untouched type object is written if the module filled in at least one attribute, and
         // a touched one even if it is empty, as {}. Only untouched and empty together give the
         // discarded value, which stands for no entry.
         return variable.attrs->type_spec.touched() || !type.empty() ? type : no_json_value();
     },
     .text = type_text,
     .text_place = 50},
    names_row<computed_variable, &refhost::DDVariable::post_edit_actions>("post_edit", "Post-edit", 90),
    names_row<computed_variable, &refhost::DDVariable::post_read_actions>("post_read", "Post-read", 100),
};

// ---- commands

using command_row = attribute_row<typed_command>;

// A constant ends early with its kind and, if set, its value; it has no reference or mask. For
// other kinds ref and mask are written even when untouched, whereas info and index appear only if
// the module set them.
json data_item_json(const refhost::DDDataItem& item) {
    json object = json::object();
    object["kind"] = *item.kind;
    if (*item.kind == host::code_of(host::data_item_kind::constant)) {
        if (item.constant.touched()) object["constant"] = variant_json(item.constant->get());
        return object;
    }
    object["ref"] = ref_attribute(item.reference);
    object["mask"] = *item.mask;
    if (item.info_flag.touched()) object["info"] = *item.info_flag;
    if (item.index_flag.touched()) object["index"] = *item.index_flag;
    return object;
}

// A missing list gives null and an empty one []. The entries themselves must not be empty, because
// each is dereferenced.
json data_items_json(const refhost::DDDataItemList* list) {
    if (!list) return nullptr;
    json items = json::array();
    for (const auto& item : list->entries) items.push_back(data_item_json(*item.get()));
    return items;
}

// Takes the size from the same layout that the readable byte maps are printed from, so the sizes
// in the JSON agree with those maps. The list may be null here; it is handed on as it is.
int data_bytes(const refhost::DDDataItemList* list, const type_lookup& types) {
    return refhost::hart_layout::make_layout(list, types).byte_count;
}

// The item lists appear only if they were set, but both sizes are written for every transaction,
// so a reader finds request_size even where "request" is missing.
json transaction_json(const refhost::DDTransaction& transaction, const type_lookup& types) {
    json object = json::object();
    put(object, "number", transaction.number);
    if (transaction.request.touched()) object["request"] = data_items_json(transaction.request->get());
    if (transaction.reply.touched()) object["reply"] = data_items_json(transaction.reply->get());
    object["request_size"] = data_bytes(transaction.request->get(), types);
    object["reply_size"] = data_bytes(transaction.reply->get(), types);
    return object;
}

// Covers both a command without a transaction list and one whose list is empty. The JSON and
// readable functions of the transactions row both ask this before they dereference the list.
bool has_transactions(const typed_command& typed) {
    return typed.command.transactions && !typed.command.transactions->entries.empty();
}

// The order matters for the readable form. Number and operation add table rows, the transactions
// row then prints the table and writes below it, and the response codes follow on the stream. A
// row that used form.add after the transactions would no longer be printed.
const command_row command_rows[] = {
    {.key = "number",
     .label = "Number",
     .shown = attribute_set<typed_command, &refhost::DDHartCommand::number>,
     .json_value = attribute_value<typed_command, &refhost::DDHartCommand::number>,
     .text = [](readable_form& form, const char* label, const typed_command& typed) {
         form.add(label, {std::to_string(*typed.command.number)});
     }},
    {.key = "operation",
     .label = "Operation",
     .shown = attribute_set<typed_command, &refhost::DDHartCommand::operation>,
     .json_value = attribute_value<typed_command, &refhost::DDHartCommand::operation>,
     .text = [](readable_form& form, const char* label, const typed_command& typed) {
         form.add(label, {operation_name(*typed.command.operation)});
     }},
    // Readable, each transaction's byte maps below the rows; without one, the rows end there.
    {.key = "transactions",
     .label = "Transaction",
     .json_value = [](const typed_command& typed) {
         if (!has_transactions(typed)) return no_json_value();
         json transactions = json::array();
         for (const auto& transaction : typed.command.transactions->entries) transactions.push_back(transaction_json(*transaction.get(), typed.types));
         return transactions;
     },
     .text = [](readable_form& form, const char* label, const typed_command& typed) {
         // Closing prints the rows added so far, or the line saying that there are none, so that
         // response codes which follow still come after the table.
         if (!has_transactions(typed)) return form.close();
         std::ostream& out = form.below();
         for (const auto& entry : typed.command.transactions->entries) {
             const refhost::DDTransaction& transaction = *entry.get();
             out << "  " << label << ' ' << (transaction.number.touched() ? std::to_string(*transaction.number) : std::string("(no number)")) << '\n';
             // Whether a list exists is passed separately from the layout, which is made for a
             // null list too, so print_byte_map can tell a missing request from one without items.
             print_byte_map("Request", transaction.request->get() != nullptr, refhost::hart_layout::make_layout(transaction.request->get(), typed.types),
                            "    ", out);
             print_byte_map("Reply", transaction.reply->get() != nullptr, refhost::hart_layout::make_layout(transaction.reply->get(), typed.types),
                            "    ", out);
         }
     }},
    {.key = "response_codes",
     .label = "Response codes",
     .shown = attribute_set<typed_command, &refhost::DDHartCommand::response_codes>,
     .json_value = [](const typed_command& typed) {
         const refhost::DDResponseCodeList* list = typed.command.response_codes->get();
         // The module may set the attribute to an empty pointer: the JSON then says null, while
         // the readable form leaves out the whole section, heading included.
         if (!list) return json(nullptr);
         json codes = json::array();
         for (const auto& code : list->entries) {
             json entry = json::object();
             put(entry, "code", code->code);
             put(entry, "type", code->type);
             put(entry, "description", code->description);
             put(entry, "help", code->help);
             codes.push_back(std::move(entry));
         }
         return codes;
     },
     .text = [](readable_form& form, const char* label, const typed_command& typed) {
         const refhost::DDResponseCodeList* list = typed.command.response_codes->get();
         if (!list) return;
         std::ostream& out = form.below();
         out << "  " << label << '\n';
         // A table of its own, since the form's table has been printed by now and its columns
         // would not fit. Four spaces set it under the heading, which is indented by two.
         text_table codes("    ");
         for (const auto& code : list->entries)
             codes.add({std::to_string(*code->code), response_type_name(*code->type), form.view().text(*code->description)});
         codes.print(out);
     }},
};

// ---- menus

const attribute_row<refhost::DDMenu> menu_rows[] = {
    text_row<refhost::DDMenu, &refhost::DDMenu::label>("label", "Label"),
    {.key = "items",
     .label = "Entries",
     .shown = attribute_set<refhost::DDMenu, &refhost::DDMenu::items>,
     .json_value = [](const refhost::DDMenu& menu) {
         const refhost::DDMenuItemList* list = menu.items->get();
         if (!list) return json(nullptr);
         json items = json::array();
         for (const auto& item : list->entries) items.push_back(json{{"ref", ref_attribute(item->item_ref)}, {"qualifiers", true_indices(item->qualifiers)}});
         return items;
     },
     .text = [](readable_form& form, const char* label, const refhost::DDMenu& menu) {
         const refhost::DDMenuItemList* list = menu.items->get();
         // A missing list and an empty one read the same here; in the JSON they are null and [].
         // The loop below tests the pointer again because this line does not return.
         if (!list || list->entries.empty()) form.add(label, {"(none)"});
         for (std::size_t i = 0; list && i < list->entries.size(); ++i) {
             const refhost::DDMenuItem& item = *list->entries[i].get();
             std::string qualifiers;
             // Only qualifiers that are on are named, by number, since they have no texts here. A
             // menu setup with qualifiers 0 and 2 on reads "menu setup" followed by q0 and q2 in
             // square brackets; with none on, the brackets are left out.
             for (const auto& [index, on] : item.qualifiers)
                 if (on) append_separated(qualifiers, std::string(1, 'q').append(std::to_string(index)));
             std::string entry = ref_text(item.item_ref->get());
             if (!qualifiers.empty()) entry.append(" [").append(qualifiers).append("]");
             form.add(label, {entry});
         }
     }},
};

// ---- methods

const attribute_row<computed_method> method_rows[] = {
    text_row<computed_method, &refhost::DDMethod::label>("label", "Label"),
    {.key = "class_flags",
     .label = "Class",
     .shown = [](const computed_method& method) { return method.attrs->class_flags && method.attrs->class_flags->touched; },
     .json_value = [](const computed_method& method) { return true_indices(method.attrs->class_flags->flags); },
     .text = [](readable_form& form, const char* label, const computed_method& method) {
         std::vector<std::string> flags;
         // Flags of methods are shown by index, as in "flag 3", unlike those of variables, which
         // class_flag_name puts into words.
         for (std::size_t i = 0; i < method.attrs->class_flags->flags.size(); ++i)
             if (method.attrs->class_flags->flags[i]) flags.push_back("flag " + std::to_string(i));
         form.add(label, {flags.empty() ? "(none)" : joined(flags)});
     }},
    {.key = "validity_request",
     .label = "Validity",
     .json_value = [](const computed_method& method) { return json(method.validity_request); },
     .text = [](readable_form& form, const char* label, const computed_method& method) {
         // Shows the module's answer to the validity request directly; a method row has no
         // validity attribute to weigh against it, as a variable has.
         form.add(label, {method.validity_request ? "valid" : "not valid"});
     }},
};

// ---- relations

const attribute_row<refhost::DDUnitRelation> unit_relation_rows[] = {
    {.key = "unit",
     .label = "Unit variable",
     .shown = attribute_set<refhost::DDUnitRelation, &refhost::DDUnitRelation::unit_variable>,
     .json_value = [](const refhost::DDUnitRelation& relation) {
         // A unit variable that was set to nothing gives null in the JSON and "(no reference)" in
         // the readable form.
         const refhost::DDItemRef* unit = relation.unit_variable->get();
         return unit ? json(*unit->name) : json(nullptr);
     },
     .text = [](readable_form& form, const char* label, const refhost::DDUnitRelation& relation) {
         form.add(label, {ref_text(relation.unit_variable->get())});
     }},
    names_row<refhost::DDUnitRelation, &refhost::DDUnitRelation::dependents>("dependents", "Dependents"),
};

const attribute_row<refhost::DDRefreshRelation> refresh_relation_rows[] = {
    names_row<refhost::DDRefreshRelation, &refhost::DDRefreshRelation::triggers>("triggers", "Triggers"),
    names_row<refhost::DDRefreshRelation, &refhost::DDRefreshRelation::refreshed>("refreshed", "Refreshed"),
};

// ---- arrays and collections

std::string cell_text(const std::string& text) { return text; }
// The two overloads let named_entries_text print an array's numeric index and a collection's
// member name with the same code.
std::string cell_text(LONG number) { return std::to_string(number); }

// Array elements and collection members: entries that name an item, each after its index or
// name (`first`).
template <class List, class Field>
json named_entries_json(const List* list, const char* first_key, Field first) {
    // A null list becomes null, as with the other lists, so it can be told from an array without
    // elements.
    if (!list) return nullptr;
    json entries = json::array();
    for (const auto& entry : list->entries) {
        json object = json::object();
        // The dereference binds tighter than the member pointer operator, so this selects the
        // attribute itself, and put can still test whether it was touched. The readable form adds
        // one more dereference to get at the value.
        put(object, first_key, *entry.get().*first);
        if (entry->item_ref.touched()) object["ref"] = ref_attribute(entry->item_ref);
        put(object, "description", entry->description);
        put(object, "help", entry->help);
        entries.push_back(std::move(object));
    }
    return entries;
}

// A missing list adds no row, an empty one adds "(none)". Otherwise each entry gives a row of
// three cells after the label: index or name, the item referred to, and the description in the
// chosen language.
template <class List, class Field>
void named_entries_text(readable_form& form, const char* label, const List* list, Field first) {
    if (!list) return;
    if (list->entries.empty()) form.add(label, {"(none)"});
    for (const auto& entry : list->entries)
        form.add(label, {cell_text(*(*entry.get().*first)), ref_text(entry->item_ref->get()), form.view().text(*entry->description)});
}

// Applies List to the item directly, without attributes_object, so it fits items that are the host
// object themselves, as arrays and collections are. First selects the entry's leading field and
// FirstKey names it in the JSON.
template <class Item, auto List, auto First, const char* FirstKey>
constexpr attribute_row<Item> named_entries_row(const char* key, const char* label) {
    return {.key = key,
            .label = label,
            .shown = attribute_set<Item, List>,
            .json_value = [](const Item& item) { return named_entries_json((item.*List)->get(), FirstKey, First); },
            .text = [](readable_form& form, const char* label, const Item& item) { named_entries_text(form, label, (item.*List)->get(), First); }};
}

// Named arrays with static storage, because a string literal cannot be a template argument and
// named_entries_row takes the key as one.
constexpr char element_index_key[] = "index", member_name_key[] = "name";

const attribute_row<refhost::DDArray> array_rows[] = {
    text_row<refhost::DDArray, &refhost::DDArray::label>("label", "Label"),
    text_row<refhost::DDArray, &refhost::DDArray::help>("help", "Help"),
    named_entries_row<refhost::DDArray, &refhost::DDArray::elements, &refhost::DDArrayElement::index, element_index_key>("elements", "Elements"),
};

const attribute_row<refhost::DDItemCollection> collection_rows[] = {
    text_row<refhost::DDItemCollection, &refhost::DDItemCollection::label>("label", "Label"),
    text_row<refhost::DDItemCollection, &refhost::DDItemCollection::help>("help", "Help"),
    named_entries_row<refhost::DDItemCollection, &refhost::DDItemCollection::members, &refhost::DDItemCollectionMember::name, member_name_key>(
        "members", "Members"),
};

}  // namespace

// The row arrays have internal linkage, so these functions are the way to reach them from other
// source files. The arrays last for the whole program, so a table that refers to them does not
// outlive its rows.
attribute_table<computed_variable> variable_attributes() { return variable_rows; }
attribute_table<typed_command> command_attributes() { return command_rows; }
attribute_table<refhost::DDMenu> menu_attributes() { return menu_rows; }
attribute_table<computed_method> method_attributes() { return method_rows; }
attribute_table<refhost::DDUnitRelation> unit_relation_attributes() { return unit_relation_rows; }
attribute_table<refhost::DDRefreshRelation> refresh_relation_attributes() { return refresh_relation_rows; }
attribute_table<refhost::DDArray> array_attributes() { return array_rows; }
attribute_table<refhost::DDItemCollection> collection_attributes() { return collection_rows; }

}  // namespace host_operations

// JSON forms of host objects as the module filled them.
#include "tools/qrv410/json_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/contract_codes.h"
#include "refhost/data_set.h"
#include "refhost/hart_layout.h"
#include "refhost/trace_json.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

using refhost::attribute;

// Leaves the key out when the module never set the attribute. A reader of the JSON can therefore
// tell "not set" from a value that happens to be zero, false or empty.
template <class T>
void put(json& object, const char* key, const attribute<T>& value) {
    if (value.touched()) object[key] = *value;
}

// Each item form starts from this object, so name and kind come before the attributes added later.
json item_header(const refhost::item_object& item) {
    json object = json::object();
    object["name"] = item.name();
    object["kind"] = host::code_of(item.kind());
    return object;
}

// Turns a row of flags into the positions that are on: {false, true, false, true} becomes [1, 3].
// With none on, the result is [] and not null.
template <std::size_t N>
json true_indices(const std::array<bool, N>& flags) {
    json indices = json::array();
    for (std::size_t i = 0; i < N; ++i)
        if (flags[i]) indices.push_back(i);
    return indices;
}

// The same for flags kept in a map. Keys come out in ascending order, and an entry that is present
// but false is dropped just like a missing one.
json true_indices(const std::map<LONG, bool>& flags) {
    json indices = json::array();
    for (const auto& [index, value] : flags)
        if (value) indices.push_back(index);
    return indices;
}

// Null stands for a null list and [] for an empty one. A null reference becomes a null element, so
// the other names keep their positions.
template <class List>
json ref_names_json(const List* list) {
    if (!list) return nullptr;
    json names = json::array();
    for (const auto& ref : list->entries) names.push_back(ref ? json(*ref->name) : json(nullptr));
    return names;
}

// Does not look at the touched mark: a reference never set and one set to null both give null.
// Callers that need the difference test touched() before they add the key.
template <class T>
json ref_attribute(const attribute<com_ptr<T>>& ref) {
    return ref_json(ref->get());
}

// The value set on the entry object wins over the key it was stored under. The key serves when the
// object is missing or its value was never set, so "value" is always written.
json enum_json(const refhost::DDTypeSpec::keyed_entry<refhost::DDEnumValue>& keyed) {
    json entry = json::object();
    const refhost::DDEnumValue* value = keyed.entry.get();
    entry["value"] = value && value->value.touched() ? *value->value : keyed.key;
    if (value) {
        put(entry, "description", value->description);
        put(entry, "help", value->help);
    }
    return entry;
}

// Null for a missing status class. Otherwise "flags" and "outputs" are both present, and "outputs"
// is [] when there is no list of output classes.
json status_class_json(const refhost::DDStatusClass* status) {
    if (!status) return nullptr;
    json object = json::object();
    object["flags"] = true_indices(status->flags);
    json outputs = json::array();
    // The two flags of an output are written by position, first "fixed" and then "out of limits",
    // so [false, true] means out of limits but not fixed. A reader depends on that order, since
    // the array has no names.
    if (const refhost::DDOutputClassList* list = status->output_classes->get())
        for (const auto& output : list->entries)
            outputs.push_back(json{{"kind", *output->kind},
                                   {"flags", json::array({*output->flags[host::code_of(host::output_class_flag::fixed)],
                                                          *output->flags[host::code_of(host::output_class_flag::out_of_limits)]})}});
    object["outputs"] = std::move(outputs);
    return object;
}

// Built like enum_json, with "mask" in place of "value". A status class that was set to null is
// written as null, and one never set leaves the key out.
json bit_json(const refhost::DDTypeSpec::keyed_entry<refhost::DDBitEnumValue>& keyed) {
    json entry = json::object();
    const refhost::DDBitEnumValue* value = keyed.entry.get();
    entry["mask"] = value && value->value.touched() ? *value->value : keyed.key;
    if (value) {
        put(entry, "description", value->description);
        put(entry, "help", value->help);
        if (value->status_class.touched()) entry["status_class"] = status_class_json(value->status_class->get());
    }
    return entry;
}

json type_json(const refhost::DDTypeSpec& type) {
    json object = json::object();
    put(object, "code", type.type_code);
    put(object, "size", type.size);
    if (type.scaling_factor.touched()) object["scaling"] = variant_json(type.scaling_factor->get());
    put(object, "display", type.display_format);
    put(object, "edit", type.edit_format);
    put(object, "numeric_flags", type.numeric_flags);
    // Only the limits under key 0 are written. A type without them simply lacks "min" or "max",
    // and each is tested on its own.
    if (auto min = type.min_values.find(0); min != type.min_values.end()) object["min"] = variant_json(min->second.get());
    if (auto max = type.max_values.find(0); max != type.max_values.end()) object["max"] = variant_json(max->second.get());
    put(object, "max_enum", type.max_enum_value);
    if (!type.enum_values.empty()) {
        // The reference points into object, so the array must be filled before another key is
        // added: adding one can move the members when the JSON type keeps them in insertion order.
        json& enums = object["enums"] = json::array();
        for (const auto& entry : type.enum_values) enums.push_back(enum_json(entry));
    }
    put(object, "max_bit", type.max_bit_enum_value);
    if (!type.bit_enum_values.empty()) {
        json& bits = object["bits"] = json::array();
        for (const auto& entry : type.bit_enum_values) bits.push_back(bit_json(entry));
    }
    // An untouched attribute leaves the key out, while an attribute set to a null array writes
    // null. Otherwise the array appears by name only, without its elements.
    if (type.indexed_array.touched()) {
        const refhost::DDArray* array = type.indexed_array->get();
        object["indexed_array"] = array ? json(array->name()) : json(nullptr);
    }
    if (type.index_values.touched()) {
        const refhost::DDIndexValueList* list = type.index_values->get();
        // Starts as null and becomes an array only if the list exists, which keeps a null list
        // apart from an empty one. The same pattern is used for response codes, menu items,
        // elements and members.
        json values = list ? json::array() : json(nullptr);
        if (list)
            for (const platform::variant& value : list->entries) values.push_back(platform::numeric_value(value.get()).value_or(0));
        object["index_values"] = std::move(values);
    }
    return object;
}

json data_item_json(const refhost::DDDataItem& item) {
    json object = json::object();
    object["kind"] = *item.kind;
    // A constant has no reference, mask or flags in its JSON, so it returns early with its kind
    // and, if it was set, its value.
    if (*item.kind == host::code_of(host::data_item_kind::constant)) {
        if (item.constant.touched()) object["constant"] = variant_json(item.constant->get());
        return object;
    }
    object["ref"] = ref_attribute(item.reference);
    // Written without a touched test, unlike the two flags after it, so each item that is not a
    // constant has a "mask".
    object["mask"] = *item.mask;
    if (item.info_flag.touched()) object["info"] = *item.info_flag;
    if (item.index_flag.touched()) object["index"] = *item.index_flag;
    return object;
}

json data_items_json(const refhost::DDDataItemList* list) {
    if (!list) return nullptr;
    json items = json::array();
    for (const auto& item : list->entries) items.push_back(data_item_json(*item.get()));
    return items;
}

// Uses the same layout function as the byte maps of describe_command, so for the same list and
// types the sizes in the JSON agree with the printed ones.
int data_bytes(const refhost::DDDataItemList* list, const type_lookup& types) {
    return refhost::hart_layout::make_layout(list, types).byte_count;
}

json transaction_json(const refhost::DDTransaction& transaction, const type_lookup& types) {
    json object = json::object();
    put(object, "number", transaction.number);
    if (transaction.request.touched()) object["request"] = data_items_json(transaction.request->get());
    if (transaction.reply.touched()) object["reply"] = data_items_json(transaction.reply->get());
    // The sizes are written even when the lists above were left out, so every transaction has both
    // keys. They come from the layout and not from the number of items, because items can differ
    // in width.
    object["request_size"] = data_bytes(transaction.request->get(), types);
    object["reply_size"] = data_bytes(transaction.reply->get(), types);
    return object;
}

// A JSON value of the trace forms with the keys of its objects in the order people read them
// (class, op, args, result; name before kind), the others alphabetical.
json ordered_copy(const nlohmann::json& value) {
    if (value.is_array()) {
        json array = json::array();
        for (const nlohmann::json& element : value) array.push_back(ordered_copy(element));
        return array;
    }
    // Numbers, texts, booleans and null have no keys to order and are converted directly. This is
    // also where the recursion ends.
    if (!value.is_object()) return json(value);
    static const std::vector<std::string> first{"class", "op", "args", "result", "hr", "name", "kind"};
    std::vector<std::string> keys;
    for (const auto& [key, element] : value.items()) keys.push_back(key);
    // The rank is the position in first. A key that is not listed gets first.size(), the same rank
    // for all such keys, which puts them behind the listed ones.
    auto rank = [&](const std::string& key) { return std::find(first.begin(), first.end(), key) - first.begin(); };
    // The sort has to be stable: unlisted keys tie, and only their incoming order, alphabetical in
    // nlohmann::json, keeps them alphabetical. For example args, class, extra, op have ranks 2, 0,
    // 7, 1 and come out as class, op, args, extra.
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    json object = json::object();
    for (const std::string& key : keys) object[key] = ordered_copy(value.at(key));
    return object;
}

}  // namespace

json variant_json(const VARIANT& value) {
    if (value.vt == VT_R4) {
        // JSON has no number for NaN or the infinities, so these are written as texts under the
        // same "R4" key.
        if (const char* text = refhost::non_finite_text(value.fltVal)) return json{{"R4", text}};
        // The float's own shortest form, not that of the double it widens to.
        return json{{"R4", std::strtod(shortest_float(value.fltVal).c_str(), nullptr)}};
    }
    return ordered_copy(refhost::variant_json(value));
}

// Name and kind together, since a name alone does not say what sort of item is meant. A null
// reference gives null.
json ref_json(const refhost::DDItemRef* ref) {
    if (!ref) return nullptr;
    return json{{"name", *ref->name}, {"kind", *ref->kind}};
}

// Each entry is first converted with the trace's own JSON conversion and then copied with its keys
// reordered. The calls themselves stay in the order in which they were recorded.
json trace_json(const std::vector<refhost::trace_entry>& entries) {
    json calls = json::array();
    for (const refhost::trace_entry& entry : entries) calls.push_back(ordered_copy(nlohmann::json(entry)));
    return calls;
}

json variable_json(const computed_variable& computed) {
    const refhost::DDVariable& variable = *computed.attrs.get();
    json object = item_header(variable);
    put(object, "label", variable.label);
    put(object, "help", variable.help);
    put(object, "constant_unit", variable.constant_unit);
    // The pointer is tested before the touched mark because the object may be missing. Touched
    // flags that are all off give [], untouched ones no key.
    if (variable.class_flags && variable.class_flags->touched) object["class_flags"] = true_indices(variable.class_flags->flags);
    if (variable.handling.touched()) object["handling"] = json{{"read", (*variable.handling)[host::code_of(host::handling::read)]},
                                                                    {"write", (*variable.handling)[host::code_of(host::handling::write)]}};
    put(object, "validity", variable.validity);
    // Always written, and separate from "validity": that key holds the attribute the module set,
    // if it did, while this one holds the result stored in computed.
    object["validity_request"] = computed.validity_request;
    // The type is left out only if nothing in it was set and the module did not touch the
    // specification itself. A touched but empty one appears as {}, and attributes set inside an
    // untouched one still show.
    if (const refhost::DDTypeSpec* type = variable.type_spec->get()) {
        json type_object = type_json(*type);
        if (variable.type_spec.touched() || !type_object.empty()) object["type"] = std::move(type_object);
    }
    if (variable.post_edit_actions.touched()) object["post_edit"] = ref_names_json(variable.post_edit_actions->get());
    if (variable.post_read_actions.touched()) object["post_read"] = ref_names_json(variable.post_read_actions->get());
    return object;
}

json command_json(const refhost::DDHartCommand& command, const type_lookup& types) {
    json object = item_header(command);
    put(object, "number", command.number);
    put(object, "operation", command.operation);
    // Transactions have no touched test here: an empty list is left out, so "transactions" is
    // never [] in the output. The types are handed on because the sizes of the data depend on
    // them.
    if (command.transactions && !command.transactions->entries.empty()) {
        json& transactions = object["transactions"] = json::array();
        for (const auto& transaction : command.transactions->entries) transactions.push_back(transaction_json(*transaction.get(), types));
    }
    // Three outcomes: no key if the codes were never set, null if they were set to a null list,
    // otherwise an array in which each code has only the keys that were set.
    if (command.response_codes.touched()) {
        const refhost::DDResponseCodeList* list = command.response_codes->get();
        json codes = list ? json::array() : json(nullptr);
        if (list)
            for (const auto& code : list->entries) {
                json entry = json::object();
                put(entry, "code", code->code);
                put(entry, "type", code->type);
                put(entry, "description", code->description);
                put(entry, "help", code->help);
                codes.push_back(std::move(entry));
            }
        object["response_codes"] = std::move(codes);
    }
    return object;
}

json menu_json(const refhost::DDMenu& menu) {
    json object = item_header(menu);
    put(object, "label", menu.label);
    if (menu.items.touched()) {
        const refhost::DDMenuItemList* list = menu.items->get();
        json items = list ? json::array() : json(nullptr);
        // Both keys are written for each entry: "ref" is null for an entry without a reference,
        // and "qualifiers" lists the numbers that are on, [] if there are none.
        if (list)
            for (const auto& item : list->entries)
                items.push_back(json{{"ref", ref_attribute(item->item_ref)}, {"qualifiers", true_indices(item->qualifiers)}});
        object["items"] = std::move(items);
    }
    return object;
}

// Like variable_json, this takes the computed form and not the bare attributes, because
// validity_request is kept beside the attributes and not in them.
json method_json(const computed_method& computed) {
    const refhost::DDMethod& method = *computed.attrs.get();
    json object = item_header(method);
    put(object, "label", method.label);
    if (method.class_flags && method.class_flags->touched) object["class_flags"] = true_indices(method.class_flags->flags);
    object["validity_request"] = computed.validity_request;
    return object;
}

json unit_relation_json(const refhost::DDUnitRelation& relation) {
    json object = item_header(relation);
    if (relation.unit_variable.touched()) {
        const refhost::DDItemRef* unit = relation.unit_variable->get();
        // Only the name is written, without a kind, and the lists of both relation forms do the
        // same. A unit set to null stays visible as null.
        object["unit"] = unit ? json(*unit->name) : json(nullptr);
    }
    if (relation.dependents.touched()) object["dependents"] = ref_names_json(relation.dependents->get());
    return object;
}

json refresh_relation_json(const refhost::DDRefreshRelation& relation) {
    json object = item_header(relation);
    if (relation.triggers.touched()) object["triggers"] = ref_names_json(relation.triggers->get());
    if (relation.refreshed.touched()) object["refreshed"] = ref_names_json(relation.refreshed->get());
    return object;
}

json array_json(const refhost::DDArray& array) {
    json object = item_header(array);
    put(object, "label", array.label);
    put(object, "help", array.help);
    if (array.elements.touched()) {
        const refhost::DDArrayElementList* list = array.elements->get();
        json elements = list ? json::array() : json(nullptr);
        if (list)
            for (const auto& element : list->entries) {
                json entry = json::object();
                put(entry, "index", element->index);
                // The touched test is made here because ref_attribute does not make it: an element
                // whose reference was never set has no "ref", and one set to null has "ref": null.
                if (element->item_ref.touched()) entry["ref"] = ref_attribute(element->item_ref);
                put(entry, "description", element->description);
                put(entry, "help", element->help);
                elements.push_back(std::move(entry));
            }
        object["elements"] = std::move(elements);
    }
    return object;
}

json collection_json(const refhost::DDItemCollection& collection) {
    json object = item_header(collection);
    put(object, "label", collection.label);
    put(object, "help", collection.help);
    if (collection.members.touched()) {
        const refhost::DDItemCollectionMemberList* list = collection.members->get();
        json members = list ? json::array() : json(nullptr);
        if (list)
            for (const auto& member : list->entries) {
                // The members differ from the elements of an array only in being identified by
                // "name" and not "index"; the rules for left-out and null values are the same.
                json entry = json::object();
                put(entry, "name", member->name);
                if (member->item_ref.touched()) entry["ref"] = ref_attribute(member->item_ref);
                put(entry, "description", member->description);
                put(entry, "help", member->help);
                members.push_back(std::move(entry));
            }
        object["members"] = std::move(members);
    }
    return object;
}

namespace {

// A double in the shortest form that reads back to the same value, written as a JSON number
// that stays a floating-point number (25.0, not 25); a non-finite one as its string ("NaN").
std::string double_text(double value) {
    if (const char* text = refhost::non_finite_text(value)) return std::string("\"") + text + "\"";
    // Shortest digits first, then ".0" if they look like an integer: 25 becomes "25.0", while
    // "0.5" and "1e+20" already show a point or an exponent and stay as they are.
    std::string text = shortest_double(value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Text that JSON writes as it is between its quotes: printable ASCII without quote or backslash.
// Everything else goes through the library's own escaping.
bool plain_json_text(std::string_view text) {
    for (char c : text) {
        // Compared as a byte from 0 to 255, so the bytes of multi-byte UTF-8 characters count as
        // 0x80 and above whether or not char is signed. They fail the test, as control characters
        // and 0x7F do.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

void write_string(std::string_view text, std::string& out) {
    if (plain_json_text(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        // With the replace handler, invalid UTF-8 comes out as the replacement character. The
        // library's default handler would throw instead, and one bad text would then stop the
        // whole document.
        out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// Appended piece by piece into one text: the dump of a whole model writes tens of thousands of
// values.
void write_json(const json& value, int level, std::string& out) {
    // The indent of the members, two spaces per level. The closing bracket uses indent - 2, which
    // cannot go below zero because level starts at 0: members of the outermost object get 2 spaces
    // and its bracket none.
    const auto indent = static_cast<std::size_t>(level + 1) * 2;
    // Empty objects and arrays skip the first two branches and reach the last one, where they are
    // written as {} and [] on the same line.
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        // Counts down to place the commas: with three members left becomes 2, 1 and 0, so the
        // first two end with a comma and the last does not. JSON allows no trailing comma.
        std::size_t left = value.size();
        for (const auto& [key, element] : value.items()) {
            out.append(indent, ' ');
            write_string(key, out);
            out += ": ";
            write_json(element, level + 1, out);
            out += --left ? ",\n" : "\n";
        }
        out.append(indent - 2, ' ');
        out += '}';
    } else if (value.is_array() && !value.empty()) {
        out += "[\n";
        std::size_t left = value.size();
        for (const json& element : value) {
            out.append(indent, ' ');
            write_json(element, level + 1, out);
            out += --left ? ",\n" : "\n";
        }
        out.append(indent - 2, ' ');
        out += ']';
    } else if (value.is_number_float()) {
        // Floating-point numbers do not go through dump, which would write NaN and the infinities
        // as null; double_text keeps them as texts.
        out += double_text(value.get<double>());
    } else if (value.is_string()) {
        write_string(value.get_ref<const std::string&>(), out);
    } else {
        // What remains is integers, booleans, null and the empty containers, which dump writes on
        // one line without indentation.
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

}  // namespace

std::string json_text(const json& document) {
    std::string text;
    // Reserves 64 KiB up front, so that a large document causes fewer reallocations while
    // write_json appends. The text returned has no line break at its end.
    text.reserve(1 << 16);
    write_json(document, 0, text);
    return text;
}

}  // namespace qrv410

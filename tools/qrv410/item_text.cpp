// Readable item descriptions.
#include "tools/qrv410/item_text.h"

#include <cstdio>

#include "tools/qrv410/json_model.h"
#include "tools/qrv410/text_table.h"
#include "tools/qrv410/value_format.h"

namespace qrv410 {
namespace {

using rows = text_table;

// Names in list order. A null list gives no names, while a null reference inside a list becomes
// "(nothing)", so the count and the positions of the others still match the list.
template <class List>
std::vector<std::string> ref_names(const List* list) {
    std::vector<std::string> names;
    if (list)
        for (const auto& ref : list->entries) names.push_back(ref ? *ref->name : "(nothing)");
    return names;
}

// Variables appear by bare name and other kinds with the kind in front, so a menu called "setup"
// reads "menu setup" if kind_name gives "menu" for it. The menu, array, collection and unit
// relation descriptions share this form.
std::string ref_text(const refhost::DDItemRef* ref) {
    if (!ref) return "(no reference)";
    std::string kind = kind_name(*ref->kind);
    return kind == "variable" ? *ref->name : kind + " " + *ref->name;
}

// The test is whether the attribute was touched, not whether its text is empty: a label set to an
// empty text still gets its row, and one never set gets none.
void add_text(presenter& view, rows& table, const char* key, const refhost::attribute<std::string>& text) {
    if (text.touched()) table.add({key, view.text(*text)});
}

// For descriptions in which each row depends on an attribute that was set. Variables and methods
// print their table directly, because they add a validity row in any case and so are never empty.
void finish(rows& table, std::ostream& out) {
    if (table.empty()) out << "  (the module set no attributes)\n";
    table.print(out);
}

// Only the limit stored under key 0 is read, as type_json does for "min" and "max". An empty
// result means there is no such limit, and describe_type relies on that. The variable is passed
// along so that the limit is formatted as one of its values.
std::string limit_text(presenter& view, const computed_variable& variable, const std::map<LONG, platform::variant>& limits) {
    auto limit = limits.find(0);
    return limit == limits.end() ? "" : view.format_value(variable, limit->second.get());
}

// Adds up to six groups of rows: type, limits, enumeration, bits, indexed array and index values.
// The unit comes from the caller, which has already looked it up for the value row, and is used
// only behind the limits.
void describe_type(presenter& view, const computed_variable& variable, const std::string& unit, rows& table) {
    const refhost::DDTypeSpec* type = variable.attrs->type_spec->get();
    if (!type) return;
    std::string line;
    if (type->type_code.touched()) line = type_name(*type->type_code);
    if (type->size.touched()) append_separated(line, "size " + std::to_string(*type->size));
    if (type->display_format.touched()) append_separated(line, "display \"" + *type->display_format + "\"");
    if (type->edit_format.touched()) append_separated(line, "edit \"" + *type->edit_format + "\"");
    if (!line.empty()) table.add({"Type", line});
    // One limit is enough for the row, with "-" in place of the other. A lower limit of 4 without
    // an upper one and the unit "mA" gives "4 .. - mA".
    std::string low = limit_text(view, variable, type->min_values), high = limit_text(view, variable, type->max_values);
    if (!low.empty() || !high.empty())
        table.add({"Limits", (low.empty() ? "-" : low) + " .. " + (high.empty() ? "-" : high) + (unit.empty() ? "" : " " + unit)});
    // Only the first row carries the heading, so the rows below it read as one group. An entry
    // without an object still shows its key, with an empty description.
    for (std::size_t i = 0; i < type->enum_values.size(); ++i) {
        const auto& entry = type->enum_values[i];
        table.add({i == 0 ? "Enumeration" : "", std::to_string(entry.key), entry.entry ? view.text(*entry.entry->description) : ""});
    }
    for (std::size_t i = 0; i < type->bit_enum_values.size(); ++i) {
        const auto& entry = type->bit_enum_values[i];
        char mask[24];
        // At least two hex digits, so mask 1 prints as 0x01. The buffer has room for "0x", sixteen
        // digits and the terminator, which covers an unsigned long of 64 bits.
        std::snprintf(mask, sizeof mask, "0x%02lX", static_cast<unsigned long>(entry.key));
        table.add({i == 0 ? "Bits" : "", mask, entry.entry ? view.text(*entry.entry->description) : ""});
    }
    // Touched and null are separate states: the module can set this attribute to a null array, and
    // calling name() needs an actual object. A null array gives no row, as a null list of index
    // values does below.
    if (type->indexed_array.touched() && type->indexed_array->get())
        table.add({"Indexes", "array " + type->indexed_array->get()->name()});
    if (type->index_values.touched() && type->index_values->get()) {
        std::vector<std::string> values;
        for (const platform::variant& value : type->index_values->get()->entries) values.push_back(variant_text(value.get()));
        table.add({"Index values", joined(values)});
    }
}

void describe_variable(presenter& view, const std::string& name, std::ostream& out) {
    const computed_variable& variable = view.variable(name);
    const refhost::DDVariable& attrs = *variable.attrs.get();
    rows table("  ");
    add_text(view, table, "Label", attrs.label);
    add_text(view, table, "Help", attrs.help);
    std::string unit = view.unit_text(name);
    std::string value = view.value_text(name);
    // The unit is left off when the value text is "(no value)". That comparison depends on the
    // exact wording value_text returns, so the two must change together.
    table.add({"Value", value + (unit.empty() || value == "(no value)" ? "" : " " + unit)});
    // The row appears only when value_problem returns a text; the value itself is printed above it
    // either way.
    if (std::optional<std::string> problem = view.value_problem(name)) table.add({"Invalid", "the device cannot hold this value: " + *problem});
    describe_type(view, variable, unit, table);
    // Without a touched handling there is no row at all, which differs from "neither read nor
    // write", where the module set the attribute with both flags off.
    if (attrs.handling.touched()) {
        bool read = (*attrs.handling)[host::code_of(host::handling::read)], write = (*attrs.handling)[host::code_of(host::handling::write)];
        table.add({"Handling", read && write ? "read and write" : read ? "read-only" : write ? "write-only" : "neither read nor write"});
    }
    // This row is always added. The remark in parentheses tells a result the module stated through
    // the attribute from one that view.valid reached without it.
    table.add({"Validity", std::string(view.valid(variable) ? "valid" : "not valid") +
                               (attrs.validity.touched() ? "" : " (validity not set by the module)")});
    // class_flags is a pointer that may be null, so it is tested before its touched mark. Flags
    // that were touched but are all off print "(none)"; untouched flags print no row.
    if (attrs.class_flags && attrs.class_flags->touched) {
        std::vector<std::string> flags;
        for (std::size_t i = 0; i < attrs.class_flags->flags.size(); ++i)
            if (attrs.class_flags->flags[i]) flags.push_back(class_flag_name(i));
        table.add({"Class", flags.empty() ? "(none)" : joined(flags)});
    }
    if (attrs.post_edit_actions.touched()) table.add({"Post-edit", joined(ref_names(attrs.post_edit_actions->get()))});
    if (attrs.post_read_actions.touched()) table.add({"Post-read", joined(ref_names(attrs.post_read_actions->get()))});
    table.print(out);
}

// The hex form comes first, followed by bit positions for masks that fit one byte. For 0x10 the
// result is "0x10 (bit 4)", and for 0x70 it is "0x70 (bits 6-4)".
std::string mask_text(LONG mask) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%02lX", static_cast<unsigned long>(mask));
    // Bits are named only for masks from 0x01 to 0xFF, since the loop below starts at bit 7. Zero,
    // negative and wider masks keep the plain hex form.
    if (mask <= 0 || mask > 0xFF) return hex;
    // Runs of set bits, highest first: 0xF8 "bits 7-3", 0x05 "bits 2, 0".
    std::vector<std::string> runs;
    // Counts the set bits, not the runs, to choose between "bit" and "bits": 0x70 is a single run
    // but has three bits.
    int bits = 0;
    for (int bit = 7; bit >= 0; --bit) {
        if (!(mask & (1 << bit))) continue;
        // Walks down to the lowest bit of the run that starts at bit. For 0x70 the run starts at 6
        // and low stops at 4, because bit 3 is clear.
        int low = bit;
        while (low > 0 && (mask & (1 << (low - 1)))) --low;
        runs.push_back(low == bit ? std::to_string(bit) : std::to_string(bit) + "-" + std::to_string(low));
        bits += bit - low + 1;
        // Continues below the finished run. The loop's own decrement then steps to low - 1, a bit
        // known to be clear or below zero, so no run is reported twice.
        bit = low;
    }
    return std::string(hex) + (bits == 1 ? " (bit " : " (bits ") + joined(runs) + ")";
}

// Empty for constants, missing references and values without a type code. Texts also state their
// length in characters, because the Size column counts bytes and packed ASCII puts four characters
// into three bytes.
std::string field_type_text(const hart::command_data::field& f) {
    if (f.kind != hart::command_data::field_kind::value || !f.type_code) return "";
    std::string text = type_name(*f.type_code);
    const LONG code = *f.type_code;
    if (code == host::code_of(host::type_code::ascii) || code == host::code_of(host::type_code::packed_ascii))
        text += ", " + std::to_string(f.size) + " characters";
    return text;
}

void describe_command(presenter& view, const std::string& name, std::ostream& out) {
    com_ptr<refhost::DDHartCommand> command = view.host().compute<host::item_kind::command>(name);
    // Gives the layout code the type of each variable it meets by name. A name not registered as a
    // variable gets a default variable_type and is not computed. The lambda captures by reference,
    // so it is valid only within this call.
    auto types = [&](std::string_view variable) {
        std::string variable_name(variable);
        return view.host().is_registered(variable_name, host::code_of(host::item_kind::variable)) ? type_of(*view.variable(variable_name).attrs.get())
                                                                                         : variable_type{};
    };
    rows table("  ");
    if (command->number.touched()) table.add({"Number", std::to_string(*command->number)});
    if (command->operation.touched()) table.add({"Operation", operation_name(*command->operation)});
    if (command->transactions->entries.empty()) {
        finish(table, out);
    } else {
        // Printed without finish, because the transactions that follow are attributes too and the
        // line saying that none were set would contradict them.
        table.print(out);
        for (const auto& entry : command->transactions->entries) {
            const refhost::DDTransaction& transaction = *entry.get();
            out << "  Transaction " << (transaction.number.touched() ? std::to_string(*transaction.number) : std::string("(no number)")) << '\n';
            // make_layout is called even for a null list. The separate flag is what lets
            // print_byte_map say "not set" for a null list and "no data" for one without fields.
            print_byte_map("Request", transaction.request->get() != nullptr, refhost::hart_layout::make_layout(transaction.request->get(), types), "    ", out);
            print_byte_map("Reply", transaction.reply->get() != nullptr, refhost::hart_layout::make_layout(transaction.reply->get(), types), "    ", out);
        }
    }
    if (command->response_codes.touched() && command->response_codes->get()) {
        out << "  Response codes\n";
        rows codes("    ");
        for (const auto& code : command->response_codes->get()->entries)
            codes.add({std::to_string(*code->code), response_type_name(*code->type), view.text(*code->description)});
        codes.print(out);
    }
}

void describe_menu(presenter& view, const std::string& name, std::ostream& out) {
    com_ptr<refhost::DDMenu> menu = view.host().compute<host::item_kind::menu>(name);
    rows table("  ");
    add_text(view, table, "Label", menu->label);
    if (menu->items.touched()) {
        // A list that was touched but is null and a list without entries both read "(none)". The
        // loop below tests the pointer again, since this branch does not return.
        const refhost::DDMenuItemList* list = menu->items->get();
        if (!list || list->entries.empty()) table.add({"Entries", "(none)"});
        for (std::size_t i = 0; list && i < list->entries.size(); ++i) {
            const refhost::DDMenuItem& item = *list->entries[i].get();
            // Collects the qualifiers that are switched on, each as "q" and its number: {1: true,
            // 2: false} gives "[q1]" behind the entry. With none on, the brackets are left out.
            std::string qualifiers;
            for (const auto& [index, on] : item.qualifiers)
                if (on) append_separated(qualifiers, std::string(1, 'q').append(std::to_string(index)));
            std::string entry = ref_text(item.item_ref->get());
            if (!qualifiers.empty()) entry.append(" [").append(qualifiers).append("]");
            table.add({i == 0 ? "Entries" : "", entry});
        }
    }
    finish(table, out);
}

// Class flags are shown by number here, where describe_variable shows names. Validity comes from
// the validity_request that compute_method returned, not from an attribute, so this row is always
// present.
void describe_method(presenter& view, const std::string& name, std::ostream& out) {
    computed_method method = view.host().compute_method(name);
    rows table("  ");
    add_text(view, table, "Label", method.attrs->label);
    if (method.attrs->class_flags && method.attrs->class_flags->touched) {
        std::vector<std::string> flags;
        for (std::size_t i = 0; i < method.attrs->class_flags->flags.size(); ++i)
            if (method.attrs->class_flags->flags[i]) flags.push_back("flag " + std::to_string(i));
        table.add({"Class", flags.empty() ? "(none)" : joined(flags)});
    }
    table.add({"Validity", method.validity_request ? "valid" : "not valid"});
    table.print(out);
}

// Each side of the relation is printed only if touched. A unit variable that was set to null shows
// as "(no reference)".
void describe_unit_relation(presenter& view, const std::string& name, std::ostream& out) {
    com_ptr<refhost::DDUnitRelation> relation = view.host().compute<host::item_kind::unit_relation>(name);
    rows table("  ");
    if (relation->unit_variable.touched()) table.add({"Unit variable", ref_text(relation->unit_variable->get())});
    if (relation->dependents.touched()) table.add({"Dependents", joined(ref_names(relation->dependents->get()))});
    finish(table, out);
}

void describe_refresh_relation(presenter& view, const std::string& name, std::ostream& out) {
    com_ptr<refhost::DDRefreshRelation> relation = view.host().compute<host::item_kind::refresh_relation>(name);
    rows table("  ");
    if (relation->triggers.touched()) table.add({"Triggers", joined(ref_names(relation->triggers->get()))});
    if (relation->refreshed.touched()) table.add({"Refreshed", joined(ref_names(relation->refreshed->get()))});
    finish(table, out);
}

void describe_array(presenter& view, const std::string& name, std::ostream& out) {
    com_ptr<refhost::DDArray> array = view.host().compute<host::item_kind::array>(name);
    rows table("  ");
    add_text(view, table, "Label", array->label);
    add_text(view, table, "Help", array->help);
    // An element list that is untouched or null adds no row; one that exists but is empty says
    // "(none)".
    if (array->elements.touched() && array->elements->get()) {
        const auto& entries = array->elements->get()->entries;
        if (entries.empty()) table.add({"Elements", "(none)"});
        // Four columns: heading, index, item and description. The index is the element's own
        // number and not its position in the list, so gaps in the numbering remain visible.
        for (std::size_t i = 0; i < entries.size(); ++i)
            table.add({i == 0 ? "Elements" : "", std::to_string(*entries[i]->index), ref_text(entries[i]->item_ref->get()),
                       view.text(*entries[i]->description)});
    }
    finish(table, out);
}

void describe_collection(presenter& view, const std::string& name, std::ostream& out) {
    com_ptr<refhost::DDItemCollection> collection = view.host().compute<host::item_kind::collection>(name);
    rows table("  ");
    add_text(view, table, "Label", collection->label);
    add_text(view, table, "Help", collection->help);
    if (collection->members.touched() && collection->members->get()) {
        const auto& entries = collection->members->get()->entries;
        if (entries.empty()) table.add({"Members", "(none)"});
        // Laid out like the elements of an array, with the member's name in the column where an
        // array has the index.
        for (std::size_t i = 0; i < entries.size(); ++i)
            table.add({i == 0 ? "Members" : "", *entries[i]->name, ref_text(entries[i]->item_ref->get()), view.text(*entries[i]->description)});
    }
    finish(table, out);
}

}  // namespace

// Three cases end early or go on: no list, a list that yields no fields, and a table with one row
// per field. The layout already holds offsets and widths, so nothing about the placing is worked
// out here.
void print_byte_map(const char* message, bool list_set, const hart::command_data::layout& wire, const std::string& indent,
                    std::ostream& out) {
    using hart::command_data::field_kind;
    out << indent << message << ": ";
    if (!list_set) {
        out << "not set\n";
        return;
    }
    if (wire.fields.empty()) {
        out << "no data\n";
        return;
    }
    out << wire.byte_count << (wire.byte_count == 1 ? " byte\n" : " bytes\n");
    rows table(indent + "  ");
    table.add({"Byte", "Size", "Item", "Type", "Mask", "Qualifiers"});
    for (const hart::command_data::field& f : wire.fields) {
        // The byte range of the field, both ends included: offset 1 and width 4 give "1-4", width
        // 1 gives just "1", and a field that takes up no bytes gives "-".
        std::string place = f.width == 0 ? "-" : std::to_string(f.offset);
        // Appended piece by piece: GCC 12 at -O3 warns falsely on a literal + std::string here.
        if (f.width > 1) place.append("-").append(std::to_string(f.offset + f.width - 1));
        // The field's name stands unless its kind replaces it. A constant shows its number, or "?"
        // when the layout has none.
        std::string item = f.name;
        if (f.kind == field_kind::constant) item = std::string("constant ").append(f.constant_value ? std::to_string(*f.constant_value) : "?");
        if (f.kind == field_kind::no_reference) item = "(no reference)";
        std::vector<std::string> qualifiers;
        if (f.info) qualifiers.push_back("info");
        if (f.index) qualifiers.push_back("index");
        std::string last = joined(qualifiers);
        // A missing reference is already named in the Item column, so its reason is not added
        // again. For other fields the reason follows any qualifiers.
        if (!f.unusable.empty() && f.kind != field_kind::no_reference) append_separated(last, "(cannot carry a value: " + f.unusable + ")", "  ");
        table.add({place, std::to_string(f.width), item, field_type_text(f), f.mask != 0 ? mask_text(f.mask) : "", last});
    }
    table.print(out);
}

// Prints the heading line, then hands over to the function for the kind. A kind without a case
// prints the heading alone, so a new kind needs its own case here.
void describe_item(presenter& view, LONG kind, const std::string& name, std::ostream& out) {
    out << kind_name(kind) << ' ' << name << '\n';
    switch (host::item_kind{kind}) {
        case host::item_kind::variable: describe_variable(view, name, out); break;
        case host::item_kind::command: describe_command(view, name, out); break;
        case host::item_kind::menu: describe_menu(view, name, out); break;
        case host::item_kind::method: describe_method(view, name, out); break;
        case host::item_kind::unit_relation: describe_unit_relation(view, name, out); break;
        case host::item_kind::refresh_relation: describe_refresh_relation(view, name, out); break;
        case host::item_kind::array: describe_array(view, name, out); break;
        case host::item_kind::collection: describe_collection(view, name, out); break;
        default: break;
    }
}

}  // namespace qrv410

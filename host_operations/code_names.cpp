// The tables of the JSON's numeric codes and their reference.
#include "host_operations/code_names.h"

#include <array>

#include "host/contract_codes.h"
#include "host/item_kinds.h"

namespace host_operations {
namespace {

using host::code_of;

// Keeps the numeric codes of the JSON in constant tables, where a row pairs a number taken from
// the host's enumerators with a short name and a meaning. The accessors hand out spans over these
// tables, code_name_of finds a name through such a span, and json_codes_markdown writes the same
// rows as a reference by way of `codes`. A row added to a table therefore reaches both the lookup
// and the reference. The tables have static storage, so the spans and the text pointers in them
// stay valid for the whole run.
constexpr code_name item_kinds[] = {
    {code_of(host::item_kind::variable), "variable", "a variable: a value of the device or of the host"},
    {code_of(host::item_kind::command), "command", "a HART command"},
    {code_of(host::item_kind::menu), "menu", "a menu"},
    {code_of(host::item_kind::method), "method", "a method"},
    {code_of(host::item_kind::unit_relation), "unit_relation", "a unit relation"},
    {code_of(host::item_kind::refresh_relation), "refresh_relation", "a refresh relation"},
    {code_of(host::item_kind::array), "array", "an array"},
    {code_of(host::item_kind::collection), "collection", "a collection"},
};

// This table is not compared with the host's enumerators at compile time, as item_kinds is. A type
// code without a row still builds, and code_name_of then shows it as the caller's word and the
// number. As an example of the DATE packing, 15 March 2024 is 15 << 16 | 3 << 8 | 124, which makes
// 983932.
constexpr code_name type_codes[] = {
    {code_of(host::type_code::float_), "FLOAT", "a 4-byte IEEE 754 float"},
    {code_of(host::type_code::integer), "INTEGER", "a signed integer of `size` bytes"},
    {code_of(host::type_code::unsigned_integer), "UNSIGNED_INTEGER", "an unsigned integer of `size` bytes"},
    {code_of(host::type_code::enumerated), "ENUMERATED", "one of the values listed in `enums`"},
    {code_of(host::type_code::bit_enumerated), "BIT_ENUMERATED", "a set of the bits listed in `bits`"},
    {code_of(host::type_code::index), "INDEX", "an index into the array the type names"},
    {code_of(host::type_code::ascii), "ASCII", "a text of `size` characters"},
    {code_of(host::type_code::packed_ascii), "PACKED_ASCII", "a text in packed ASCII (6 bits a character)"},
    {code_of(host::type_code::date), "DATE", "a date packed in 3 bytes: day << 16 | month << 8 | year - 1900"},
};

// The codes here are indices of flags, not masks, and one variable can have several set. The rows
// named "flag N" record only where the flag was seen, so their text must not be read as a
// definition.
constexpr code_name variable_classes[] = {
    {code_of(host::variable_class::unidentified_0), "flag 0", "set on `unit` only; its DD class is not known"},
    {code_of(host::variable_class::unidentified_2), "flag 2", "set on `percent_range` and `input_transfer_function`; its DD class is not known"},
    {code_of(host::variable_class::unidentified_4), "flag 4", "set on `output_current` only; its DD class is not known"},
    {code_of(host::variable_class::hart), "HART", "protocol and identity variables"},
    {code_of(host::variable_class::device), "DEVICE", "configuration variables of the device"},
    {code_of(host::variable_class::dynamic), "DYNAMIC", "values that change while the device runs"},
    {code_of(host::variable_class::diagnostic), "DIAGNOSTIC", "response_code and the status bytes"},
    {code_of(host::variable_class::local), "LOCAL", "variables that live only in the host"},
};

constexpr code_name command_operations[] = {
    {code_of(host::command_operation::read), "read", "reads values from the device"},
    {code_of(host::command_operation::write), "write", "writes values into the device"},
    {code_of(host::command_operation::command), "command", "makes the device act"},
};

constexpr code_name response_types[] = {
    {code_of(host::response_type::success), "success", "the command succeeded"},
    {code_of(host::response_type::misc_warning), "misc. warning", "done, with a warning"},
    {code_of(host::response_type::data_entry_warning), "data-entry warning", "done, with a value adjusted"},
    {code_of(host::response_type::data_entry_error), "data-entry error", "refused: a value the device does not take"},
    {code_of(host::response_type::mode_error), "mode error", "refused in the device's present mode"},
    {code_of(host::response_type::misc_error), "misc. error", "refused for another reason"},
};

constexpr code_name data_item_kinds[] = {
    {code_of(host::data_item_kind::constant), "constant", "a constant byte (`constant`)"},
    {code_of(host::data_item_kind::reference), "reference", "a variable's value (`ref`, with `mask` for the bits it takes)"},
};

constexpr code_name output_class_kinds[] = {
    {code_of(host::output_class_kind::process_variable), "process variable", "the bit is about a process variable (out of limits)"},
    {code_of(host::output_class_kind::analog_output), "analog output", "the bit is about an analog output (fixed or saturated)"},
};

// The names are the bare indices because only the places where each flag is set are known. This
// table and menu_qualifiers have no accessor of their own; they are reached through json_codes().
constexpr code_name status_classes[] = {
    {code_of(host::status_class::unidentified_0), "0", "set on every bit of comm_status and xmtr_specific_status_0"},
    {code_of(host::status_class::unidentified_5), "5", "set on device_status 32 (cold start) and 64 (configuration changed)"},
    {code_of(host::status_class::unidentified_9), "9", "set on every bit of comm_status"},
    {code_of(host::status_class::unidentified_13), "13", "set on device_status 16 (more status available) and 128 (malfunction)"},
    {code_of(host::status_class::unidentified_15), "15", "set on device_status 64 (configuration changed)"},
};

constexpr code_name menu_qualifiers[] = {
    {code_of(host::menu_qualifier::unidentified_1), "q1", "set on some entries of the device's menus; what it means is the host's"},
};

// The item kinds in the order the host registers them, which the table must follow.
constexpr bool item_kinds_follow_the_host() {
    // The sizes are compared first, so the loop can index both lists with the same `i` without
    // running past the shorter one.
    if (std::size(item_kinds) != std::size(host::item_kinds)) return false;
    // Code and name must both agree at each position. The name is wrapped in a string_view to
    // compare the characters, since == on two char pointers would compare addresses.
    for (std::size_t i = 0; i < std::size(item_kinds); ++i)
        if (item_kinds[i].code != code_of(host::item_kinds[i]) || std::string_view(item_kinds[i].name) != host::kind_name(host::item_kinds[i]))
            return false;
    return true;
}
// A kind that is added, renamed or moved in the host's list stops the build here until the table
// above is brought into line.
static_assert(item_kinds_follow_the_host(), "item_kinds lists the host's kinds by their names, in registration order");

// The order of these entries is the order of the sections in the reference. `where` becomes a
// heading set in backticks and `about` gets a full stop appended, so neither text should bring its
// own. The last member takes a whole table as a span, which is why the tables have to be defined
// above.
constexpr json_code codes[] = {
    {"kind (of every item), ref.kind", "The kind of an item, and of the item a reference names", item_kinds},
    {"variables[].type.code", "The type of a variable's value", type_codes},
    {"variables[].class_flags", "The indices of a variable's class flags that are set", variable_classes},
    {"commands[].operation", "What a HART command does", command_operations},
    {"commands[].response_codes[].type", "The type of a command's response code", response_types},
    {"commands[].transactions[].request[].kind, .reply[].kind", "What a data item of a request or reply carries", data_item_kinds},
    {"variables[].type.bits[].status_class.outputs[].kind", "What a status bit's output class is about", output_class_kinds},
    {"variables[].type.bits[].status_class.flags", "The indices of a status bit's status-class flags that are set (what each means is the host's)",
     status_classes},
    {"menus[].items[].qualifiers", "The indices of a menu entry's qualifiers that are set (the text menu shows them as q1)", menu_qualifiers},
};

}  // namespace

// The span takes its length from the array's type, so a table can grow without a change to its
// accessor.
std::span<const code_name> item_kind_names() { return item_kinds; }
std::span<const code_name> type_code_names() { return type_codes; }
std::span<const code_name> variable_class_names() { return variable_classes; }
std::span<const code_name> command_operation_names() { return command_operations; }
std::span<const code_name> response_type_names() { return response_types; }
std::span<const code_name> data_item_kind_names() { return data_item_kinds; }
std::span<const code_name> output_class_kind_names() { return output_class_kinds; }
std::span<const json_code> json_codes() { return codes; }

// The rows are searched in table order and the first match wins, so a repeated code would show the
// earlier name. A number without a row is not an error: with the word "kind", code 99 comes back
// as "kind 99" if no row has it.
std::string code_name_of(std::span<const code_name> names, LONG code, const char* unknown_word) {
    for (const code_name& entry : names)
        if (entry.code == code) return entry.name;
    return std::string(unknown_word) + " " + std::to_string(code);
}

// `more` is appended unchanged right after the last table row, so it has to start with a blank
// line of its own if it opens with plain text, which Markdown would otherwise take for another
// row.
std::string json_codes_markdown(const std::string& title, const std::string& introduction, const std::string& more) {
    std::string text = "# " + title + "\n\n" + introduction + "\n";
    for (const json_code& code : codes) {
        // The blank line after the description ends its paragraph, so that the table header is not
        // read as part of it.
        text.append("\n## `").append(code.where).append("`\n\n").append(code.about).append(".\n\n");
        text += "| Code | Name | Meaning |\n|---:|---|---|\n";
        for (const code_name& entry : code.names)
            text.append("| ").append(std::to_string(entry.code)).append(" | ").append(entry.name).append(" | ").append(entry.meaning).append(" |\n");
    }
    return text + more;
}

}  // namespace host_operations

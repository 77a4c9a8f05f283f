// The vocabulary of variable procedures: one member per step of a variable's layout, each making
// the step's host calls in their fixed order (flags cleared before they are set, "%G" before the
// variable's own formats, a new type description for FLOAT and INTEGER, largest value before the
// entries, action lists built front-first). A procedure then reads like its variable's
// description:
//
//     v.label("Sensor input|de|Sensortyp"_t);
//     v.class_flags({cls::device});
//     v.handling_by_rule();
//     v.enumerated(1, sensor_type_entries);
//
// Groups may come in any order; within one group the order is the member's.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>

#include "host/contract_codes.h"
#include "module/variables/flag_resets.h"
#include "module/schema/item_names.h"
#include "module/vocabulary/conditions.h"
#include "module/variables/entries.h"
#include "module/vocabulary/numbers.h"
#include "platform/com_ptr.h"

namespace qrv {

using namespace text_literals;

// Handling as set by a procedure after clearing both flags.
enum class access { read_only, write_only, read_write };

// The arithmetic attributes beyond the defaults; a format or limit not given is not set.
struct arithmetic {
    std::optional<text> display{};
    std::optional<text> edit{};
    std::optional<limit> min{};
    std::optional<limit> max{};
};

// Short names of the contract codes that variable rows use: v.class_flags({cls::device}).
using cls = host::variable_class;
using status_flag = host::status_class;
using output_kind = host::output_class_kind;

// An output class of a bit-enumeration entry: its kind and its two flags.
struct output_class {
    output_kind kind;
    bool fixed;
    bool out_of_limits;
};

// One bit of a bit-enumerated variable. An entry either has a status class (with status-class
// flags or output classes) or none.
struct bit_entry {
    LONG mask;
    text description;
    bool status_class = true;
    std::initializer_list<status_flag> status_flags = {};
    std::initializer_list<output_class> output_classes = {};
};

class variable {
public:
    variable(const call_context& context, IDDVariable* obj) noexcept : context(context), obj(obj) {}
    variable(const variable&) = delete;
    variable& operator=(const variable&) = delete;

    const call_context& context;
    IDDVariable* const obj;

    // Reads another variable's current value.
    current_value read(variable_name name) const { return qrv::read(context, name); }

    // ---- Label, help, constant unit
    void label(text label);
    void help(text help);
    void constant_unit(text unit);

    // ---- Class: all 13 flags false, then the ones listed true, in the order listed.
    void class_flags(std::initializer_list<cls> flags);

    // ---- Handling: both flags false, then read (index 1) and/or write (index 0), read first.
    void handling(access access);
    // Read and write unless the write protection rule holds; read only while it does.
    void handling_by_rule();
    // As handling_by_rule, with the protection condition given by the caller; it is evaluated
    // after the flags were cleared.
    template <class Condition>
    void handling_unless(Condition protected_when) {
        clear_handling_flags(obj);
        set_handling(static_cast<bool>(protected_when()) ? access::read_only : access::read_write);
    }

    // ---- Types
    // FLOAT and INTEGER install a new type description first; all three take the arithmetic
    // defaults, then the given formats and limits.
    void floating(const arithmetic& own = {});
    void integer(SHORT size, const arithmetic& own = {});
    void unsigned_integer(SHORT size, const arithmetic& own = {});
    void ascii(SHORT characters);
    void packed_ascii(SHORT characters);
    void date();

    // ENUMERATED: type code, size and largest value; the entries follow with entries().
    void enumerated(SHORT size, LONG largest_value);
    void enumerated(SHORT size, const enumeration& enumeration);
    // Adds entries to the type description that enumerated() set up.
    void entries(std::span<const enum_entry> entries);
    void entries(std::initializer_list<enum_entry> entries) { this->entries(std::span(entries.begin(), entries.size())); }
    // Adds entries whose descriptions are those of the same values in another variable's
    // enumeration, found by value; their help is empty. The source is resolved anew per entry.
    void copied_entries(variable_name source, std::initializer_list<LONG> values);
    void copied_entries(variable_name source, std::span<const LONG> values);

    // BIT_ENUMERATED of size 1: type code, size, largest mask, then the bits in the order given.
    void bit_enumerated(LONG largest_mask, std::initializer_list<bit_entry> bits);
    // As bit_enumerated, with bits whose descriptions are copied from another variable's
    // enumeration and that carry no status class.
    void copied_bits(LONG largest_mask, variable_name source, std::initializer_list<LONG> masks);

    // INDEX of size 1 over the named array, with the indices of its elements as valid values.
    void index_type(array_name indexed_array);

    // ---- Action lists: a new list, each method added in front (so the host's list ends up in
    // the reverse order of the names given), then handed over.
    void post_edit_actions(std::initializer_list<method_name> methods);
    void post_read_actions(std::initializer_list<method_name> methods);

    // ---- Validity
    void set_validity(bool valid);

private:
    void set_handling(access access);
    IDDTypeSpec* installed_type();
    IDDTypeSpec* new_type();
    void type_code(host::type_code code);
    void size(SHORT size);
    void arithmetic_attributes(const arithmetic& own);
    void add_copied_entry(variable_name source, LONG value);
    void add_bit(const bit_entry& bit);
    void bit_enumeration(LONG largest_mask);
    platform::com_ptr<IDDItemRefList> action_list(std::initializer_list<method_name> methods);

    // The type description the current type group works on.
    platform::com_ptr<IDDTypeSpec> type_;
};

// The description of an entry of another variable's enumeration, by value.
platform::com_ptr<IDDEnumValue> enumeration_entry_of(const call_context& context, variable_name source, LONG value);

}  // namespace qrv

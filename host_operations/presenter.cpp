// Values, units and marks of variables for display.
#include "host_operations/presenter.h"

#include <cstdio>

#include "host/contract_codes.h"
#include "host_operations/code_names.h"
#include "host_operations/edit_check.h"
#include "host_operations/texts.h"
#include "host_operations/value_format.h"

namespace host_operations {

std::string type_name(LONG code) { return code_name_of(type_code_names(), code, "type"); }

std::string class_flag_name(std::size_t index) { return code_name_of(variable_class_names(), static_cast<LONG>(index), "flag"); }

std::string operation_name(LONG code) { return code_name_of(command_operation_names(), code, "operation"); }

std::string response_type_name(LONG code) { return code_name_of(response_type_names(), code, "type"); }

std::string hart_common_response_text(int code) {
    switch (code) {
        case 0: return "Success";
        case 2: return "Invalid selection";
        case 3: return "Passed parameter too large";
        case 4: return "Passed parameter too small";
        case 5: return "Too few data bytes received";
        case 6: return "Device-specific command error";
        case 7: return "In write protect mode";
        case 16: return "Access restricted";
        case 32: return "Busy";
        case 64: return "Command not implemented";
        default: return "";
    }
}

namespace {

// May be null. The functions here either test it or first require a value from type_code(), which
// proves the pointer is there.
const refhost::DDTypeSpec* type_spec(const computed_variable& variable) { return variable.attrs->type_spec->get(); }

// Nothing when the variable has no type or its type code was never set, so callers can fall back
// to plain text.
std::optional<LONG> type_code(const computed_variable& variable) {
    const refhost::DDTypeSpec* type = type_spec(variable);
    if (!type || !type->type_code.touched()) return std::nullopt;
    return *type->type_code;
}

// Unpacks day, month and year less 1900 from three bytes, highest first. For example 0x0F0678
// holds 15, 6 and 120, and gives "2020-06-15".
std::string date_text(double packed) {
    long value = static_cast<long>(packed);
    int day = static_cast<int>((value >> 16) & 0xFF), month = static_cast<int>((value >> 8) & 0xFF), year = static_cast<int>(value & 0xFF) + 1900;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

}  // namespace

// Keeps a reference to the host, which must outlive the presenter. Both caches start empty and
// belong to the version read here.
presenter::presenter(device_host& host, std::string lang)
    : host_(host), lang_(std::move(lang)), values_version_(host.session().values_version()) {}

// Any attribute may follow any value, so a change of the values makes everything computed stale.
void presenter::follow_values() {
    // Each lookup that uses a cache passes through here first, so an unchanged version has to stay
    // cheap: one comparison and out. After a change both caches go together, since the unit
    // relations are computed from the same values.
    const std::uint64_t version = host_.session().values_version();
    if (version == values_version_) return;
    variables_.clear();
    unit_variables_.reset();
    values_version_ = version;
}

std::string presenter::text(std::string_view raw) const { return display_text(raw, lang_); }

// A std::map leaves its elements in place when others are added, so references to several
// variables can be held at once, as unit_text() does. A change of the values followed by another
// lookup clears the map and ends them all.
const computed_variable& presenter::variable(const std::string& name) {
    follow_values();
    if (auto found = variables_.find(name); found != variables_.end()) return found->second;
    return variables_.emplace(name, host_.compute_variable(name)).first->second;
}

std::string presenter::variable_label(const std::string& name) {
    const computed_variable& computed = variable(name);
    std::string label = computed.attrs->label.touched() ? text(*computed.attrs->label) : "";
    // An empty label and one made only of spaces both count as no label, because neither holds a
    // character other than a space.
    return label.find_first_not_of(' ') == std::string::npos ? name : label;
}

std::string presenter::format_value(const computed_variable& computed, const VARIANT& value) {
    if (value.vt == VT_EMPTY) return "(no value)";
    const refhost::DDTypeSpec* type = type_spec(computed);
    std::optional<LONG> code = type_code(computed);
    // Text is never read as a number, so a string "12" is shown as it stands whatever type the
    // variable has.
    std::optional<double> number = value.vt == VT_BSTR ? std::nullopt : platform::numeric_value(value);
    if (!code || !number) return variant_text(value);
    switch (host::type_code{*code}) {
        case host::type_code::enumerated:
            // Keys are compared with the number as a double, so 2.5 matches no entry, and a value
            // without a description is shown raw.
            for (const auto& entry : type->enum_values)
                if (entry.entry && entry.key == *number) return text(*entry.entry->description);
            return variant_text(value);
        // Lists the text of each entry that shares a bit with the value, then the bits no entry
        // covers as one hexadecimal rest. With entries 0x1 "A" and 0x4 "B", the value 0xD is shown
        // as "A, B, 0x8".
        case host::type_code::bit_enumerated: {
            long bits = static_cast<long>(*number), described = 0;
            std::string shown;
            for (const auto& entry : type->bit_enum_values)
                if (entry.entry && (bits & entry.key)) {
                    shown += (shown.empty() ? "" : ", ") + text(*entry.entry->description);
                    described |= entry.key;
                }
            if (bits & ~described) {
                char rest[32];
                std::snprintf(rest, sizeof rest, "0x%lX", static_cast<unsigned long>(bits & ~described));
                shown += (shown.empty() ? "" : ", ") + std::string(rest);
            }
            // Reached with nothing to show when no bit is set, as for 0.
            return shown.empty() ? "(none)" : shown;
        }
        case host::type_code::date: return date_text(*number);
        case host::type_code::float_:
        case host::type_code::integer:
        case host::type_code::unsigned_integer: {
            // A variable without a display format of its own falls back to %G.
            std::string format = type->display_format.touched() ? *type->display_format : "%G";
            return format_number(value, format);
        }
        default: return variant_text(value);
    }
}

std::string presenter::value_text(const std::string& name) {
    // Looked up first, so a variable without a value is not computed just to say so.
    const platform::variant* value = host_.session().value(name);
    if (!value) return "(no value)";
    return format_value(variable(name), value->get());
}

// Built on first use and kept until the values change, since it computes every unit relation of
// the host. emplace() keeps an existing entry, so when two relations list the same dependent, the
// first one in the order of names() supplies the unit.
const std::map<std::string, std::string>& presenter::unit_variables() {
    follow_values();
    if (!unit_variables_) {
        unit_variables_.emplace();
        for (const std::string& relation_name : host_.names(host::code_of(host::item_kind::unit_relation))) {
            com_ptr<refhost::DDUnitRelation> relation = host_.compute<host::item_kind::unit_relation>(relation_name);
            const refhost::DDItemRef* unit = relation->unit_variable->get();
            const refhost::DDItemRefSet* dependents = relation->dependents->get();
            // A relation that lacks its unit or its dependents gives no pair and is passed over.
            if (!unit || !dependents) continue;
            for (const auto& dependent : dependents->entries)
                if (dependent) unit_variables_->emplace(*dependent->name, *unit->name);
        }
    }
    return *unit_variables_;
}

std::optional<std::string> presenter::unit_variable(const std::string& name) {
    auto relation = unit_variables().find(name);
    // A relation may name a unit that the host has not registered as a variable; that counts as no
    // unit.
    if (relation == unit_variables().end() || !host_.is_registered(relation->second, host::code_of(host::item_kind::variable))) return std::nullopt;
    return relation->second;
}

std::string presenter::unit_text(const std::string& name) {
    const computed_variable& computed = variable(name);
    if (computed.attrs->constant_unit.touched()) {
        std::string unit = text(*computed.attrs->constant_unit);
        // A constant unit with empty text does not end the search; the unit relation is tried
        // next.
        if (!unit.empty()) return unit;
    }
    auto relation = unit_variables().find(name);
    if (relation == unit_variables().end() || !host_.is_registered(relation->second, host::code_of(host::item_kind::variable))) return {};
    const computed_variable& unit_variable = variable(relation->second);
    const platform::variant* code = host_.session().value(relation->second);
    // The type test comes before the loop because it proves that the type specification
    // dereferenced there exists. A unit variable that is not enumerated, or has no value, gives no
    // unit text.
    if (type_code(unit_variable) != host::code_of(host::type_code::enumerated) || !code) return {};
    std::optional<double> number = platform::numeric_value(code->get());
    for (const auto& entry : type_spec(unit_variable)->enum_values)
        if (number && entry.entry && entry.key == *number) return text(*entry.entry->description);
    return {};
}

bool presenter::writable(const computed_variable& computed) const {
    // Without a handling attribute the variable counts as writable; otherwise its write flag
    // decides.
    return !computed.attrs->handling.touched() || (*computed.attrs->handling)[host::code_of(host::handling::write)];
}

bool presenter::valid(const computed_variable& computed) const {
    // Both must hold: the validity request, and a validity attribute that is true or was never
    // set.
    return computed.validity_request && (!computed.attrs->validity.touched() || *computed.attrs->validity);
}

std::optional<std::string> presenter::value_problem(const std::string& name) {
    const computed_variable& computed = variable(name);
    const refhost::DDTypeSpec* type = computed.attrs->type_spec->get();
    const platform::variant* value = host_.session().value(name);
    if (!type || !value) return std::nullopt;
    // The lambda borrows `computed`, which stays in place while unit_text() adds other variables
    // to the cache.
    edit_context context{name, lang_, [&](const VARIANT& shown) { return format_value(computed, shown); }, unit_text(name)};
    return host_operations::value_problem(*type, context, value->get());
}

// The marks are independent and keep this order, so one variable can carry all three. Looking the
// variable up again inside value_problem() finds the cached one.
std::vector<std::string> presenter::marks(const std::string& name) {
    const computed_variable& computed = variable(name);
    std::vector<std::string> result;
    if (!writable(computed)) result.push_back("[read-only]");
    if (!valid(computed)) result.push_back("[not valid]");
    if (value_problem(name)) result.push_back("[invalid value]");
    return result;
}

}  // namespace host_operations

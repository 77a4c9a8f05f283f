// What a person sees of variables: labels in the chosen language, current values in their
// display format with enumeration texts and units, and marks for read-only and not valid.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_operations/device_host.h"

namespace host_operations {

// Names of type codes ("FLOAT", "ENUMERATED"), or "type N".
std::string type_name(LONG code);
// Names of variable class flags that the device uses ("HART", "DEVICE"), or "flag N".
std::string class_flag_name(std::size_t index);
// "read", "write", "command" for command operation codes.
std::string operation_name(LONG code);
// Response code types ("success", "data-entry error").
std::string response_type_name(LONG code);
// The text of a response code that means the same for every HART command ("Busy", "Command not
// implemented"); "" for the codes whose meaning each command gives.
std::string hart_common_response_text(int code);

class presenter {
public:
    presenter(device_host& host, std::string lang);

    device_host& host() const noexcept { return host_; }
    const std::string& lang() const noexcept { return lang_; }
    // A multi-language text in the chosen language, markers removed.
    std::string text(std::string_view raw) const;
    // The variable computed on fresh objects, once for the host's values as they stand; the
    // reference stays valid until those values change.
    const computed_variable& variable(const std::string& name);
    // The variable's label for display, or its name where the module gave none.
    std::string variable_label(const std::string& name);
    // The current value as text: enumeration text, bit texts, formatted number, text or date;
    // "(no value)" when the data set has none.
    std::string value_text(const std::string& name);
    // The value of `value` as text for the variable (used for limits and proposed values).
    std::string format_value(const computed_variable& variable, const VARIANT& value);
    // The unit shown with the variable's value: its constant unit, else the enumeration text of
    // the unit variable that a unit relation names for it; "" when there is none.
    std::string unit_text(const std::string& name);
    // The variable that a unit relation names as the unit of `name`; nothing when none does.
    std::optional<std::string> unit_variable(const std::string& name);
    // Why the device cannot hold the value in force (a data set may hold anything); nothing when
    // it can or there is no value.
    std::optional<std::string> value_problem(const std::string& name);
    // "[read-only]", "[not valid]" and "[invalid value]" as they apply.
    std::vector<std::string> marks(const std::string& name);
    bool writable(const computed_variable& variable) const;
    bool valid(const computed_variable& variable) const;

private:
    // Drops what was computed for values that have changed since.
    void follow_values();
    const std::map<std::string, std::string>& unit_variables();

    device_host& host_;
    std::string lang_;
    std::uint64_t values_version_;  // of the host's values that the computed items below fit
    std::map<std::string, computed_variable, std::less<>> variables_;
    std::optional<std::map<std::string, std::string>> unit_variables_;  // dependent -> unit variable
};

}  // namespace host_operations

// libFuzzer target: the values the qrv410 tool takes from its command line. The first byte picks
// the parser, the rest is the typed text (split in two where a parser takes two):
//   0: a command-line literal (parse_literal);
//   1: --set NAME=VALUE as the tool applies it: split at '=', the name a registered variable, the
//      value converted by the variable's type and checked against what the device can hold;
//   2: an edit's value for a registered variable (checked_edit_value), the variable picked by the
//      next two bytes;
//   3: a typed value without a type (convert_typed_value with no type description);
//   4: --fail-call and --fail-with (injected_failure_of);
//   5: a field of the simulated device's state (set_device_field), by name or picked by index.
// The tool's own errors (usage_error, host_failure) are expected answers; a crash, undefined
// behaviour, a leak or any other exception is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/session_fixture.h"
#include "refhost/variables.h"
#include "simulator/device_state.h"
#include "host_operations/device_store.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/fault_options.h"
#include "host_operations/literals.h"
#include "host_operations/value_format.h"

namespace {

using host::item_kind;
using platform::com_ptr;

const std::vector<std::string>& variable_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        for (const auto& item : fuzz::shared_session().items(item_kind::variable)) found.push_back(item.name);
        return found;
    }();
    return names;
}

com_ptr<refhost::DDVariable> fresh_variable(const std::string& name) {
    com_ptr<IUnknown> object = fuzz::shared_session().create_item(name, item_kind::variable);
    return com_ptr<refhost::DDVariable>(refhost::object_of<refhost::DDVariable>(object.get()));
}

// A variable as the tool computes it (attributes, then validity on a second object), once per name.
const host_operations::computed_variable& computed(const std::string& name) {
    static std::map<std::string, host_operations::computed_variable> cache;
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    refhost::session& host = fuzz::shared_session();
    host_operations::computed_variable variable{fresh_variable(name), true};
    host.compute(*variable.attrs.get());
    com_ptr<refhost::DDVariable> slot = fresh_variable(name);
    variable.validity_request = host.compute_validity(*slot.get());
    return cache.emplace(name, std::move(variable)).first->second;
}

host_operations::edit_context context_for(const std::string& name) {
    return {name, "en", [](const VARIANT& value) { return host_operations::variant_text(value); }, ""};
}

// --set NAME=VALUE as the tool's open_host applies it onto the values in force.
void set_option(const std::string& option) {
    const host_operations::assignment set = host_operations::split_assignment(option, "--set");
    const auto& names = variable_names();
    if (std::find(names.begin(), names.end(), set.name) == names.end()) return;  // refused by name
    if (set.value.empty()) return;
    const host_operations::computed_variable& variable = computed(set.name);
    const host_operations::edit_context context = context_for(set.name);
    const refhost::DDTypeSpec* type = variable.attrs->type_spec->get();
    const host_operations::converted_value value = host_operations::convert_typed_value(type, context, set.value);
    if (type) (void)host_operations::value_problem(*type, context, value.value.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int parser = input.ConsumeIntegralInRange(0, 5);
    try {
        switch (parser) {
        case 0: (void)host_operations::parse_literal(input.ConsumeRemainingBytesAsString(), "the value"); break;
        case 1: {
            // Names are short; most inputs start with a registered one so that the value is reached.
            const auto& names = variable_names();
            std::string option = input.ConsumeBool() ? names[input.ConsumeIntegral<std::uint16_t>() % names.size()] + "=" : "";
            set_option(option + input.ConsumeRemainingBytesAsString());
            break;
        }
        case 2: {
            const auto& names = variable_names();
            const std::string& name = names[input.ConsumeIntegral<std::uint16_t>() % names.size()];
            (void)host_operations::checked_edit_value(computed(name), context_for(name), input.ConsumeRemainingBytesAsString());
            break;
        }
        case 3: (void)host_operations::convert_typed_value(nullptr, context_for("fuzz"), input.ConsumeRemainingBytesAsString()); break;
        case 4: {
            std::optional<std::string> call, with;
            if (input.ConsumeBool()) call = input.ConsumeRandomLengthString(40);
            if (input.ConsumeBool()) with = input.ConsumeRemainingBytesAsString();
            (void)host_operations::injected_failure_of(call, with);
            break;
        }
        case 5: {
            const auto fields = simulator::state_fields();
            std::string name = input.ConsumeBool() ? fields[input.ConsumeIntegral<std::uint8_t>() % fields.size()].name
                                                   : input.ConsumeRandomLengthString(40);
            simulator::device_state state;
            host_operations::set_device_field(state, name, input.ConsumeRemainingBytesAsString());
            break;
        }
        }
    } catch (const host_operations::usage_error&) {
    } catch (const host_operations::host_failure&) {
    }
    return 0;
}

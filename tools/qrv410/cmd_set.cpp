// qrv410 set NAME VALUE: an edit as a host makes it. The value is checked against what the module
// says of the variable, stored, the variable's post-edit actions run in the order of the host's
// list, the variables that refresh relations name for the changed ones are asked for again, and
// the edit is saved into the data set file.
#include <memory>
#include <optional>

#include "refhost/data_set.h"
#include "tools/qrv410/commands.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/json_model.h"
#include "host_operations/presenter.h"
#include "host_operations/value_changes.h"
#include "host_operations/value_edit.h"

namespace qrv410 {
namespace {

struct set_words {
    std::string name;   // NAME
    std::string value;  // VALUE, as typed
};

// The edit with the variable's post-edit actions, run in the order of the host's list.
edit_outcome edit_with_actions(device_host& host, presenter& view, const std::string& name, const std::string& typed, const std::string& lang) {
    com_ptr<refhost::DDItemRefList> actions;
    converted_value converted;
    {
        const computed_variable& variable = view.variable(name);
        edit_context context{name, lang, [&](const VARIANT& value) { return view.format_value(variable, value); }, view.unit_text(name)};
        converted = checked_edit_value(variable, context, typed);
        actions = variable.attrs->post_edit_actions.get();
    }
    edit_outcome outcome = apply_edit(host, view, name, std::move(converted), [&] { host.run_actions(actions.get(), name); });
    outcome.actions = method_names(actions.get());
    return outcome;
}

void run_set(const common_options& options, const set_words& arguments, std::ostream& out) {
    // A saved online mode would make later offline edits follow the device's write protection.
    if (arguments.name == online_mode_variable)
        throw usage_error(std::string("cannot set ") + online_mode_variable + ": the online mode belongs to one run, not to the data set; give it with --online");
    // The whole read-edit-write holds the file's edit lock, so that concurrent runs lose nothing.
    std::optional<refhost::data_set_file_edit> file;
    const refhost::data_set* file_values = edit_dataset_file(options, file);
    std::unique_ptr<device_host> host = open_host(options, file_values);
    const std::string& name = arguments.name;
    if (!host->is_registered(name, host::code_of(host::item_kind::variable))) throw usage_error("there is no variable named \"" + name + "\"");

    presenter view(*host, options.lang);
    edit_outcome outcome = edit_with_actions(*host, view, name, arguments.value, options.lang);
    if (file) {
        try {
            std::vector<std::string> written = outcome.changed;
            written.push_back(name);
            file->save(saved_values(file_values, written, outcome.after));
        } catch (const refhost::data_set_error& failure) {
            throw host_failure(E_FAIL, std::string("the edit was not saved: ") + failure.what());
        }
    }
    if (options.json)
        out << json_text(outcome_json(view, name, outcome, options.dataset)) << '\n';
    else {
        print_outcome(*host, view, name, outcome, out, "set to");
        if (options.dataset) out << "Saved to " << *options.dataset << ".\n";
    }
}

}  // namespace

command_run declare_set(CLI::App& command, const common_options& common, const typed_words& typed) {
    auto arguments = std::make_shared<set_words>();
    command.add_option("NAME", arguments->name, "Variable to edit")->required();
    command.add_option("VALUE", arguments->value, "New value (an ENUMERATED variable also takes an enumeration text; after -- when it starts with - and is no number)")
        ->required()
        ->transform(typed.restore());
    command.footer(std::string("A VALUE that starts with '-' and is no number goes after --: qrv410 set tag -- -X. Negative numbers\n"
                               "need none: qrv410 set bias -.5.\n\n"
                               "With --dataset FILE the edit is saved into FILE (a new FILE starts from the factory values). A save\n"
                               "writes the values FILE held, with the edited variable and every value its post-edit actions changed;\n"
                               "--online and --set apply to this run only and are not saved. Runs that edit one FILE at the same\n"
                               "time take turns.\n\n") +
                   exit_status_footer);
    return [&common, arguments](std::ostream& out) { run_set(common, *arguments, out); };
}

}  // namespace qrv410

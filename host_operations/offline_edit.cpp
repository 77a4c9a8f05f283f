// An edit of the data set as a host makes it.
#include "host_operations/offline_edit.h"

#include "refhost/data_set.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/lock_guidance.h"
#include "host_operations/value_changes.h"
#include "host_operations/item_search.h"

namespace host_operations {
namespace {

// The edit with the variable's post-edit actions, run in the order of the host's list.
edit_outcome edit_with_actions(device_host& host, presenter& view, const std::string& name, const std::string& typed, const std::string& lang) {
    platform::com_ptr<refhost::DDItemRefList> actions;
    converted_value converted;
    if (const std::optional<std::string> locked = locked_variable_text(view, name)) throw usage_error("cannot set " + name + ": " + *locked);
    {
        const computed_variable& variable = view.variable(name);
        edit_context context{name, lang, [&](const VARIANT& value) { return view.format_value(variable, value); }, view.unit_text(name), "set",
                             true, [&] { return validity_operands(view, name); }};
        converted = checked_edit_value(variable, context, typed);
        actions = variable.attrs->post_edit_actions.get();
    }
    edit_outcome outcome = apply_edit(host, view, name, std::move(converted), [&] { host.run_actions(actions.get(), name); });
    outcome.actions = method_names(actions.get());
    return outcome;
}

}  // namespace

offline_edit edit_offline(const common_options& options, const std::string& name, const std::string& typed, const refhost::data_set* values) {
    // A saved online mode would make later offline edits follow the device's write protection.
    if (name == online_mode_variable)
        throw usage_error(std::string("cannot set ") + online_mode_variable + ": the online mode belongs to one run, not to the data set; give it with --online");
    // The whole read-edit-write holds the file's edit lock, so that concurrent runs lose nothing.
    std::optional<refhost::data_set_file_edit> file;
    const refhost::data_set* file_values = edit_dataset_file(options, file);
    offline_edit edit;
    edit.host = open_host(options, options.dataset ? file_values : values);
    if (!edit.host->is_registered(name, host::code_of(host::item_kind::variable)))
        throw usage_error(unknown_name_text(*edit.host, name, host::code_of(host::item_kind::variable), "variable"));
    presenter& view = edit.view.emplace(*edit.host, options.lang);
    edit.outcome = edit_with_actions(*edit.host, view, name, typed, options.lang);
    if (file) {
        try {
            std::vector<std::string> written = edit.outcome.changed;
            written.push_back(name);
            file->save(saved_values(file_values, written, edit.outcome.after));
            edit.saved = options.dataset;
        } catch (const refhost::data_set_error& failure) {
            throw host_failure(E_FAIL, std::string("the edit was not saved: ") + failure.what());
        }
    }
    return edit;
}

}  // namespace host_operations

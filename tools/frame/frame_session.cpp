// The host's side of the browser frame.
#include "tools/frame/frame_session.h"

#include <algorithm>
#include <memory>

#include "host_operations/device_host.h"
#include "host_operations/errors.h"
#include "host_operations/json_model.h"
#include "host_operations/menu_tree.h"
#include "host_operations/offline_edit.h"
#include "host_operations/presenter.h"
#include "host_operations/value_changes.h"
#include "host_operations/value_edit.h"

namespace frame {
namespace {

using host_operations::presenter;

std::string root_menu(const host_operations::common_options& options) { return options.online.value_or(0) == 0 ? "root_menu_OFFLINE" : "root_menu"; }

// What an editor of the variable needs: its type with the enumeration texts in the view's language,
// its value as stored, and why it cannot be edited where that is so.
json editor_of(presenter& view, const std::string& name) {
    const host_operations::computed_variable& variable = view.variable(name);
    json type = host_operations::variable_json(variable).value("type", json::object());
    for (const char* list : {"enums", "bits"})
        if (type.contains(list))
            for (json& entry : type[list])
                if (entry.contains("description") && entry["description"].is_string())
                    entry["description"] = view.text(entry["description"].get<std::string>());
    json editor{{"type", type}};
    const platform::variant* value = view.host().session().value(name);
    editor["stored"] = value ? host_operations::variant_json(value->get()) : json(nullptr);
    if (!view.writable(variable)) editor["read_only_reason"] = "the device does not let this value be written in the current state";
    if (!view.valid(variable)) editor["invalid_reason"] = "not valid with the values in force";
    if (const std::optional<std::string> problem = view.value_problem(name)) editor["value_problem"] = *problem;
    return editor;
}

void add_editors(presenter& view, json& node) {
    for (json& entry : node["entries"]) {
        if (entry.value("kind", "") == "variable" && !entry.contains("note")) entry["editor"] = editor_of(view, entry["name"].get<std::string>());
        if (entry.contains("entries")) add_editors(view, entry);
    }
}

void require_language(const std::string& lang) {
    if (std::find(std::begin(languages), std::end(languages), lang) == std::end(languages))
        throw bad_request("no language \"" + lang + "\"; the languages are en, de, fr, it, kt");
}

}  // namespace

frame_session::frame_session(host_operations::common_options options) : options_(std::move(options)) {}

std::unique_ptr<host_operations::device_host> frame_session::values_host(const host_operations::common_options& options) const {
    if (!options.dataset) return host_operations::open_host(options, &memory_values_);
    // The data set file is read anew for every request, under its lock for the read only: a
    // command-line run may have edited it. A file not made yet holds the factory values.
    std::optional<refhost::data_set_file_edit> file;
    const refhost::data_set* file_values = host_operations::edit_dataset_file(options, file);
    return host_operations::open_host(options, file_values);
}

host_operations::common_options frame_session::options_in(const std::string& lang) const {
    require_language(lang);
    host_operations::common_options options = options_;
    options.lang = lang;
    return options;
}

json frame_session::settings() const {
    return json{{"online", options_.online.value_or(0)},
                {"dataset", options_.dataset ? json(*options_.dataset) : json(nullptr)},
                {"languages", languages},
                {"root_menu", root_menu(options_)}};
}

json frame_session::menu(const std::string& name, const std::string& lang) {
    const host_operations::common_options options = options_in(lang);
    std::unique_ptr<host_operations::device_host> host = values_host(options);
    const std::string menu_name = name.empty() ? root_menu(options) : name;
    if (!host->is_registered(menu_name, host::code_of(host::item_kind::menu))) throw bad_request("there is no menu named \"" + menu_name + "\"");
    presenter view(*host, lang);
    json tree = host_operations::menu_tree_json(host_operations::build_menu_tree(view, menu_name));
    add_editors(view, tree);
    return tree;
}

json frame_session::item(const std::string& name, const std::string& lang) {
    const host_operations::common_options options = options_in(lang);
    std::unique_ptr<host_operations::device_host> host = values_host(options);
    if (!host->is_registered(name, host::code_of(host::item_kind::variable))) throw bad_request("there is no variable named \"" + name + "\"");
    return host_operations::variable_json(host->compute_variable(name));
}

json frame_session::edit(const std::string& name, const std::string& typed, const std::string& lang) {
    const host_operations::common_options options = options_in(lang);
    host_operations::offline_edit edit = host_operations::edit_offline(options, name, typed, options.dataset ? nullptr : &memory_values_);
    if (!options.dataset) {
        std::vector<std::string> written = edit.outcome.changed;
        written.push_back(name);
        memory_values_ = host_operations::saved_values(&memory_values_, written, edit.outcome.after);
    }
    return host_operations::outcome_json(*edit.view, name, edit.outcome, edit.saved);
}

}  // namespace frame

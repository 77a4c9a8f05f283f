// qrv410 dump: the whole device model, every registered item computed once on fresh objects for
// the values in force; readable, or JSON in the contract's form.
#include <map>

#include "tools/qrv410/commands.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/item_text.h"
#include "host_operations/json_model.h"
#include "host_operations/value_format.h"

namespace qrv410 {
namespace {

// Turns the whole device model into one document. run_dump opens the host, checks the --trace
// target against it, then writes either the JSON that model_dump builds or the readable text of
// print_text. model_dump walks the kinds in the order of registration_kinds and computes each
// item, gathering on the way the variable types that commands need, the problems of values in
// force and the calls of one traced item; these go into the document after the walk. A model_dump
// serves one run: a second on the same object would repeat its problems and trace nothing new.
struct trace_request {
    LONG kind = -1;
    std::string name;
};

std::optional<trace_request> parse_trace(const std::optional<std::string>& given, const device_host& host) {
    if (!given) return std::nullopt;
    const std::string& text = *given;
    std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        throw usage_error("--trace expects ITEMKIND:NAME, got \"" + text + "\"");
    trace_request request{kind_from_name(text.substr(0, colon)), text.substr(colon + 1)};
    if (request.kind < 0)
        throw usage_error("--trace: unknown item kind \"" + text.substr(0, colon) +
                          "\"; use variable, command, menu, method, unit_relation, refresh_relation, array or collection");
    if (!host.is_registered(request.name, request.kind))
        throw usage_error("--trace: there is no " + std::string(kind_name(request.kind)) + " named \"" + request.name + "\"");
    return request;
}

// JSON key of the item array of a kind.
const char* section_key(LONG kind) {
    switch (host::item_kind{kind}) {
        case host::item_kind::variable: return "variables";
        case host::item_kind::command: return "commands";
        case host::item_kind::menu: return "menus";
        case host::item_kind::method: return "methods";
        case host::item_kind::unit_relation: return "unit_relations";
        case host::item_kind::refresh_relation: return "refresh_relations";
        case host::item_kind::array: return "arrays";
        // Takes collections and whatever kind has no case above. A new kind needs its own key,
        // since run assigns the array by key and two kinds sharing one would overwrite each other.
        default: return "collections";
    }
}

// Writes texts and numbers only. A value that is empty, null or of a type without a numeric
// reading gets no key at all.
json state_json(const refhost::data_set& values) {
    json state = json::object();
    for (const auto& [name, value] : values.entries()) {
        const VARIANT& v = value.get();
        if (v.vt == VT_BSTR)
            state[name] = variant_text(v);
        else if (auto number = platform::numeric_value(v); number && v.vt != VT_EMPTY && v.vt != VT_NULL) {
            if (v.vt == VT_R4 || v.vt == VT_R8)
                state[name] = v.vt == VT_R4 ? std::strtod(shortest_float(v.fltVal).c_str(), nullptr) : v.dblVal;
            else
                state[name] = static_cast<long long>(*number);
        }
    }
    return state;
}

// Computes every registered item in registration order and writes the contract's document.
class model_dump {
public:
    model_dump(device_host& host, std::optional<trace_request> trace, std::string lang)
        : host_(host), trace_(std::move(trace)), lang_(std::move(lang)) {}

    // The state is taken before any item is computed, so it shows the values the walk started
    // from.
    json run() {
        json document = json::object();
        document["state"] = state_json(host_.session().values());
        // Set before the walk so that the key is there, as an empty object, when no value has a
        // problem.
        document["invalid_values"] = json::object();
        // Messages the session already holds stay out of the diagnostics: with 3 held now and 5
        // after the walk, those at indexes 3 and 4 are listed.
        std::size_t first_message = host_.session().messages().size();
        for (LONG kind : registration_kinds()) {
            json items = json::array();
            for (const refhost::registered_item& item : host_.session().items(host::item_kind{kind})) items.push_back(traced(kind, item.name));
            document[section_key(kind)] = std::move(items);
        }
        for (const auto& [name, problem] : problems_) document["invalid_values"][name] = problem;
        const auto& messages = host_.session().messages();
        document["diagnostics"] = json(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(first_message), messages.end()));
        if (trace_) document["trace"] = trace_json(trace_entries_);
        return document;
    }

private:
    json traced(LONG kind, const std::string& name) {
        // traced_ limits the recording to the first match, so a name registered twice cannot
        // replace the entries already taken.
        bool tracing = trace_ && trace_->kind == kind && trace_->name == name && !traced_;
        refhost::recorder& recorder = host_.session().trace();
        if (tracing) {
            // Drops what earlier computations left in the recorder, so that the entries taken
            // below belong to this item alone.
            recorder.clear();
            recorder.set_tracing(true);
        }
        json item = compute(kind, name);
        if (tracing) {
            recorder.set_tracing(false);
            trace_entries_ = recorder.take_entries();
            traced_ = true;
        }
        return item;
    }

    // Maps the kind known at run time to the typed compute call and the JSON writer that belongs
    // to it.
    json compute(LONG kind, const std::string& name) {
        switch (host::item_kind{kind}) {
            case host::item_kind::variable: {
                computed_variable variable = host_.compute_variable(name);
                // Kept for the commands, which look up the types of the variables they carry. This
                // relies on variables being computed before commands.
                types_[name] = type_of(*variable.attrs.get());
                note_value_problem(name, variable);
                return variable_json(variable);
            }
            case host::item_kind::command:
                return command_json(*host_.compute<host::item_kind::command>(name).get(), [this](std::string_view variable) {
                    auto found = types_.find(variable);
                    // A name no computed variable has given a type for yields a default
                    // variable_type, not an error.
                    return found == types_.end() ? variable_type{} : found->second;
                });
            case host::item_kind::menu: return menu_json(*host_.compute<host::item_kind::menu>(name).get());
            case host::item_kind::method: return method_json(host_.compute_method(name));
            case host::item_kind::unit_relation: return unit_relation_json(*host_.compute<host::item_kind::unit_relation>(name).get());
            case host::item_kind::refresh_relation: return refresh_relation_json(*host_.compute<host::item_kind::refresh_relation>(name).get());
            case host::item_kind::array: return array_json(*host_.compute<host::item_kind::array>(name).get());
            default: return collection_json(*host_.compute<host::item_kind::collection>(name).get());
        }
    }

    // A value in force that the device cannot hold (a data set may hold anything).
    void note_value_problem(const std::string& name, const computed_variable& variable) {
        const refhost::DDTypeSpec* type = variable.attrs->type_spec->get();
        const platform::variant* value = host_.session().value(name);
        // Without a type description or a value in force there is nothing to compare, and the
        // variable is not reported.
        if (!type || !value) return;
        edit_context context{name, lang_, [](const VARIANT& shown) { return variant_text(shown); }, ""};
        if (std::optional<std::string> problem = value_problem(*type, context, value->get())) problems_.emplace_back(name, *problem);
    }

    device_host& host_;
    std::vector<std::pair<std::string, std::string>> problems_;  // in registration order
    std::optional<trace_request> trace_;
    std::string lang_;  // of enumeration texts in the reasons for invalid values
    bool traced_ = false;
    std::vector<refhost::trace_entry> trace_entries_;
    // std::less<> lets the string_view from command_json be looked up without building a
    // std::string.
    std::map<std::string, variable_type, std::less<>> types_;
};

void print_text(device_host& host, const common_options& common, const std::optional<trace_request>& trace, std::ostream& out) {
    presenter view(host, common.lang);
    std::size_t first_message = host.session().messages().size();
    for (LONG kind : registration_kinds()) {
        std::vector<refhost::registered_item> items = host.session().items(host::item_kind{kind});
        out << "== " << section_key(kind) << " (" << items.size() << ")\n\n";
        for (const refhost::registered_item& item : items) {
            describe_item(view, kind, item.name, out);
            out << '\n';
        }
    }
    const auto& messages = host.session().messages();
    out << "== diagnostics (" << messages.size() - first_message << ")\n";
    for (std::size_t i = first_message; i < messages.size(); ++i) out << "  " << messages[i] << '\n';
    if (!trace) return;
    // The calls of one computation of the item on fresh objects, as the JSON form records them.
    json calls = model_dump(host, trace, common.lang).run()["trace"];
    out << "\n== trace of " << kind_name(trace->kind) << ' ' << trace->name << " (" << calls.size() << " host calls)\n";
    for (const json& call : calls) {
        std::string args = call["args"].dump();
        out << "  " << call["receiver"].get<std::string>() << '.' << call["op"].get<std::string>() << '(' << args.substr(1, args.size() - 2)
            << ") -> " << call["result"].dump() << '\n';
    }
}

void run_dump(const common_options& common, const std::optional<std::string>& trace_given, std::ostream& out) {
    std::unique_ptr<device_host> host = open_host(common);
    std::optional<trace_request> trace = parse_trace(trace_given, *host);
    if (common.json)
        out << json_text(model_dump(*host, trace, common.lang).run()) << '\n';
    else
        print_text(*host, common, trace, out);
}

}  // namespace

command_run declare_dump(CLI::App& command, const common_options& common, const typed_words&) {
    auto trace = std::make_shared<std::optional<std::string>>();  // --trace ITEMKIND:NAME
    command.add_option("--trace", *trace,
                       "Add the host calls made while computing that item (KIND: variable, command, menu, method, "
                       "unit_relation, refresh_relation, array, collection)")
        ->type_name("KIND:NAME");
    return [&common, trace](std::ostream& out) { run_dump(common, *trace, out); };
}

}  // namespace qrv410

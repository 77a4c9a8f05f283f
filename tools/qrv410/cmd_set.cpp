// qrv410 set NAME VALUE: an edit as a host makes it. The value is checked against what the module
// says of the variable, stored, the variable's post-edit actions run in the order of the host's
// list, the variables that refresh relations name for the changed ones are asked for again, and
// the edit is saved into the data set file.
#include <memory>

#include "tools/qrv410/commands.h"
#include "host_operations/json_model.h"
#include "host_operations/offline_edit.h"

namespace qrv410 {
namespace {

struct set_words {
    std::string name;   // NAME
    std::string value;  // VALUE, as typed
};

void run_set(const common_options& options, const set_words& arguments, std::ostream& out) {
    offline_edit edit = edit_offline(options, arguments.name, arguments.value);
    if (options.json)
        out << json_text(outcome_json(*edit.view, arguments.name, edit.outcome, edit.saved)) << '\n';
    else {
        print_outcome(*edit.host, *edit.view, arguments.name, edit.outcome, out, "set to");
        if (edit.saved) out << "Saved to " << *edit.saved << ".\n";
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

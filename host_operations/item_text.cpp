// Readable item descriptions.
#include "host_operations/item_text.h"

#include <cstdio>

#include "host_operations/attribute_table.h"
#include "host_operations/json_model.h"
#include "host_operations/text_table.h"

namespace host_operations {
namespace {

using rows = text_table;

}  // namespace


// Writes a heading with the item's kind and name, then picks the attribute table for that kind and
// lets attributes_text print the computed object through one shared readable_form. Variables are
// taken from the presenter, while the other kinds are computed by the host inside their case. A
// kind code without a case leaves the heading as the sole output.
void describe_item(presenter& view, LONG kind, const std::string& name, std::ostream& out) {
    out << kind_name(kind) << ' ' << name << '\n';
    device_host& host = view.host();
    readable_form form(view, out);
    switch (host::item_kind{kind}) {
        case host::item_kind::variable: return attributes_text(form, variable_attributes(), view.variable(name));
        case host::item_kind::command: {
            // Lays out the command's data by variable name. A name that is not registered as a
            // variable gets a default variable_type, so the view is not asked for it.
            const type_lookup types = [&](std::string_view variable) {
                std::string variable_name(variable);
                return host.is_registered(variable_name, host::code_of(host::item_kind::variable)) ? type_of(*view.variable(variable_name).attrs.get())
                                                                                                   : variable_type{};
            };
            // The named pointer keeps the command alive until attributes_text returns, since
            // typed_command is built from a dereferenced object.
            com_ptr<refhost::DDHartCommand> command = host.compute<host::item_kind::command>(name);
            return attributes_text(form, command_attributes(), typed_command{*command.get(), types});
        }
        // Here the temporary pointer is enough: it lives until the end of the full expression, so
        // the reference stays good during the call.
        case host::item_kind::menu: return attributes_text(form, menu_attributes(), *host.compute<host::item_kind::menu>(name).get());
        case host::item_kind::method: return attributes_text(form, method_attributes(), host.compute_method(name));
        case host::item_kind::unit_relation:
            return attributes_text(form, unit_relation_attributes(), *host.compute<host::item_kind::unit_relation>(name).get());
        case host::item_kind::refresh_relation:
            return attributes_text(form, refresh_relation_attributes(), *host.compute<host::item_kind::refresh_relation>(name).get());
        case host::item_kind::array: return attributes_text(form, array_attributes(), *host.compute<host::item_kind::array>(name).get());
        case host::item_kind::collection:
            return attributes_text(form, collection_attributes(), *host.compute<host::item_kind::collection>(name).get());
        default: break;
    }
}

}  // namespace host_operations

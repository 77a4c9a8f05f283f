// The session: the entry point over a host context.
#include "refhost/session.h"

#include "refhost/host_call.h"

namespace refhost {

// Owns a shared host context and forwards to it. Construction makes the context this thread's
// default; destruction closes it and withdraws that default. Items built by create_item are handed
// the same shared context, so they see the same values and registry as the session that made them.
session::session() : context_(host_context::create()) { context_->make_default_on_this_thread(); }

// Delegates first, so the context exists before values are stored, and the destructor still runs
// if storing them throws.
session::session(data_set values) : session() { context_->set_values(std::move(values)); }

session::~session() {
    // Items made here share ownership of the context and may outlive the session, so the context
    // is closed explicitly rather than left to its last owner.
    context_->close();
    context_->drop_default_on_this_thread();
}

void session::make_current() { context_->make_default_on_this_thread(); }

void session::set_data_model(com_ptr<IDDDataModel> model) { context_->data_model = std::move(model); }

com_ptr<IUnknown> session::create_item(std::string_view name, host::item_kind kind) const {
    com_ptr<IUnknown> object;
    switch (kind) {
    case host::item_kind::variable: object = make_object<DDVariable>(context_); break;
    case host::item_kind::command: object = make_object<DDHartCommand>(context_); break;
    case host::item_kind::menu: object = make_object<DDMenu>(context_); break;
    case host::item_kind::method: object = make_object<DDMethod>(context_); break;
    case host::item_kind::refresh_relation: object = make_object<DDRefreshRelation>(context_); break;
    case host::item_kind::unit_relation: object = make_object<DDUnitRelation>(context_); break;
    case host::item_kind::array: object = make_object<DDArray>(context_); break;
    case host::item_kind::collection: object = make_object<DDItemCollection>(context_); break;
    }
    // A kind cast from an unknown number matches no case and leaves the object null.
    if (!object) platform::fail(E_INVALIDARG, "create_item: " + std::to_string(host::code_of(kind)) + " is no item kind code");
    auto ref = make_object<DDItemRef>(context_);
    ref->name.set(std::string(name));
    ref->kind.set(host::code_of(kind));
    object_of<item_object>(object.get())->bind_ref(std::move(ref));
    return object;
}

std::vector<std::string> session::unregistered_value_names() const {
    std::vector<std::string> variables;
    for (const registered_item& item : registry().of_kind(host::item_kind::variable)) variables.push_back(item.name);
    return names_not_in(context_->values(), variables);
}

}  // namespace refhost

// The session: the public face of a host context.
#include "refhost/session.h"

#include "refhost/host_context.h"
#include "refhost/method_services.h"
#include "refhost/request_plan.h"

namespace refhost {

session::session() : context_(host_context::create(&make_method_services)) { context_->make_default_on_this_thread(); }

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

std::shared_ptr<call_environment> session::context() const noexcept { return context_; }

// ---- the module

void session::set_data_model(com_ptr<IDDDataModel> model) { context_->data_model = std::move(model); }

const com_ptr<IDDDataModel>& session::data_model() const noexcept { return context_->data_model; }

void session::initialise() { context_->initialise(); }

void session::compute(item_object& item) { context_->compute(item); }

bool session::compute_validity(item_object& item) { return context_->compute_validity(item); }

void session::execute_method(item_object& method, bool in_abort) { context_->execute_method(method, in_abort); }

void session::run_actions(const DDItemRefList* actions) { context_->run_actions(actions); }

void session::connect(hart::link& device) noexcept { context_->methods.device = &device; }

void session::disconnect() noexcept { context_->methods.device = nullptr; }

method_settings& session::methods() noexcept { return context_->methods; }

// ---- commands and transfers with the device outside a method

DDHartCommand& session::command_numbered(SHORT number, const std::string& where) { return refhost::command_numbered(*context_, number, where); }

std::optional<std::string> session::request_problem(SHORT number, const hart::command_data::value_lookup& values) {
    return refhost::request_problem(*context_, number, values);
}

command_outcome session::exchange_command(SHORT number, const std::string& sender, const value_store& store, const hart::resend_notice& resending) {
    return refhost::exchange_command(*context_, number, sender, store, resending);
}

std::vector<hart::device_request> session::read_requests() { return refhost::read_requests(*context_); }

std::vector<hart::device_request> session::write_requests() { return refhost::write_requests(*context_); }

// ---- the host objects handed to the module

Kernel& session::kernel() const noexcept { return *context_->kernel.get(); }
ComponentModel& session::component_model() const noexcept { return *context_->component_model.get(); }
DDItemRegistry& session::registry() const noexcept { return *context_->registry(); }
DDItemRefList& session::command_list() const noexcept { return *context_->command_list.get(); }
DDItemRefList& session::relation_list() const noexcept { return *context_->relation_list.get(); }
DDDiagnostics& session::diagnostics() const noexcept { return *context_->diagnostics(); }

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

// ---- data set

const data_set& session::values() const noexcept { return context_->values(); }

void session::set_values(data_set values) { context_->set_values(std::move(values)); }
std::uint64_t session::values_version() const noexcept { return context_->values_version(); }

void session::set_value(std::string_view name, platform::variant value) { context_->set_value(name, std::move(value)); }

void session::put_back_value(std::string_view name, const platform::variant* value) { context_->put_back_value(name, value); }

std::vector<std::string> session::unregistered_value_names() const {
    std::vector<std::string> variables;
    for (const registered_item& item : registry().of_kind(host::item_kind::variable)) variables.push_back(item.name);
    return names_not_in(context_->values(), variables);
}

recorder& session::trace() const noexcept { return context_->trace; }

}  // namespace refhost

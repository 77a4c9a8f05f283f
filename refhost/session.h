// A host session: the entry point for the tool and tests to the host objects handed to the module
// (Kernel, ComponentModel, registry, diagnostics, CommandList, RelationList), the data set of
// current values, the call recorder, and every request to the module.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "refhost/data_set.h"
#include "refhost/host_context.h"
#include "refhost/kernel.h"
#include "refhost/objects.h"
#include "refhost/trace.h"

namespace refhost {

// Creating a session makes it the default of its thread for the class factories
// (register_host_classes); while one of its requests runs, objects the module creates join it
// whatever other sessions live (see host_context). Destroy a session before unloading the module
// it uses (its data model is released then). Failures throw platform::hresult_error (with the
// callee's error info).
//
// Every request to the module takes the same path: this session current on the calling thread,
// its calls counted, traced and subject to fault injection alike.
class session {
public:
    session();
    explicit session(data_set values);
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Makes this session the default of this thread for creations outside its requests.
    void make_current();
    const std::shared_ptr<host_context>& context() const noexcept { return context_; }

    // ---- the module
    void set_data_model(com_ptr<IDDDataModel> model);
    const com_ptr<IDDDataModel>& data_model() const noexcept { return context_->data_model; }
    // The eight Init* calls (host_context::initialise).
    void initialise() { context_->initialise(); }
    // The item's attributes through the compute operation of its kind (host_context::compute).
    void compute(item_object& item) { context_->compute(item); }
    // ComputeVarValidity or ComputeMethodValidity on the item: the module's answer.
    bool compute_validity(item_object& item) { return context_->compute_validity(item); }
    // ExecuteMethodBody on the method object, as one method run (method_services.h).
    void execute_method(item_object& method, bool in_abort = false) { context_->execute_method(method, in_abort); }
    // A variable's post-edit or post-read actions, each method through execute_method in the
    // order of the host's list.
    void run_actions(const DDItemRefList* actions) { context_->run_actions(actions); }
    // The device that SendCommand reaches from now on, until disconnect; the link must outlive
    // the connection. Without one every SendCommand is "no reply".
    void connect(hart::link& device) noexcept { context_->methods.device = &device; }
    void disconnect() noexcept { context_->methods.device = nullptr; }
    // The device link, the abort controls that method runs meet, and the exchanges so far.
    method_settings& methods() noexcept { return context_->methods; }

    // ---- the host objects handed to the module
    Kernel& kernel() const noexcept { return *context_->kernel.get(); }
    ComponentModel& component_model() const noexcept { return *context_->component_model.get(); }
    DDItemRegistry& registry() const noexcept { return *context_->registry.get(); }
    DDItemRefList& command_list() const noexcept { return *context_->command_list.get(); }
    DDItemRefList& relation_list() const noexcept { return *context_->relation_list.get(); }
    DDDiagnostics& diagnostics() const noexcept { return *context_->diagnostics.get(); }
    const std::vector<std::string>& messages() const noexcept { return context_->diagnostics->messages; }

    // ---- registry
    // Registered items of a kind, in registration order.
    std::vector<registered_item> items(host::item_kind kind) const { return registry().of_kind(kind); }
    // The latest registration of name and kind, or null.
    item_object* find(std::string_view name, host::item_kind kind) const { return registry().find(name, kind); }
    // A new item object of the kind, bound (SetRef) to a new reference of that name and kind,
    // not registered. Throws E_INVALIDARG for a code that names no item kind.
    com_ptr<IUnknown> create_item(std::string_view name, host::item_kind kind) const;

    // ---- data set (a change makes every computed item stale)
    const data_set& values() const noexcept { return context_->values(); }
    void set_values(data_set values) { context_->set_values(std::move(values)); }
    const platform::variant* value(std::string_view name) const noexcept { return context_->values().find(name); }
    std::uint64_t values_version() const noexcept { return context_->values_version(); }
    void set_value(std::string_view name, platform::variant value) { context_->set_value(name, std::move(value)); }
    // `value` set again, or the name removed when it had none (null).
    void put_back_value(std::string_view name, const platform::variant* value) { context_->put_back_value(name, value); }
    // Names of the data set that are no registered variable, in data-set order.
    std::vector<std::string> unregistered_value_names() const;

    // ---- trace and fault injection
    recorder& trace() const noexcept { return context_->trace; }

private:
    std::shared_ptr<host_context> context_;
};

}  // namespace refhost

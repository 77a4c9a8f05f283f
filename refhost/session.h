// A host session: the entry point for the tool and tests to the host objects handed to the module
// (Kernel, ComponentModel, registry, diagnostics, CommandList, RelationList), the data set of
// current values, the call recorder, every request to the module, and the commands and transfers
// the host sends to the device outside a method. The one face of a host context outside refhost.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hart/link.h"
#include "hart/request_plan.h"
#include "refhost/call_environment.h"
#include "refhost/command_exchange.h"
#include "refhost/data_set.h"
#include "refhost/kernel.h"
#include "refhost/method_run.h"
#include "refhost/objects.h"
#include "refhost/trace.h"

namespace refhost {

class host_context;

// Creating a session makes it the default of its thread for the class factories
// (register_host_classes); while one of its requests runs, objects the module creates join it
// whatever other sessions live. Destroy a session before unloading the module it uses (its data
// model is released then). Failures throw platform::hresult_error (with the callee's error info).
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
    // What the session's objects see of it: the environment to make objects of this session in.
    std::shared_ptr<call_environment> context() const noexcept;

    // ---- the module
    void set_data_model(com_ptr<IDDDataModel> model);
    const com_ptr<IDDDataModel>& data_model() const noexcept;
    // The eight Init* calls in this order: variables, commands, menus, edit displays, methods,
    // relations, arrays, collections.
    void initialise();
    // Computes the item's attributes now through the compute operation of its kind
    // (ComputeVarAttrs, ComputeCmdAttrs, ComputeMenuAttrs, ComputeMethodAttrs,
    // ComputeRefreshSpecifier, ComputeUnitSpecifier, ComputeArrayAttrs, ComputeCollectionAttrs)
    // and marks it computed for the current values. An item that an earlier computation filled
    // starts over from what a new object holds.
    void compute(item_object& item);
    // ComputeVarValidity or ComputeMethodValidity on the item: the module's answer. An answer
    // other than VARIANT_TRUE or VARIANT_FALSE fails with E_UNEXPECTED.
    bool compute_validity(item_object& item);
    // ExecuteMethodBody on the method object with InAbort as given, as one method run
    // (method_services.h): what the body put and did not save is dropped when it returns, also
    // when it fails.
    void execute_method(item_object& method, bool in_abort = false);
    // A variable's post-edit or post-read actions, each method through execute_method in the
    // order of the host's list. A name that is no registered method fails with E_INVALIDARG
    // before it runs.
    void run_actions(const DDItemRefList* actions);
    // The device that SendCommand reaches from now on, until disconnect; the link must outlive
    // the connection. Without one every SendCommand is "no reply".
    void connect(hart::link& device) noexcept;
    void disconnect() noexcept;
    // The device link, the abort controls that method runs meet, and the exchanges so far.
    method_settings& methods() noexcept;

    // ---- commands and transfers with the device outside a method (command_exchange.h)
    // The registered command of that number, computed now (command_numbered).
    DDHartCommand& command_numbered(SHORT number, const std::string& where);
    // Why the request of command `number`, computed now, cannot be laid out from `values`;
    // nothing when it can. Nothing is sent.
    std::optional<std::string> request_problem(SHORT number, const hart::command_data::value_lookup& values);
    // Sends command `number` to the connected device, logged under `sender`, and hands the values
    // of a usable reply to `store` (exchange_command); `resending` is told of each send again.
    command_outcome exchange_command(SHORT number, const std::string& sender, const value_store& store, const hart::resend_notice& resending = {});
    // The read and write requests of the registered commands, computed now (request_plan.h);
    // hart::plan_requests chooses among them.
    std::vector<hart::device_request> read_requests();
    std::vector<hart::device_request> write_requests();

    // ---- the host objects handed to the module
    Kernel& kernel() const noexcept;
    ComponentModel& component_model() const noexcept;
    DDItemRegistry& registry() const noexcept;
    DDItemRefList& command_list() const noexcept;
    DDItemRefList& relation_list() const noexcept;
    DDDiagnostics& diagnostics() const noexcept;
    const std::vector<std::string>& messages() const noexcept { return diagnostics().messages; }

    // ---- registry
    // Registered items of a kind, in registration order.
    std::vector<registered_item> items(host::item_kind kind) const { return registry().of_kind(kind); }
    // The latest registration of name and kind, or null.
    item_object* find(std::string_view name, host::item_kind kind) const { return registry().find(name, kind); }
    // A new item object of the kind, bound (SetRef) to a new reference of that name and kind,
    // not registered. Throws E_INVALIDARG for a code that names no item kind.
    com_ptr<IUnknown> create_item(std::string_view name, host::item_kind kind) const;

    // ---- data set (a change makes every computed item stale)
    const data_set& values() const noexcept;
    void set_values(data_set values);
    const platform::variant* value(std::string_view name) const noexcept { return values().find(name); }
    // Moves on with every change of the values in force or of a method run's working values.
    std::uint64_t values_version() const noexcept;
    void set_value(std::string_view name, platform::variant value);
    // `value` set again, or the name removed when it had none (null).
    void put_back_value(std::string_view name, const platform::variant* value);
    // Names of the data set that are no registered variable, in data-set order.
    std::vector<std::string> unregistered_value_names() const;

    // ---- trace and fault injection
    recorder& trace() const noexcept;

private:
    std::shared_ptr<host_context> context_;
};

}  // namespace refhost

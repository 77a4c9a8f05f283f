// The state that a session's objects share (recorder, data set, registry, Kernel, ComponentModel,
// the module's IDDDataModel, the method runs), the one path by which the host calls into the
// module, and the call environment that the session's objects see. Internal to refhost: callers
// outside it use the session (session.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_model.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "refhost/call_environment.h"
#include "refhost/data_set.h"
#include "refhost/method_run.h"

namespace refhost {

using platform::com_ptr;

class item_object;
class Kernel;
class ComponentModel;
class DDItemRefList;

// Every refhost object holds its context; the session owns it and, when it ends, releases
// everything the context holds (registry, lists, module), so that no reference cycle outlives it.
//
// Every call into the module (initialise, compute, compute_validity, execute_method) makes this
// context the current one on the calling thread for as long as the call runs, so that the objects
// the module creates meanwhile join the session whose call is running, whatever other sessions
// live. Failures of the module throw platform::hresult_error with the module's error info.
class host_context final : public call_environment {
public:
    // Makes the services a running method's body asks for (method_services.h): the session, which
    // knows both, hands the maker over.
    using method_services_maker = com_ptr<IDDMethodServices> (*)(std::shared_ptr<host_context> context, std::shared_ptr<method_run> run,
                                                                 std::string method);
    static std::shared_ptr<host_context> create(method_services_maker make_services);
    ~host_context() override;

    com_ptr<Kernel> kernel;
    com_ptr<ComponentModel> component_model;
    com_ptr<DDItemRefList> command_list;
    com_ptr<DDItemRefList> relation_list;
    com_ptr<IDDDataModel> data_model;

    // ---- the call environment
    const platform::variant* current_value(std::string_view name) const noexcept override;
    DDItemRegistry* registry() const noexcept override;
    DDDiagnostics* diagnostics() const noexcept override;
    void ensure_computed(item_object& item) override;
    com_ptr<IDDMethodServices> method_services(std::string method) override;
    bool closed() const noexcept override;

    // ---- the data set
    const data_set& values() const noexcept { return values_; }
    // Any change of the data set makes every computed item stale: the module keeps nothing, so
    // any attribute may follow any value, and the next resolve computes the item again.
    void set_values(data_set values);
    void set_value(std::string_view name, platform::variant value);
    // Puts a value back as it was: `value` set again, or the name removed when it had none (null).
    void put_back_value(std::string_view name, const platform::variant* value);
    // Goes up with every change of the data set, and of a running method's working values.
    std::uint64_t values_version() const noexcept { return values_version_; }

    // ---- method runs (see method_services.h)
    method_settings methods;
    // A run's working values changed: items computed before no longer fit them.
    void working_values_changed() noexcept { ++values_version_; }
    // SaveValues: the run's working values go into the data set.
    void commit(method_run& run);

    // ---- calls into the module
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
    // ExecuteMethodBody on the method object with InAbort as given, as one method run: what the
    // body put and did not save is dropped when it returns, also when it fails.
    void execute_method(item_object& method, bool in_abort);
    // The methods of an action list (post-edit or post-read), each through execute_method on its
    // registered method object, in the list's order. A name that is no registered method fails
    // with E_INVALIDARG before it runs.
    void run_actions(const DDItemRefList* actions);
    // Releases every object the context holds.
    void close() noexcept;

private:
    explicit host_context(method_services_maker make_services);
    method_services_maker make_services_;
    com_ptr<DDItemRegistry> registry_;
    com_ptr<DDDiagnostics> diagnostics_;
    data_set values_;
    std::uint64_t values_version_ = 0;
    std::vector<std::shared_ptr<method_run>> runs_;  // innermost last
};

}  // namespace refhost

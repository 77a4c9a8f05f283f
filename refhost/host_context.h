// The state that a session's objects share (recorder, data set, registry, Kernel, ComponentModel,
// the module's IDDDataModel), the one path by which the host calls into the module, and which
// session the objects made through the class factories join.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/host_model.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "refhost/data_set.h"
#include "refhost/method_services.h"
#include "refhost/trace.h"

namespace refhost {

using platform::com_ptr;

class item_object;
class DDItemRegistry;
class DDDiagnostics;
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
class host_context : public std::enable_shared_from_this<host_context> {
public:
    static std::shared_ptr<host_context> create();
    host_context(const host_context&) = delete;
    host_context& operator=(const host_context&) = delete;
    ~host_context();

    recorder trace;
    com_ptr<DDItemRegistry> registry;
    com_ptr<DDDiagnostics> diagnostics;
    com_ptr<Kernel> kernel;
    com_ptr<ComponentModel> component_model;
    com_ptr<DDItemRefList> command_list;
    com_ptr<DDItemRefList> relation_list;
    com_ptr<IDDDataModel> data_model;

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
    // The value that items computed now see: a running method's working value (innermost run
    // first), else the data set's; null when neither has one.
    const platform::variant* current_value(std::string_view name) const noexcept;

    // ---- method runs (see method_services.h)
    method_settings methods;
    // The innermost method run, or null outside ExecuteMethodBody.
    std::shared_ptr<method_run> running_method() const noexcept { return runs_.empty() ? nullptr : runs_.back(); }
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
    // For a resolve: computes the item first when it was never computed or a value changed since
    // (not while it is being computed, nor without a module). The computation's calls are nested
    // one level below the call that resolves (see recorder).
    void ensure_computed(item_object& item);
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
    bool closed() const noexcept { return !registry; }

    // ---- the session that class factories give new objects
    // The context whose call into the module runs innermost on this thread; outside any such
    // call, the newest open context made on this thread (or made default here); else null.
    static std::shared_ptr<host_context> current();
    // Makes this context the newest of this thread for creations outside calls into the module.
    void make_default_on_this_thread();
    // Forgets this context as a default of this thread.
    void drop_default_on_this_thread() noexcept;

private:
    host_context();
    data_set values_;
    std::uint64_t values_version_ = 0;
    std::vector<std::shared_ptr<method_run>> runs_;  // innermost last
};

}  // namespace refhost

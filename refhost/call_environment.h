// What a host object sees of its session while it serves a call: the recorder that every call
// passes through, the values that items computed now see, the registered items (computed afresh
// when stale), the diagnostics sink, the services of the running method, and which session the
// objects made through the class factories join. The host context implements it; the objects know
// nothing more of the session, its method runs or its device link.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/host_model.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "refhost/trace.h"

namespace refhost {

class item_object;
class DDItemRegistry;
class DDDiagnostics;

class call_environment : public std::enable_shared_from_this<call_environment> {
public:
    call_environment(const call_environment&) = delete;
    call_environment& operator=(const call_environment&) = delete;
    virtual ~call_environment();

    recorder trace;

    // The value that items computed now see: a running method's working value (innermost run
    // first), else the data set's; null when neither has one.
    virtual const platform::variant* current_value(std::string_view name) const noexcept = 0;
    // The session's item registry and diagnostics sink; null once the session has ended.
    virtual DDItemRegistry* registry() const noexcept = 0;
    virtual DDDiagnostics* diagnostics() const noexcept = 0;
    // For a resolve: computes the item first when it was never computed or a value changed since
    // (not while it is being computed, nor without a module), nested one level below the call
    // that resolves (see recorder).
    virtual void ensure_computed(item_object& item) = 0;
    // New services of the innermost method run, asked for by `method` (an abort method asks with
    // its own name and runs inside the run that took the abort path); null outside a method run.
    virtual platform::com_ptr<IDDMethodServices> method_services(std::string method) = 0;
    // Whether the session has ended and released what it held.
    virtual bool closed() const noexcept = 0;

    // ---- the session that class factories give new objects
    // The environment whose call into the module runs innermost on this thread; outside any such
    // call, the newest open one made default on this thread; else null.
    static std::shared_ptr<call_environment> current();
    // Makes this environment the newest of this thread for creations outside calls into the module.
    void make_default_on_this_thread();
    // Forgets this environment as a default of this thread.
    void drop_default_on_this_thread() noexcept;

    // This environment current on the calling thread for as long as one call into the module runs.
    class running_call {
    public:
        explicit running_call(call_environment& environment);
        ~running_call();
        running_call(const running_call&) = delete;
        running_call& operator=(const running_call&) = delete;
    };

protected:
    call_environment() = default;
};

}  // namespace refhost

// The session's shared state, the calls into the module, and the call environment of its objects.
#include "refhost/host_context.h"

#include <utility>
#include <vector>

#include "platform/bstr.h"
#include "platform/hresult_error.h"
#include "platform/utf.h"
#include "refhost/kernel.h"
#include "refhost/references.h"
#include "refhost/quoted.h"

namespace refhost {

namespace {

// Runs the kind's compute operation (Traits::compute) or, with Validity, its validity operation on
// the item's object.
template <host::item_kind Kind, bool Validity = false>
VARIANT_BOOL call_compute(host_context& context, item_object& item) {
    using traits = host::kind_traits<Kind>;
    using item_interface = typename traits::item;
    // A named local, because the operation takes the address of the string and not its value.
    platform::bstr name(platform::from_utf8(item.name()));
    // Obj travels by reference: the module hands it back (and could replace it), so it gets a
    // reference of its own.
    com_ptr<item_interface> object(dynamic_cast<item_interface*>(item.unknown()));
    // Only the validity operation writes this. After a compute operation it is still VARIANT_TRUE,
    // and compute() ignores it.
    VARIANT_BOOL answer = VARIANT_TRUE;
    HRESULT hr;
    const char* op;
    if constexpr (Validity) {
        op = traits::validity_name;
        hr = (context.data_model.get()->*traits::validity)(context.kernel.get(), context.component_model.get(), name.address(),
                                                          object.address(), &answer);
    } else {
        op = traits::compute_name;
        // The module's returned item is received only to be released at the end of this block; no
        // attribute is read from it here.
        com_ptr<item_interface> result;
        hr = (context.data_model.get()->*traits::compute)(context.kernel.get(), context.component_model.get(), name.address(),
                                                         object.address(), result.put());
    }
    if (FAILED(hr)) {
        // Appended, not added: GCC's optimiser warns falsely about the copies of a sum of texts.
        std::string call(op);
        call += '(';
        call += item.name();
        call += ')';
        platform::check(hr, call.c_str());
    }
    return answer;
}

// Declared to return VARIANT_BOOL although it never returns, so that it fits the return type of
// the lambdas in compute_validity.
[[noreturn]] VARIANT_BOOL no_validity(const item_object& item) {
    platform::fail(E_INVALIDARG, std::string("only variables and methods have a validity, not the ") + item.class_name() + " " +
                                     in_quotes(item.name()));
}

}  // namespace

host_context::host_context(method_services_maker make_services) : make_services_(make_services) {}

host_context::~host_context() = default;

std::shared_ptr<host_context> host_context::create(method_services_maker make_services) {
    std::shared_ptr<host_context> context(new host_context(make_services));
    context->registry_ = make_object<DDItemRegistry>(context);
    context->diagnostics_ = make_object<DDDiagnostics>(context);
    context->kernel = make_object<Kernel>(context);
    context->component_model = make_object<ComponentModel>(context);
    context->command_list = make_object<DDItemRefList>(context);
    context->relation_list = make_object<DDItemRefList>(context);
    return context;
}

void host_context::close() noexcept {
    if (registry_) registry_->clear();
    // Release in an order that lets nothing call into a released part.
    data_model = nullptr;
    command_list = nullptr;
    relation_list = nullptr;
    component_model = nullptr;
    kernel = nullptr;
    diagnostics_ = nullptr;
    registry_ = nullptr;
    values_ = data_set();
    ++values_version_;
}

// ---- data set

void host_context::set_values(data_set values) {
    values_ = std::move(values);
    ++values_version_;
}

void host_context::set_value(std::string_view name, platform::variant value) {
    values_.set(name, std::move(value));
    ++values_version_;
}

// Null and a pointer to an empty variant differ: null erases the name, so that a later lookup
// finds nothing, while an empty variant is stored as a value.
void host_context::put_back_value(std::string_view name, const platform::variant* value) {
    if (value)
        values_.set(name, *value);
    else
        values_.erase(name);
    ++values_version_;
}

// ---- the call environment

DDItemRegistry* host_context::registry() const noexcept { return registry_.get(); }

DDDiagnostics* host_context::diagnostics() const noexcept { return diagnostics_.get(); }

bool host_context::closed() const noexcept { return !registry_; }

com_ptr<IDDMethodServices> host_context::method_services(std::string method) {
    if (runs_.empty()) return nullptr;
    return make_services_(std::static_pointer_cast<host_context>(shared_from_this()), runs_.back(), std::move(method));
}

// ---- calls into the module

void host_context::initialise() {
    IDDDataModel* model = data_model.get();
    if (!model) platform::fail(E_UNEXPECTED, "initialise: no module data model is set");
    running_call current(*this);
    static constexpr std::pair<host::init_call, const char*> steps[] = {
#define REFHOST_INIT_STEP(init_operation, ...) {&IDDDataModel::init_operation, #init_operation},
        HOST_INIT_CALLS(REFHOST_INIT_STEP)
#undef REFHOST_INIT_STEP
    };
    for (const auto& [step, name] : steps)
        platform::check((model->*step)(component_model.get(), command_list.get(), relation_list.get()), name);
}

void host_context::ensure_computed(item_object& item) {
    // The computing test ends cycles: when A's computation resolves B and B's resolves A, the
    // inner resolve gets A as filled so far instead of recursing without end.
    if (item.computing || !data_model || item.computed_for(values_version_)) return;
    recorder::nested_scope nested(trace);
    compute(item);
}

void host_context::compute(item_object& item) {
    if (!data_model) platform::fail(E_UNEXPECTED, "no module data model is set to compute " + in_quotes(item.name()));
    running_call current(*this);
    struct computing_flag {
        item_object& item;
        bool previous;
        ~computing_flag() { item.computing = previous; }
    } flag{item, item.computing};
    item.computing = true;
    // Values that change while the module computes leave the result stale.
    const std::uint64_t version = values_version_;
    item.begin_compute();
    host::visit_kind(item.kind(), [&]<host::item_kind Kind>() { call_compute<Kind>(*this, item); }, [] {});
    item.end_compute(version);
}

bool host_context::compute_validity(item_object& item) {
    if (!data_model) platform::fail(E_UNEXPECTED, "no module data model is set to compute the validity of " + in_quotes(item.name()));
    running_call current(*this);
    const char* op = nullptr;
    VARIANT_BOOL answer = host::visit_kind(item.kind(), [&]<host::item_kind Kind>() -> VARIANT_BOOL {
        if constexpr (host::kind_traits<Kind>::has_validity) {
            op = host::kind_traits<Kind>::validity_name;
            return call_compute<Kind, true>(*this, item);
        } else {
            return no_validity(item);
        }
    }, [&] { return no_validity(item); });
    if (answer != VARIANT_TRUE && answer != VARIANT_FALSE)
        platform::fail(E_UNEXPECTED, std::string(op) + "(" + item.name() + ") answered " + std::to_string(answer) +
                                         ", which is no Boolean (VARIANT_TRUE -1 or VARIANT_FALSE 0)");
    return answer == VARIANT_TRUE;
}

const platform::variant* host_context::current_value(std::string_view name) const noexcept {
    // A value put by an outer method stays visible to a method run inside it, unless the inner one
    // has put its own under that name.
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run)
        if (const platform::variant* working = (*run)->working.find(name)) return working;
    return values_.find(name);
}

void host_context::commit(method_run& run) {
    // Names that the run did not put keep their value in the data set.
    for (const auto& [name, value] : run.working.entries()) values_.set(name, value);
    // Emptied so that the end of the run finds nothing to drop.
    run.working = data_set();
    ++values_version_;
}

void host_context::run_actions(const DDItemRefList* actions) {
    if (!actions) return;
    // A copy: running a method may replace the list it came from.
    const std::vector<com_ptr<DDItemRef>> entries = actions->entries;
    for (const com_ptr<DDItemRef>& ref : entries) {
        const std::string name = ref ? ref->name.get() : std::string();
        item_object* method = registry_ ? registry_->find(name, host::item_kind::method) : nullptr;
        if (!method) platform::fail(E_INVALIDARG, "the action " + in_quotes(name) + " is no registered method");
        execute_method(*method, false);
    }
}

void host_context::execute_method(item_object& method, bool in_abort) {
    if (!data_model) platform::fail(E_UNEXPECTED, "no module data model is set to run " + in_quotes(method.name()));
    if (method.kind() != host::item_kind::method)
        platform::fail(E_INVALIDARG, std::string("only a method has a body, not the ") + method.class_name() + " " + in_quotes(method.name()));
    running_call current(*this);
    // One run for the body; whatever it leaves unsaved goes with it.
    struct run_scope {
        host_context& context;
        ~run_scope() {
            const bool dropped = !context.runs_.back()->working.empty();
            context.runs_.pop_back();
            if (dropped) ++context.values_version_;
        }
    };
    auto run = std::make_shared<method_run>();
    run->method = method.name();
    runs_.push_back(run);
    run_scope scope{*this};
    platform::bstr name(platform::from_utf8(method.name()));
    com_ptr<IUnknown> object(method.unknown());
    VARIANT_BOOL abort_flag = in_abort ? VARIANT_TRUE : VARIANT_FALSE;
    HRESULT hr = data_model->ExecuteMethodBody(kernel.get(), component_model.get(), name.address(), object.address(), &abort_flag);
    if (FAILED(hr)) platform::check(hr, ("ExecuteMethodBody(" + method.name() + ")").c_str());
}

}  // namespace refhost

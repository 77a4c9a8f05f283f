// Loading the module, registering its items and computing them on fresh host objects.
#include "host_operations/device_host.h"

#include <array>
#include <set>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/class_factories.h"

namespace host_operations {
namespace {

// Loads a device module, registers its items in a session and computes them on request. Calls into
// the module pass through module_call or attempt, which turn a failed HRESULT into a host_failure
// that names the step. The compute methods work on newly created objects inside a compute_scope,
// which limits an injected fault to one computation, whereas recompute_registered works on the
// session's own object. The constructor's order matters: the module supplies the data model, and
// the session needs that model before it initialises.
refhost::loaded_module load_module(const std::string& file) {
    try {
        return refhost::loaded_module::load(file);
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "loading the module failed: " + error_text(failure));
    }
}

// Runs one call into the module; its failure becomes a host_failure saying what was asked.
template <class Body>
void module_call(const std::string& what, Body&& body) {
    // Only hresult_error is translated; another exception passes through unchanged.
    try {
        body();
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), what + " failed: " + error_text(failure));
    }
}

// module_call that, given `failure`, keeps the failure there instead of throwing it. Whether the
// call succeeded.
template <class Body>
bool attempt(const std::string& what, std::optional<host_failure>* failure, Body&& body) {
    try {
        module_call(what, body);
        return true;
    } catch (const host_failure& failed) {
        // Without a place to keep it, the same failure goes on to the caller. With one, the
        // failure replaces whatever the optional held, and the caller has to look at the returned
        // false.
        if (!failure) throw;
        failure->emplace(failed);
        return false;
    }
}

}  // namespace

std::string error_text(const platform::hresult_error& failure) {
    std::string text = platform::format_hresult(failure.code()) + " ";
    // The description attached to the error is preferred. If there is none, if reading it fails or
    // if it is empty, the exception's own text follows the formatted code instead.
    if (IErrorInfo* info = failure.error_info()) {
        platform::bstr description;
        if (SUCCEEDED(info->GetDescription(description.put())) && description.length() > 0)
            return text + platform::to_utf8(description.view());
    }
    return text + failure.what();
}

const char* kind_name(LONG kind) noexcept {
    // The host's name for an unknown kind is taken to be an empty string, not null, since its
    // first character is read here.
    const char* name = host::kind_name(host::item_kind{kind});
    return *name ? name : "item";
}

LONG kind_from_name(std::string_view name) noexcept {
    for (host::item_kind kind : host::item_kinds)
        if (name == host::kind_name(kind)) return host::code_of(kind);
    // No registered kind has this name; callers must check for -1 before using the result as a
    // kind.
    return -1;
}

const std::vector<LONG>& registration_kinds() {
    // Built once, on the first call, so the returned reference stays valid and later calls cost
    // nothing.
    static const std::vector<LONG> kinds = [] {
        std::vector<LONG> codes;
        for (host::item_kind kind : host::item_kinds) codes.push_back(host::code_of(kind));
        return codes;
    }();
    return kinds;
}

// The span of one item computation: the own calls it made, and an armed fault dropped at its end.
class device_host::compute_scope {
public:
    explicit compute_scope(device_host& host) : host_(host), calls_before_(host.session().trace().calls()) {}
    // Being a destructor, this also runs when the computation throws, so an armed fault cannot
    // leak into a later one.
    ~compute_scope() {
        refhost::recorder& calls = host_.session().trace();
        if (host_.fault_for_next_compute_) {
            // Only the computation the fault was armed for: what is computed after it for display
            // has counts of its own.
            host_.injected_compute_calls_ = calls.calls() - calls_before_;
            // The count is taken as a difference: 40 calls before and 52 now record 12 for this
            // computation. The fault is dropped only after that.
            calls.disarm();
            host_.fault_for_next_compute_ = false;
        }
    }
    compute_scope(const compute_scope&) = delete;
    compute_scope& operator=(const compute_scope&) = delete;

private:
    device_host& host_;
    std::uint64_t calls_before_;
};

// The module is loaded in the initialiser list, so a failed load throws before a session exists.
device_host::device_host(const std::string& module_file, refhost::data_set values) : module_(load_module(module_file)) {
    refhost::register_host_classes();
    session_ = std::make_unique<refhost::session>(std::move(values));
    module_call("creating the module's DDDataModel", [&] { session_->set_data_model(module_.create_data_model()); });
    module_call("registering the items", [&] { session_->initialise(); });
}

// The session holds the data model that the module created, so it is released explicitly while
// module_ is still alive, whatever order the members are declared in.
device_host::~device_host() { session_.reset(); }

std::vector<std::string> device_host::names(LONG kind) const {
    std::vector<std::string> result;
    std::set<std::string> seen;
    // The set only detects repeats; the vector keeps registration order, so B, A, B gives B, A.
    for (const refhost::registered_item& item : session_->items(host::item_kind{kind}))
        if (seen.insert(item.name).second) result.push_back(item.name);
    return result;
}

bool device_host::is_registered(std::string_view name, LONG kind) const noexcept {
    return session_->find(name, host::item_kind{kind}) != nullptr;
}

// The flag tells the next compute_scope to record its call count and disarm the fault when it
// ends, whether or not the fault was reached.
void device_host::fail_call_of_next_compute(std::uint64_t n, HRESULT hr) {
    session_->trace().fail_call(n, hr);
    fault_for_next_compute_ = true;
}

template <host::item_kind Kind>
com_ptr<refhost::item_class_t<Kind>> device_host::fresh(std::string_view name) {
    using item_class = refhost::item_class_t<Kind>;
    const char* kind = host::kind_name(Kind);
    com_ptr<IUnknown> object;
    module_call(std::string("creating a ") + kind + " object for " + std::string(name),
                [&] { object = session_->create_item(name, Kind); });
    // Gives null when the created object is not of the class that belongs to Kind, which is
    // reported as E_UNEXPECTED.
    item_class* item = refhost::object_of<item_class>(object.get());
    if (!item) throw host_failure(E_UNEXPECTED, "the host made no " + std::string(kind) + " object");
    return com_ptr<item_class>(item);
}

template <host::item_kind Kind>
com_ptr<refhost::item_class_t<Kind>> device_host::compute(std::string_view name, std::optional<host_failure>* failure) {
    // The scope opens before the object is created, so calls made during creation count too.
    // Creation lies outside `attempt` and throws even when `failure` is given; a failed
    // computation with `failure` set still returns the item, with whatever was filled in by then.
    compute_scope scope(*this);
    com_ptr<refhost::item_class_t<Kind>> item = fresh<Kind>(name);
    attempt(std::string("computing ") + host::kind_name(Kind) + " " + std::string(name), failure,
            [&] { session_->compute(*item.get()); });
    return item;
}
// The template's body is visible in this source file only, so each host kind is instantiated
// explicitly for callers elsewhere. The trailing `...` absorbs further arguments that the list
// macro may pass.
#define QRV410_INSTANTIATE_COMPUTE(kind_name, ...)                                                                  \
    template com_ptr<refhost::item_class_t<host::item_kind::kind_name>> device_host::compute<host::item_kind::kind_name>( \
        std::string_view, std::optional<host_failure>*);
HOST_ITEM_KINDS(QRV410_INSTANTIATE_COMPUTE)
#undef QRV410_INSTANTIATE_COMPUTE

computed_variable device_host::compute_variable(std::string_view name, std::optional<host_failure>* failure) {
    // One scope covers both module calls below, so an armed fault can strike either and the
    // recorded count includes both.
    compute_scope scope(*this);
    computed_variable result{fresh<host::item_kind::variable>(name), true};
    if (!attempt("computing variable " + std::string(name), failure, [&] { session_->compute(*result.attrs.get()); })) return result;
    // Validity is asked for on a second new object, which keeps that call from altering the
    // attributes already computed. If the call fails and the failure is kept, the validity
    // standing in that object is reported.
    com_ptr<refhost::DDVariable> slot = fresh<host::item_kind::variable>(name);
    if (!attempt("ComputeVarValidity for " + std::string(name), failure,
                 [&] { result.validity_request = session_->compute_validity(*slot.get()); }))
        result.validity_request = slot->validity.get();
    return result;
}

// Follows the two steps of compute_variable: a failed first step returns early without asking for
// validity, and a failed second one falls back on the slot's value.
computed_method device_host::compute_method(std::string_view name, std::optional<host_failure>* failure) {
    compute_scope scope(*this);
    computed_method result{fresh<host::item_kind::method>(name), true};
    if (!attempt("computing method " + std::string(name), failure, [&] { session_->compute(*result.attrs.get()); })) return result;
    com_ptr<refhost::DDMethod> slot = fresh<host::item_kind::method>(name);
    if (!attempt("ComputeMethodValidity for " + std::string(name), failure,
                 [&] { result.validity_request = session_->compute_validity(*slot.get()); }))
        result.validity_request = slot->validity.get();
    return result;
}

void device_host::execute_method(std::string_view name) {
    com_ptr<refhost::DDMethod> method = fresh<host::item_kind::method>(name);
    // There is no place to keep a failure here, so a failed run throws host_failure. The method
    // object is new and has not been computed beforehand.
    module_call("running method " + std::string(name), [&] { session_->execute_method(*method.get()); });
}

// `variable` only names the owner in the failure text; it does not select which actions run.
void device_host::run_actions(const refhost::DDItemRefList* actions, std::string_view variable) {
    module_call("running the actions of " + std::string(variable), [&] { session_->run_actions(actions); });
}

void device_host::recompute_registered(std::string_view name, LONG kind) {
    refhost::item_object* item = session_->find(name, host::item_kind{kind});
    // An unregistered name is ignored without an error. For a registered one the session's own
    // object is changed, and no compute_scope is opened, so a pending fault is not disarmed here.
    if (!item) return;
    module_call(std::string("computing ") + kind_name(kind) + " " + std::string(name), [&] { session_->compute(*item); });
}

}  // namespace host_operations

// Loading the module, registering its items and computing them on fresh host objects.
#include "tools/qrv410/device_host.h"

#include <array>
#include <set>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/class_factories.h"

namespace qrv410 {
namespace {

// Loads a device module, lets a session register its items, and computes single items on newly
// created objects so that the registered ones stay as they are; recompute_registered is the
// exception. Calls into the module pass through module_call or attempt, which turn an
// hresult_error into a host_failure that says what was being done. Each compute method opens a
// compute_scope, which counts the host calls made and drops an armed fault at the end. A fault
// therefore has to be armed before the computation it is meant for, and it lasts for that one
// alone.
struct kind_entry {
    host::item_kind kind;
    const char* name;
};
// In the order the host registers the kinds.
constexpr std::array<kind_entry, 8> kind_names{{
    {host::item_kind::variable, "variable"},
    {host::item_kind::command, "command"},
    {host::item_kind::menu, "menu"},
    {host::item_kind::method, "method"},
    {host::item_kind::unit_relation, "unit_relation"},
    {host::item_kind::refresh_relation, "refresh_relation"},
    {host::item_kind::array, "array"},
    {host::item_kind::collection, "collection"},
}};

// Called from the constructor's initialiser list, so a module that cannot be loaded already
// surfaces as a host_failure with the original code.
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
    // Just hresult_error is translated; other exceptions pass through unchanged.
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
        // The bare throw passes on the host_failure already in flight, so callers without a place
        // for the failure see the same exception module_call raised.
        if (!failure) throw;
        failure->emplace(failed);
        return false;
    }
}

}  // namespace

// Puts the formatted code first, then the description from the error object if there is a
// non-empty one, otherwise the exception's own text.
std::string error_text(const platform::hresult_error& failure) {
    std::string text = platform::format_hresult(failure.code()) + " ";
    if (IErrorInfo* info = failure.error_info()) {
        platform::bstr description;
        if (SUCCEEDED(info->GetDescription(description.put())) && description.length() > 0)
            return text + platform::to_utf8(description.view());
    }
    return text + failure.what();
}

// An unknown code gives "item", so messages can be built from it without checking for null.
const char* kind_name(LONG kind) noexcept {
    for (const kind_entry& entry : kind_names)
        if (host::code_of(entry.kind) == kind) return entry.name;
    return "item";
}

// The comparison is exact: "menu" is found, "Menu" gives -1. Callers test for a negative result.
LONG kind_from_name(std::string_view name) noexcept {
    for (const kind_entry& entry : kind_names)
        if (name == entry.name) return host::code_of(entry.kind);
    return -1;
}

// Built once from kind_names and in its order, so adding a kind there extends this list as well.
const std::vector<LONG>& registration_kinds() {
    static const std::vector<LONG> kinds = [] {
        std::vector<LONG> codes;
        for (const kind_entry& entry : kind_names) codes.push_back(host::code_of(entry.kind));
        return codes;
    }();
    return kinds;
}

// The span of one item computation: the own calls it made, and an armed fault dropped at its end.
class device_host::compute_scope {
public:
    // Remembers the running call count, so that the destructor can work out this computation's
    // share: 120 before and 137 after make 17 calls.
    explicit compute_scope(device_host& host) : host_(host), calls_before_(host.session().trace().calls()) {}
    // Runs on exceptions too, so a computation that throws still records its calls and cannot
    // leave its fault armed for the next one.
    ~compute_scope() {
        refhost::recorder& calls = host_.session().trace();
        host_.last_compute_calls_ = calls.calls() - calls_before_;
        if (host_.fault_for_next_compute_) {
            calls.disarm();
            host_.fault_for_next_compute_ = false;
        }
    }
    // A copy would end the same span twice and overwrite the call count.
    compute_scope(const compute_scope&) = delete;
    compute_scope& operator=(const compute_scope&) = delete;

private:
    device_host& host_;
    std::uint64_t calls_before_;
};

// The steps build on each other: the module is loaded in the initialiser list, the host classes
// are registered before the session exists, and the session has its data model before initialise
// registers the items.
device_host::device_host(const std::string& module_file, refhost::data_set values) : module_(load_module(module_file)) {
    refhost::register_host_classes();
    session_ = std::make_unique<refhost::session>(std::move(values));
    module_call("creating the module's DDDataModel", [&] { session_->set_data_model(module_.create_data_model()); });
    module_call("registering the items", [&] { session_->initialise(); });
}

// The session holds the data model created from the module, so it is released here, before the
// destruction of the members can reach module_, whatever order they are declared in.
device_host::~device_host() { session_.reset(); }

// Keeps the order of registration and drops repeated names: a, b, a gives a, b. The set is there
// just to detect the repeats.
std::vector<std::string> device_host::names(LONG kind) const {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const refhost::registered_item& item : session_->items(host::item_kind{kind}))
        if (seen.insert(item.name).second) result.push_back(item.name);
    return result;
}

bool device_host::is_registered(std::string_view name, LONG kind) const noexcept {
    return session_->find(name, host::item_kind{kind}) != nullptr;
}

// The flag tells the end of the next compute_scope to disarm the recorder.
void device_host::fail_call_of_next_compute(std::uint64_t n, HRESULT hr) {
    session_->trace().fail_call(n, hr);
    fault_for_next_compute_ = true;
}

// Creates an object through the session and checks that it really is an Item; another class ends
// in E_UNEXPECTED rather than a null pointer for the caller.
template <class Item>
com_ptr<Item> device_host::fresh(std::string_view name, host::item_kind kind) {
    const LONG code = host::code_of(kind);
    com_ptr<IUnknown> object;
    module_call(std::string("creating a ") + kind_name(code) + " object for " + std::string(name),
                [&] { object = session_->create_item(name, kind); });
    Item* item = refhost::object_of<Item>(object.get());
    if (!item) throw host_failure(E_UNEXPECTED, "the host made no " + std::string(kind_name(code)) + " object");
    return com_ptr<Item>(item);
}

// With a place for the failure, the item comes back as far as it was computed. Failing to create
// the object throws even then, because fresh does not go through attempt.
template <class Item>
com_ptr<Item> device_host::compute_fresh(std::string_view name, host::item_kind kind, std::optional<host_failure>* failure) {
    compute_scope scope(*this);
    com_ptr<Item> item = fresh<Item>(name, kind);
    attempt(std::string("computing ") + kind_name(host::code_of(kind)) + " " + std::string(name), failure,
            [&] { session_->compute(*item.get()); });
    return item;
}

// Attributes and validity are computed on two separate objects, so the validity call cannot alter
// the attributes that are returned. One scope spans both, so the call count covers both and an
// armed fault can strike in either.
computed_variable device_host::compute_variable(std::string_view name, std::optional<host_failure>* failure) {
    compute_scope scope(*this);
    computed_variable result{fresh<refhost::DDVariable>(name, host::item_kind::variable), true};
    // When the attributes fail, the validity is not asked for and validity_request keeps its
    // initial true.
    if (!attempt("computing variable " + std::string(name), failure, [&] { session_->compute(*result.attrs.get()); })) return result;
    com_ptr<refhost::DDVariable> slot = fresh<refhost::DDVariable>(name, host::item_kind::variable);
    // If the validity call fails and the failure is kept, the answer is whatever validity the
    // second object holds at that point.
    if (!attempt("ComputeVarValidity for " + std::string(name), failure,
                 [&] { result.validity_request = session_->compute_validity(*slot.get()); }))
        result.validity_request = slot->validity.get();
    return result;
}

// Follows the same two steps as compute_variable, with a second method object for the validity.
computed_method device_host::compute_method(std::string_view name, std::optional<host_failure>* failure) {
    compute_scope scope(*this);
    computed_method result{fresh<refhost::DDMethod>(name, host::item_kind::method), true};
    if (!attempt("computing method " + std::string(name), failure, [&] { session_->compute(*result.attrs.get()); })) return result;
    com_ptr<refhost::DDMethod> slot = fresh<refhost::DDMethod>(name, host::item_kind::method);
    if (!attempt("ComputeMethodValidity for " + std::string(name), failure,
                 [&] { result.validity_request = session_->compute_validity(*slot.get()); }))
        result.validity_request = slot->validity.get();
    return result;
}

// This and the five methods below differ just in class and kind; compute_fresh does the work and
// handles the failure.
com_ptr<refhost::DDHartCommand> device_host::compute_command(std::string_view name, std::optional<host_failure>* failure) {
    return compute_fresh<refhost::DDHartCommand>(name, host::item_kind::command, failure);
}
com_ptr<refhost::DDMenu> device_host::compute_menu(std::string_view name, std::optional<host_failure>* failure) {
    return compute_fresh<refhost::DDMenu>(name, host::item_kind::menu, failure);
}
com_ptr<refhost::DDUnitRelation> device_host::compute_unit_relation(std::string_view name, std::optional<host_failure>* failure) {
    return compute_fresh<refhost::DDUnitRelation>(name, host::item_kind::unit_relation, failure);
}
com_ptr<refhost::DDRefreshRelation> device_host::compute_refresh_relation(std::string_view name, std::optional<host_failure>* failure) {
    return compute_fresh<refhost::DDRefreshRelation>(name, host::item_kind::refresh_relation, failure);
}
com_ptr<refhost::DDArray> device_host::compute_array(std::string_view name, std::optional<host_failure>* failure) {
    return compute_fresh<refhost::DDArray>(name, host::item_kind::array, failure);
}
com_ptr<refhost::DDItemCollection> device_host::compute_collection(std::string_view name, std::optional<host_failure>* failure) {
    return compute_fresh<refhost::DDItemCollection>(name, host::item_kind::collection, failure);
}

// Opens no compute_scope, so running a method leaves the call count of the last computation as it
// was.
void device_host::execute_method(std::string_view name) {
    com_ptr<refhost::DDMethod> method = fresh<refhost::DDMethod>(name, host::item_kind::method);
    module_call("running method " + std::string(name), [&] { session_->execute_method(*method.get()); });
}

// Works on the object the session itself holds, so the new attributes stay visible there. A name
// that is not registered is passed over silently.
void device_host::recompute_registered(std::string_view name, LONG kind) {
    refhost::item_object* item = session_->find(name, host::item_kind{kind});
    if (!item) return;
    module_call(std::string("computing ") + kind_name(kind) + " " + std::string(name), [&] { session_->compute(*item); });
}

}  // namespace qrv410

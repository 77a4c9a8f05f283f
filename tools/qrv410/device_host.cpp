// Loading the module, registering its items and computing them on fresh host objects.
#include "tools/qrv410/device_host.h"

#include <array>
#include <set>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/class_factories.h"
#include "tools/qrv410/errors.h"

namespace qrv410 {
namespace {

struct kind_entry {
    LONG code;
    const char* name;
};
constexpr std::array<kind_entry, 8> kind_names{{
    {refhost::kind_variable, "variable"},
    {refhost::kind_command, "command"},
    {refhost::kind_menu, "menu"},
    {refhost::kind_method, "method"},
    {refhost::kind_unit_relation, "unit_relation"},
    {refhost::kind_refresh_relation, "refresh_relation"},
    {refhost::kind_array, "array"},
    {refhost::kind_collection, "collection"},
}};

refhost::loaded_module load_module(const std::string& file) {
    try {
        return refhost::loaded_module::load(file);
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), "loading the module failed: " + error_text(failure));
    }
}

platform::bstr ole_name(std::string_view name) { return platform::bstr(platform::from_utf8(name)); }

// Runs one call into the module; its failure becomes a host_failure saying what was asked.
template <class Body>
void module_call(const std::string& what, Body&& body) {
    try {
        body();
    } catch (const platform::hresult_error& failure) {
        throw host_failure(failure.code(), what + " failed: " + error_text(failure));
    }
}

}  // namespace

std::string error_text(const platform::hresult_error& failure) {
    if (IErrorInfo* info = failure.error_info()) {
        platform::bstr description;
        if (SUCCEEDED(info->GetDescription(description.put())) && description.length() > 0)
            return platform::format_hresult(failure.code()) + " " + platform::to_utf8(description.view());
    }
    return failure.what();
}

const char* kind_name(LONG kind) noexcept {
    for (const kind_entry& entry : kind_names)
        if (entry.code == kind) return entry.name;
    return "item";
}

LONG kind_from_name(std::string_view name) noexcept {
    for (const kind_entry& entry : kind_names)
        if (name == entry.name) return entry.code;
    return -1;
}

const std::vector<LONG>& registration_kinds() {
    static const std::vector<LONG> kinds{refhost::kind_variable,      refhost::kind_command,          refhost::kind_menu,
                                         refhost::kind_method,        refhost::kind_unit_relation,    refhost::kind_refresh_relation,
                                         refhost::kind_array,         refhost::kind_collection};
    return kinds;
}

device_host::device_host(const std::string& module_file, refhost::data_set values) : module_(load_module(module_file)) {
    refhost::register_host_classes();
    session_ = std::make_unique<refhost::session>(std::move(values));
    module_call("creating the module's DDDataModel", [&] { session_->set_data_model(module_.create_data_model()); });
    module_call("registering the items", [&] { session_->initialise(); });
}

device_host::~device_host() { session_.reset(); }

std::vector<std::string> device_host::names(LONG kind) const {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const refhost::registered_item& item : session_->items(kind))
        if (seen.insert(item.name).second) result.push_back(item.name);
    return result;
}

bool device_host::is_registered(std::string_view name, LONG kind) const noexcept { return session_->find(name, kind) != nullptr; }

template <class Item>
com_ptr<Item> device_host::fresh(std::string_view name, LONG kind) {
    com_ptr<IUnknown> object;
    module_call(std::string("creating a ") + kind_name(kind) + " object for " + std::string(name),
                [&] { object = session_->create_item(name, kind); });
    Item* item = refhost::object_of<Item>(object.get());
    if (!item) throw host_failure(E_UNEXPECTED, "the host made no " + std::string(kind_name(kind)) + " object");
    return com_ptr<Item>(item);
}

template <class Item>
com_ptr<Item> device_host::compute_fresh(std::string_view name, LONG kind) {
    com_ptr<Item> item = fresh<Item>(name, kind);
    module_call(std::string("computing ") + kind_name(kind) + " " + std::string(name), [&] { session_->compute(*item.get()); });
    return item;
}

computed_variable device_host::compute_variable(std::string_view name) {
    computed_variable result{compute_fresh<refhost::DDVariable>(name, refhost::kind_variable), true};
    com_ptr<IDDVariable> slot(fresh<refhost::DDVariable>(name, refhost::kind_variable).get());
    platform::bstr text = ole_name(name);
    VARIANT_BOOL valid = VARIANT_TRUE;
    module_call("ComputeVarValidity for " + std::string(name), [&] {
        platform::throw_if_failed(session_->data_model()->ComputeVarValidity(&session_->kernel(), &session_->component_model(),
                                                                              text.address(), slot.address(), &valid),
                                  "ComputeVarValidity");
    });
    result.validity_request = valid != VARIANT_FALSE;
    return result;
}

computed_method device_host::compute_method(std::string_view name) {
    computed_method result{compute_fresh<refhost::DDMethod>(name, refhost::kind_method), true};
    com_ptr<IDDMethod> slot(fresh<refhost::DDMethod>(name, refhost::kind_method).get());
    platform::bstr text = ole_name(name);
    VARIANT_BOOL valid = VARIANT_TRUE;
    module_call("ComputeMethodValidity for " + std::string(name), [&] {
        platform::throw_if_failed(session_->data_model()->ComputeMethodValidity(&session_->kernel(), &session_->component_model(),
                                                                                text.address(), slot.address(), &valid),
                                  "ComputeMethodValidity");
    });
    result.validity_request = valid != VARIANT_FALSE;
    return result;
}

com_ptr<refhost::DDHartCommand> device_host::compute_command(std::string_view name) {
    return compute_fresh<refhost::DDHartCommand>(name, refhost::kind_command);
}
com_ptr<refhost::DDMenu> device_host::compute_menu(std::string_view name) {
    return compute_fresh<refhost::DDMenu>(name, refhost::kind_menu);
}
com_ptr<refhost::DDUnitRelation> device_host::compute_unit_relation(std::string_view name) {
    return compute_fresh<refhost::DDUnitRelation>(name, refhost::kind_unit_relation);
}
com_ptr<refhost::DDRefreshRelation> device_host::compute_refresh_relation(std::string_view name) {
    return compute_fresh<refhost::DDRefreshRelation>(name, refhost::kind_refresh_relation);
}
com_ptr<refhost::DDArray> device_host::compute_array(std::string_view name) {
    return compute_fresh<refhost::DDArray>(name, refhost::kind_array);
}
com_ptr<refhost::DDItemCollection> device_host::compute_collection(std::string_view name) {
    return compute_fresh<refhost::DDItemCollection>(name, refhost::kind_collection);
}

void device_host::execute_method(std::string_view name) {
    com_ptr<refhost::DDMethod> method = fresh<refhost::DDMethod>(name, refhost::kind_method);
    com_ptr<IUnknown> slot(method->unknown());
    platform::bstr text = ole_name(name);
    VARIANT_BOOL in_abort = VARIANT_FALSE;
    module_call("running method " + std::string(name), [&] {
        platform::throw_if_failed(session_->data_model()->ExecuteMethodBody(&session_->kernel(), &session_->component_model(),
                                                                            text.address(), slot.address(), &in_abort),
                                  "ExecuteMethodBody");
    });
}

void device_host::recompute_registered(std::string_view name, LONG kind) {
    refhost::item_object* item = session_->find(name, kind);
    if (!item) return;
    module_call(std::string("computing ") + kind_name(kind) + " " + std::string(name), [&] { session_->compute(*item); });
}

}  // namespace qrv410

// The host the tool plays: the module loaded by its file, a reference-host session on a data set,
// every item registered, and items computed on demand on fresh host objects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/hresult_error.h"
#include "refhost/data_set.h"
#include "refhost/loaded_module.h"
#include "refhost/objects.h"
#include "refhost/session.h"
#include "host_operations/errors.h"

namespace host_operations {

using platform::com_ptr;

// A variable as a host sees it after asking the module: the object filled by ComputeVarAttrs and
// the answer of ComputeVarValidity on a second fresh object (whose validity starts true).
struct computed_variable {
    com_ptr<refhost::DDVariable> attrs;
    bool validity_request = true;
};

// A method likewise: ComputeMethodAttrs, and ComputeMethodValidity on a second fresh object.
struct computed_method {
    com_ptr<refhost::DDMethod> attrs;
    bool validity_request = true;
};

// The text of a failure for people: its HRESULT, then the callee's error description when it gave
// one, else the failure's own message.
std::string error_text(const platform::hresult_error& failure);

// A host is used from one thread at a time; hosts on several threads, each with its own session,
// are independent.
class device_host {
public:
    // Loads the module (host_failure when it cannot), registers the host classes and starts a
    // session on `values`, then registers every item (the eight Init calls).
    device_host(const std::string& module_file, refhost::data_set values);
    ~device_host();
    device_host(const device_host&) = delete;
    device_host& operator=(const device_host&) = delete;

    refhost::session& session() noexcept { return *session_; }
    const refhost::session& session() const noexcept { return *session_; }
    const refhost::loaded_module& module() const noexcept { return module_; }

    // Registered names of a kind code, in registration order (each name once).
    std::vector<std::string> names(LONG kind) const;
    bool is_registered(std::string_view name, LONG kind) const noexcept;

    // Item computations on fresh objects bound to the item's name, through the session's requests
    // to the module. A failure of the module becomes a host_failure naming the item; when
    // `failure` is given it is stored there instead, and the objects come back as they stood when
    // the failure ended the computation (a variable's or method's validity request is not made
    // after its attributes failed).
    computed_variable compute_variable(std::string_view name, std::optional<host_failure>* failure = nullptr);
    computed_method compute_method(std::string_view name, std::optional<host_failure>* failure = nullptr);
    // Any other kind: compute<host::item_kind::menu>(name) is the DDMenu that ComputeMenuAttrs filled.
    template <host::item_kind Kind>
    com_ptr<refhost::item_class_t<Kind>> compute(std::string_view name, std::optional<host_failure>* failure = nullptr);

    // Makes the n-th host call of the next item computation above fail with `hr`, counted as
    // that computation's trace counts them (its own calls: attributes and, for variables and
    // methods, the validity request). The fault is dropped when that computation ends, whether
    // it fired or not.
    void fail_call_of_next_compute(std::uint64_t n, HRESULT hr);
    // Own host calls of the last computation that a fault was armed for.
    std::uint64_t calls_of_injected_compute() const noexcept { return injected_compute_calls_; }

    // Runs a method body through ExecuteMethodBody (InAbort false) on a fresh method object.
    void execute_method(std::string_view name);
    // Runs the methods of a post-edit or post-read action list through the session, in order.
    void run_actions(const refhost::DDItemRefList* actions, std::string_view variable);
    // Asks the module again for the attributes of a registered item (as after a refresh).
    void recompute_registered(std::string_view name, LONG kind);

private:
    class compute_scope;
    template <host::item_kind Kind>
    com_ptr<refhost::item_class_t<Kind>> fresh(std::string_view name);

    refhost::loaded_module module_;
    std::unique_ptr<refhost::session> session_;  // ends before the module unloads
    bool fault_for_next_compute_ = false;
    std::uint64_t injected_compute_calls_ = 0;
};

// Readable name of an item kind code ("variable", "unit_relation"), as --kind and --trace take it.
const char* kind_name(LONG kind) noexcept;
// The kind code of such a name, or -1.
LONG kind_from_name(std::string_view name) noexcept;
// The eight item kinds in the order the host registers them.
const std::vector<LONG>& registration_kinds();

}  // namespace host_operations

// The module as a host meets it: its library loaded from the build's file, reached only through
// its exports, with a reference-host session whose objects it fills.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "refhost/class_factories.h"
#include "refhost/loaded_module.h"
#include "refhost/session.h"

#ifndef QRV_MODULE_FILE
#error "the build names the module library file (QRV_MODULE_FILE)"
#endif

namespace module_test {

using platform::com_ptr;

// Kind codes as the host objects store them (LONG), for comparisons with their attributes.
inline constexpr LONG kind_variable = host::code_of(host::item_kind::variable);
inline constexpr LONG kind_command = host::code_of(host::item_kind::command);
inline constexpr LONG kind_menu = host::code_of(host::item_kind::menu);
inline constexpr LONG kind_method = host::code_of(host::item_kind::method);
inline constexpr LONG kind_refresh_relation = host::code_of(host::item_kind::refresh_relation);
inline constexpr LONG kind_unit_relation = host::code_of(host::item_kind::unit_relation);
inline constexpr LONG kind_array = host::code_of(host::item_kind::array);
inline constexpr LONG kind_collection = host::code_of(host::item_kind::collection);

inline platform::bstr text(const char* utf8) { return platform::bstr(platform::from_utf8(utf8)); }
inline std::string utf8(const platform::bstr& text) { return platform::to_utf8(text.view()); }

// Source and description of the thread's error info, taken (the slot is empty afterwards).
struct error_text {
    bool present = false;
    std::string source;
    std::string description;
};
inline error_text take_error_info() {
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK || !raw) return {};
    auto info = com_ptr<IErrorInfo>::attach(raw);
    platform::bstr source, description;
    info->GetSource(source.put());
    info->GetDescription(description.put());
    return {true, utf8(source), utf8(description)};
}

// "Class.Operation" of each traced host call, in order.
inline std::vector<std::string> calls_of(const std::vector<refhost::trace_entry>& entries) {
    std::vector<std::string> calls;
    for (const auto& entry : entries) calls.push_back(entry.class_name + "." + entry.op);
    return calls;
}

// A test of the module: a reference-host session and the module's DDDataModel, made by `Module`
// (module_file below: the library loaded from the build's file; linked_module_fixture.h: the
// module's objects linked into the program).
template <class Module>
class module_test_on : public ::testing::Test {
protected:
    static void SetUpTestSuite() { refhost::register_host_classes(); }

    // Runs `body` with the session's trace on and hands back the host calls it made.
    template <class Body>
    std::vector<refhost::trace_entry> traced(Body&& body) {
        host.trace().clear();
        host.trace().set_tracing(true);
        body();
        host.trace().set_tracing(false);
        return host.trace().take_entries();
    }

    // Declared in this order so that the module's objects go before the library is unloaded.
    Module module;
    refhost::session host;
    com_ptr<IDDDataModel> model = module.create_data_model();
};

// The library file as a host loads it, reached only through its exports.
struct module_file : refhost::loaded_module {
    module_file() : refhost::loaded_module(refhost::loaded_module::load(QRV_MODULE_FILE)) {}
};
using loaded_module_test = module_test_on<module_file>;

}  // namespace module_test

// Every host call of every item procedure and method body made to fail, one at a time: the
// operation returns exactly the injected failure with its error info, stops at that call (the
// calls made are the clean run's first k), leaves what the first k - 1 calls set (the object's
// attributes, a method's committed values) and releases every host object and string it took.
//
// The module is loaded from its file and reached through its exports; a clean run of each
// computation records the host objects (or the committed values) after each of its own calls, so
// that the run failing at call k can be compared with the clean run as call k - 1 left it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hart/link.h"
#include "platform/bstr.h"
#include "platform/hresult_error.h"
#include "platform/utf.h"
#include "refhost/class_factories.h"
#include "refhost/data_set.h"
#include "refhost/loaded_module.h"
#include "refhost/object_base.h"
#include "refhost/session.h"
#include "simulator/device.h"
#include "host_operations/json_model.h"

namespace {

using platform::com_ptr;
using host_operations::json;

constexpr HRESULT injected = static_cast<HRESULT>(0x8004D00Du);

std::string module_path() { return (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string(); }

// A host state that changes what the procedures call; `name` names its test case.
struct host_state {
    const char* name;
    const char* title;
    std::vector<std::pair<const char*, platform::variant>> values;
};

std::vector<host_state> host_states() {
    using platform::variant;
    return {
        {"offline", "offline, factory values", {}},
        {"online", "online", {{"__XDL__OnlineMode", variant::from_i2(1)}}},
        {"online_synchronous", "online synchronous, polynomial sensor",
         {{"__XDL__OnlineMode", variant::from_i2(2)}, {"sensor_type", variant::from_i2(10)}}},
        {"locked", "index without array element, locked device and data set",
         {{"variable_array_index", variant::from_i2(999)}, {"write_protect", variant::from_i2(1)},
          {"__XDLsingleStorage_write_protect_offline", variant::from_i2(1)}, {"__XDL__OnlineMode", variant::from_i2(1)}}},
    };
}

// One module and session on a state's values, every item registered.
struct sweep_host {
    explicit sweep_host(const refhost::data_set& values) : module(refhost::loaded_module::load(module_path())), session(values) {
        session.set_data_model(module.create_data_model());
        session.initialise();
    }
    refhost::loaded_module module;
    refhost::session session;
};

// What a run of one computation left: its result, the own host calls it made, and the state to
// compare (the object's attributes or the committed values).
struct run_result {
    HRESULT hr = S_OK;
    std::string failure_text;
    std::string error_info;  // the description of the operation's error info
    std::vector<std::string> calls;
    json state;
};

std::vector<std::string> own_calls(const std::vector<refhost::trace_entry>& entries) {
    std::vector<std::string> calls;
    for (const refhost::trace_entry& entry : entries)
        if (entry.depth == 0) calls.push_back(entry.receiver + "." + entry.op);
    return calls;
}

// Runs `compute` once, failing its call `fail_at` when given; with `snapshots`, records `state()`
// before the first call and after each own call.
run_result run_once(refhost::session& session, const std::function<void()>& compute, const std::function<json()>& state,
                    std::optional<std::uint64_t> fail_at, std::vector<json>* snapshots) {
    refhost::recorder& trace = session.trace();
    trace.clear();
    trace.set_tracing(true);
    if (snapshots) {
        snapshots->assign(1, state());
        trace.observe_own_calls([&](std::uint64_t) { snapshots->push_back(state()); });
    }
    if (fail_at) trace.fail_call(*fail_at, injected);
    run_result result;
    try {
        compute();
    } catch (const platform::hresult_error& failure) {
        result.hr = failure.code();
        result.failure_text = failure.what();
        // The error info that the operation left, as the host took it.
        if (IErrorInfo* info = failure.error_info()) {
            platform::bstr description;
            if (info->GetDescription(description.put()) == S_OK) result.error_info = platform::to_utf8(description.view());
        }
    }
    trace.observe_own_calls({});
    trace.disarm();
    trace.set_tracing(false);
    result.calls = own_calls(trace.take_entries());
    result.state = state();
    return result;
}

// The counts that must come back after a computation and the release of what it was handed.
struct live_counts {
    long objects = refhost::live_objects();
    std::optional<long> strings = platform::live_strings();
    friend bool operator==(const live_counts&, const live_counts&) = default;
};

// Fails each own call of a computation in turn and checks the failure rule. `make` prepares a run
// (fresh objects, the values it starts from) and returns the computation and its state.
struct prepared_run {
    std::function<void()> compute;
    std::function<json()> state;
    std::shared_ptr<void> keep;            // what the run is handed (its objects, its session), released with the run
    refhost::session* session = nullptr;  // whose calls are counted
};

// Returns the number of own calls the clean run made.
std::size_t sweep(const std::string& what, const std::function<prepared_run()>& make) {
    std::vector<json> snapshots;
    run_result clean;
    {
        prepared_run run = make();
        clean = run_once(*run.session, run.compute, run.state, std::nullopt, &snapshots);
    }
    EXPECT_EQ(clean.hr, S_OK) << what << ": " << clean.failure_text;
    if (clean.hr != S_OK) return 0;
    const std::size_t calls = clean.calls.size();
    EXPECT_EQ(snapshots.size(), calls + 1) << what;
    for (std::size_t k = 1; k <= calls; ++k) {
        const live_counts before;
        run_result failed;
        {
            prepared_run run = make();
            failed = run_once(*run.session, run.compute, run.state, k, nullptr);
        }
        const std::string at = what + ", call " + std::to_string(k) + " (" + clean.calls[k - 1] + ")";
        EXPECT_EQ(failed.hr, injected) << at << ": " << failed.failure_text;
        EXPECT_NE(failed.error_info.find("injected failure of call " + std::to_string(k)), std::string::npos)
            << at << ": the error info of the failed call: \"" << failed.error_info << "\" (" << failed.failure_text << ")";
        EXPECT_EQ(failed.calls, std::vector<std::string>(clean.calls.begin(), clean.calls.begin() + static_cast<std::ptrdiff_t>(k)))
            << at << ": stops at the failed call";
        EXPECT_EQ(failed.state, snapshots[k - 1]) << at << ": what the calls before it set";
        EXPECT_EQ(live_counts{}, before) << at << ": host objects " << before.objects << " -> " << refhost::live_objects();
        if (testing::Test::HasFailure()) return calls;  // one broken computation is enough to read
    }
    return calls;
}

template <host::item_kind Kind>
json state_of(refhost::item_class_t<Kind>& item, bool validity_answer) {
    using namespace host_operations;
    if constexpr (Kind == host::item_kind::variable)
        return variable_json(computed_variable{com_ptr<refhost::DDVariable>(&item), validity_answer});
    else if constexpr (Kind == host::item_kind::method)
        return method_json(computed_method{com_ptr<refhost::DDMethod>(&item), validity_answer});
    else if constexpr (Kind == host::item_kind::command)
        return command_json(item, [](std::string_view) { return variable_type{}; });
    else if constexpr (Kind == host::item_kind::menu)
        return menu_json(item);
    else if constexpr (Kind == host::item_kind::unit_relation)
        return unit_relation_json(item);
    else if constexpr (Kind == host::item_kind::refresh_relation)
        return refresh_relation_json(item);
    else if constexpr (Kind == host::item_kind::array)
        return array_json(item);
    else
        return collection_json(item);
}

// Sweeps the attributes (and for variables and methods the validity request) of every item of
// the kind. Returns the own calls of all clean runs.
template <host::item_kind Kind>
std::size_t sweep_kind(refhost::session& session) {
    std::size_t calls = 0;
    std::vector<std::string> names;
    for (const refhost::registered_item& entry : session.items(Kind))
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
    EXPECT_FALSE(names.empty()) << host::kind_name(Kind);
    constexpr bool has_validity = Kind == host::item_kind::variable || Kind == host::item_kind::method;
    for (const std::string& name : names) {
        for (const bool validity : {false, true}) {
            if (validity && !has_validity) continue;
            auto make = [&] {
                com_ptr<IUnknown> fresh = session.create_item(name, Kind);
                refhost::item_class_t<Kind>* item = refhost::object_of<refhost::item_class_t<Kind>>(fresh.get());
                auto answer = std::make_shared<bool>(true);
                return prepared_run{[&session, item, answer, validity] {
                                        if (validity) *answer = session.compute_validity(*item);
                                        else session.compute(*item);
                                    },
                                    [item, answer] { return state_of<Kind>(*item, *answer); },
                                    std::shared_ptr<void>(fresh.get(), [keep = fresh](void*) mutable { keep = {}; }), &session};
            };
            std::string what = host::kind_name(Kind);
            what += " ";
            what += name;
            if (validity) what += " (validity)";
            calls += sweep(what, make);
            if (testing::Test::HasFailure()) return calls;
        }
    }
    return calls;
}

// One test case per host state, so that the states are swept side by side when the tests run
// in parallel.
class failure_sweep_items : public testing::TestWithParam<std::size_t> {};

TEST_P(failure_sweep_items, every_host_call_of_every_item_procedure_fails_cleanly) {
    refhost::register_host_classes();
    const host_state state = host_states().at(GetParam());
    SCOPED_TRACE(state.title);
    refhost::data_set values = refhost::factory_data_set();
    for (const auto& [name, value] : state.values) values.set(name, value);
    sweep_host host(values);
    std::size_t calls = 0;
    calls += sweep_kind<host::item_kind::variable>(host.session);
    calls += sweep_kind<host::item_kind::command>(host.session);
    calls += sweep_kind<host::item_kind::menu>(host.session);
    calls += sweep_kind<host::item_kind::method>(host.session);
    calls += sweep_kind<host::item_kind::refresh_relation>(host.session);
    calls += sweep_kind<host::item_kind::unit_relation>(host.session);
    calls += sweep_kind<host::item_kind::array>(host.session);
    calls += sweep_kind<host::item_kind::collection>(host.session);
    EXPECT_GT(calls, 1000u) << "every item computed";
    std::printf("  %s: %zu host calls made to fail\n", state.title, calls);
}

INSTANTIATE_TEST_SUITE_P(host_states, failure_sweep_items, testing::Range<std::size_t>(0, host_states().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) { return std::string(host_states().at(info.param).name); });

// ---- method bodies

// A method run as a scenario of the method tests: the values and the device it starts from, and
// the abort controls.
struct method_scenario {
    const char* method;
    std::vector<std::pair<const char*, platform::variant>> values;
    std::function<void(simulator::device_state&)> device = [](simulator::device_state&) {};
    std::optional<std::uint64_t> abort_after_command = std::nullopt;
    std::vector<std::string> abort_methods = {};
};

std::vector<method_scenario> method_scenarios() {
    using platform::variant;
    const std::pair<const char*, variant> online{"__XDL__OnlineMode", variant::from_i2(1)};
    std::vector<method_scenario> scenarios;
    for (const char* method : {"recalc_offset_relative", "reset_measured_unit", "reset_offset_to_default", "method_loc_product_code",
                               "post_read_firmware_version", "post_edit_security_locking_OFFLINE", "__XDL__init_upload", "__XDL__post_upload",
                               "__XDL__init_download", "__XDL__post_download", "merge_diagnostic_code_and_simulation_mode", "Method_Preset",
                               "ST_Method_ResetLastDiagnostic", "HO_Method_ResetConfigChanged_1", "Method_ResetIndicators"}) {
        scenarios.push_back({method, {online}});
        scenarios.push_back({method, {}});  // offline: the guards of the online-only and offline-only methods
    }
    auto locked = [](simulator::device_state& device) { device.security_locking = 1234; };
    auto other_type = [](simulator::device_state& device) { device.device_type = 213; };
    const std::pair<const char*, variant> release_code{"XDLsingleStorage__security_locking_OFFLINE", variant::from_i2(583)};
    scenarios.push_back({"__XDL__init_upload", {online}, locked});
    scenarios.push_back({"__XDL__init_upload", {online}, other_type});
    scenarios.push_back({"__XDL__init_download", {online, release_code}, locked});
    scenarios.push_back({"__XDL__init_download", {online, {"XDLsingleStorage__security_locking_OFFLINE", variant::from_i2(77)}}, locked});
    scenarios.push_back({"__XDL__init_download", {online, release_code}, other_type});
    scenarios.push_back({"__XDL__post_download",
                         {online, {"__XDLsingleStorage_DeviceWasLockedBeforeDownload", variant::from_i2(1)},
                          {"__XDLsingleStorage_DTMWasLockedBeforeDownload", variant::from_i2(0)}, {"backup_security_locking", variant::from_i2(1234)}}});
    scenarios.push_back({"__XDL__post_download",
                         {online, {"__XDLsingleStorage_DeviceWasLockedBeforeDownload", variant::from_i2(0)},
                          {"__XDLsingleStorage_DTMWasLockedBeforeDownload", variant::from_i2(1)},
                          {"XDLsingleStorage__security_locking_OFFLINE", variant::from_i2(1234)}}});
    scenarios.push_back({"reset_measured_unit", {{"sensor_type", variant::from_i2(16)}, {"measured_unit", variant::from_i2(33)}}});
    scenarios.push_back({"recalc_offset_relative", {{"measured_unit", variant::from_i2(33)}, {"bias", variant::from_r8(1.5)}}});
    scenarios.push_back({"Method_Preset", {online}, locked});
    // The abort path: after the first command, with an abort method that sends a command itself.
    scenarios.push_back({"Method_ResetIndicators", {online}, {}, 1, {"HO_Method_ResetConfigChanged_1"}});
    scenarios.push_back({"__XDL__init_download", {online, release_code}, locked, 3, {"__XDL__post_download"}});
    return scenarios;
}

// A session of its own for each run, so that what a run leaves behind shows in the live counts
// once the session is gone.
struct method_environment {
    method_environment(refhost::loaded_module& module, const refhost::data_set& values, simulator::device_state device_state)
        : session(values), device(std::move(device_state)), link(device) {
        session.set_data_model(module.create_data_model());
        session.initialise();
        session.connect(link);
    }
    refhost::session session;
    simulator::device device;
    hart::in_process_link link;
    com_ptr<IUnknown> method;
};

TEST(failure_sweep, every_host_call_of_every_method_body_fails_cleanly) {
    refhost::register_host_classes();
    refhost::loaded_module module = refhost::loaded_module::load(module_path());
    std::size_t calls = 0;
    for (const method_scenario& scenario : method_scenarios()) {
        refhost::data_set values = refhost::factory_data_set();
        for (const auto& [name, value] : scenario.values) values.set(name, value);
        simulator::device_state device = simulator::factory_state();
        if (scenario.device) scenario.device(device);
        std::string what = std::string("method ") + scenario.method + " (";
        for (const auto& [name, value] : scenario.values) what += std::string(name) + " ";
        what += scenario.abort_after_command ? "abort after a command)" : ")";
        auto make = [&] {
            auto environment = std::make_shared<method_environment>(module, values, device);
            environment->session.methods().abort_after_command = scenario.abort_after_command;
            environment->session.methods().abort_methods = scenario.abort_methods;
            environment->method = environment->session.create_item(scenario.method, host::item_kind::method);
            method_environment* env = environment.get();
            return prepared_run{[env] { env->session.execute_method(*refhost::object_of<refhost::DDMethod>(env->method.get())); },
                                [env] { return json::parse(refhost::write_data_set(env->session.values())); }, environment, &environment->session};
        };
        calls += sweep(what, make);
        if (HasFailure()) return;
    }
    std::printf("  %zu host calls of method bodies made to fail\n", calls);
    EXPECT_GT(calls, 500u);
}

}  // namespace


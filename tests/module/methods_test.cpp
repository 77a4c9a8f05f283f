// The methods through the module's exports, run by a reference-host session on the factory data
// set: attributes and validity, the bodies that work on a data set, the online guards, and the
// abort path as it runs with no device connected (every SendCommand is "no reply", which makes
// the host request an abort).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "method_fixture.h"

namespace module_test {
namespace {

using refhost::trace_entry;

// Drives method bodies by name against the host session's data set and checks both what they leave
// behind and the exact host calls they make. A typical test writes its inputs with `set`, executes
// one body with `run`, narrows the returned trace with `service_calls`, and reads results back
// with `number` or `text`. Call order is part of the contract here, so adding, dropping or moving
// a host call in a body breaks these lists even when the stored values stay right. The data set
// lives as long as the test, so values carry over from one loop pass to the next unless a row
// writes them again.
class methods : public method_test {};

// ---- Attributes and validity

struct attributes_case {
    const char* method;
    std::optional<std::string> label;  // none: untouched
    bool flag_8;                       // else the class flags are untouched
};

// Each row gets a fresh object, so no label or flag leaks between methods. Two outcomes are told
// apart for the class: left alone, or wiped and then given flag 8.
TEST_F(methods, attributes_set_the_label_where_there_is_one_then_reset_the_class_and_set_flag_8) {
    const attributes_case cases[] = {
        {"reset_measured_unit", std::nullopt, false},
        {"recalc_offset_relative", std::nullopt, false},
        {"post_read_firmware_version", std::nullopt, false},
        {"__XDL__post_download", "", true},
        {"post_edit_security_locking_OFFLINE", "", true},
        {"merge_diagnostic_code_and_simulation_mode", std::nullopt, true},
        {"__XDL__init_download", "__XDL__init_download", true},
        {"Method_Preset", "|en|Device reset|de|Gerät zurücksetzen", true},
        {"HO_Method_ResetConfigChanged_1", "Reset configuration changed flag|de|Configuration Changed Flag zurücksetzen", true},
    };
    for (const attributes_case& c : cases) {
        com_ptr<IUnknown> object = host.create_item(c.method, host::item_kind::method);
        auto* method = refhost::object_of<refhost::DDMethod>(object.get());
        method->class_flags->flags[3] = true;  // left over from before: the reset clears it
        host.compute(*method);
        // Touched is checked apart from the text, so a row with no label fails if the computation
        // writes one at all, whatever it writes.
        EXPECT_EQ(method->label.touched(), c.label.has_value()) << c.method;
        if (c.label) {
            EXPECT_EQ(method->label.get(), *c.label) << c.method;
        }
        EXPECT_EQ(method->class_flags->touched, c.flag_8) << c.method;
        // Starts all false, then one flag is raised. For `reset_measured_unit` the seeded flag 3
        // must survive; for `Method_Preset` flag 3 must be gone and flag 8 alone be true.
        std::array<bool, 11> expected{};
        if (c.flag_8) expected[8] = true;
        else expected[3] = true;
        EXPECT_EQ(method->class_flags->flags, expected) << c.method;
    }
}

// The final flags can't show the order, so this reads it from the trace. Flag 8 is written twice,
// false in the sweep and true afterwards; with the order reversed the sweep would wipe it.
TEST_F(methods, the_class_reset_clears_the_eleven_flags_in_order_before_flag_8) {
    com_ptr<IUnknown> object = host.create_item("__XDL__post_download", host::item_kind::method);
    auto* method = refhost::object_of<refhost::DDMethod>(object.get());
    std::vector<std::string> sets;
    for (const trace_entry& entry : traced([&] { host.compute(*method); }))
        if (entry.op == "Set") sets.push_back(text_of(entry.args[0]) + "=" + text_of(entry.args[1]));
    EXPECT_EQ(sets, (std::vector<std::string>{"0=false", "1=false", "2=false", "3=false", "4=false", "5=false", "6=false", "7=false",
                                              "8=false", "9=false", "10=false", "8=true"}));
}

// Runs every registered method with both starting values. One value would not do: a computation
// that returned a constant true would pass for true and is caught by false.
TEST_F(methods, validity_stays_as_the_host_holds_it) {
    for (const refhost::registered_item& item : host.items(host::item_kind::method)) {
        for (bool before : {false, true}) {
            com_ptr<IUnknown> object = host.create_item(item.name, host::item_kind::method);
            auto* method = refhost::object_of<refhost::DDMethod>(object.get());
            method->validity.set(before);
            EXPECT_EQ(host.compute_validity(*method), before) << item.name;
        }
    }
}

// ---- The offline bodies

struct range_reset_case {
    long sensor_type;
    long unit_before;
    // Equal to `unit_before` when the unit already suits the sensor, and then no put of the unit
    // is expected.
    long unit_after;
    std::optional<double> lower, upper;  // none: not written (the factory's 0 and 100 stay)
};

// The ranges follow the unit in force after the reset. Thermocouple K spans -270 to 1372 degC; in
// degF that is -270 * 1.8 + 32 = -454 and 1372 * 1.8 + 32 = 2501.6. Pt100 in K is the degC range
// plus 273.15, so -200 becomes 73.15 and 850 becomes 1123.15. A temperature unit is kept for a
// temperature sensor, while a unit of the wrong quantity is replaced.
TEST_F(methods, reset_measured_unit_sets_the_unit_and_range_of_the_sensor) {
    const range_reset_case cases[] = {
        {0, 32, 36, -10, 75},           // mV input
        {0, 36, 36, -10, 75},           // unit already mV: not put again
        {1, 35, 37, 10, 400},           // Ohm input
        {2, 37, 37, 10, 2000},
        {3, 35, 35, 73.15, 1123.15},    // Pt100 in K
        {3, 33, 33, -328, 1562},        // Pt100 in degF
        {16, 37, 32, -270, 1372},       // thermocouple K after a resistance input: degC
        {16, 33, 33, -454, 2501.6},     // thermocouple K in degF
        {24, 36, 32, -270, 2500},
        {23, 32, 32, std::nullopt, std::nullopt},  // no row: only the save
    };
    // All four inputs are written again for each row, so a range left by the row before can't pass
    // for a result. The limits start at 0 and 100, which is what a row without a range must still
    // show.
    for (const range_reset_case& c : cases) {
        set({{"sensor_type", c.sensor_type}, {"measured_unit", c.unit_before}, {"matrix_4ma_value", 0.0}, {"matrix_20ma_value", 100.0}});
        const std::vector<std::string> calls = service_calls(run("reset_measured_unit"));
        const std::string what = "sensor " + std::to_string(c.sensor_type) + ", unit " + std::to_string(c.unit_before);
        EXPECT_EQ(number("measured_unit"), c.unit_after) << what;
        EXPECT_EQ(number("matrix_4ma_value"), c.lower.value_or(0)) << what;
        EXPECT_EQ(number("matrix_20ma_value"), c.upper.value_or(100)) << what;
        // The save has to come last: puts made after it would not be covered by it, and a put
        // without a save is dropped when the body fails.
        EXPECT_EQ(calls.back(), "SaveValues()") << what;
        // Putting the same unit again would leave the same stored value, so just the call list can
        // show it. The row 0, 36, 36 expects a count of 0, the row 0, 32, 36 a count of 1.
        const bool unit_put = c.unit_before != c.unit_after;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "PutIntegerValue(measured_unit, " + std::to_string(c.unit_after) + ")"), unit_put ? 1 : 0) << what;
    }
}

// Starts a thermocouple with the Ohm unit 37, so the unit must change. The second read returns the
// 32 just put, and the limits that follow, -270 and 1372, are the degC ones.
TEST_F(methods, reset_measured_unit_reads_the_unit_before_its_guard_and_again_after_its_own_put) {
    set({{"sensor_type", 16L}, {"measured_unit", 37L}});
    EXPECT_EQ(service_calls(run("reset_measured_unit")),
              (std::vector<std::string>{"GetIntegerValue(measured_unit)", "GetIntegerValue(__XDL__OnlineMode)", "GetIntegerValue(sensor_type)",
                                        "PutIntegerValue(measured_unit, 32)", "GetIntegerValue(measured_unit)",
                                        "PutFloatValue(matrix_4ma_value, -270)", "PutFloatValue(matrix_20ma_value, 1372)", "SaveValues()"}));
}

// No mode is set here: the starting data set passes the offline guard, which modes 1 and 2 do not.
TEST_F(methods, reset_offset_to_default_zeroes_the_offset_offline) {
    set({{"bias", 1.5}});
    EXPECT_EQ(service_calls(run("reset_offset_to_default")),
              (std::vector<std::string>{"GetIntegerValue(__XDL__OnlineMode)", "PutFloatValue(bias, 0)", "SaveValues()"}));
    EXPECT_EQ(number("bias"), 0.0);
}

// The offset is a temperature difference, so it takes the factor 1.8 without the 32 of an absolute
// temperature: 2.5 * 1.8 = 4.5 going to degF, and 4.5 / 1.8 = 2.5 coming back.
TEST_F(methods, recalc_offset_relative_scales_the_offset_only_between_degF_and_the_others) {
    set({{"bias", 2.5}, {"unit_local", 32L}, {"measured_unit", 33L}});
    run("recalc_offset_relative");
    EXPECT_EQ(number("bias"), 4.5);
    EXPECT_EQ(number("unit_local"), 33);
    set({{"measured_unit", 35L}});
    // Continues from the first run: `unit_local` is now 33 and `bias` 4.5, both left by that run,
    // and just the target unit was changed.
    run("recalc_offset_relative");
    EXPECT_EQ(number("bias"), 2.5);
    EXPECT_EQ(number("unit_local"), 35);
    // degC to K: the same difference, no put of the offset.
    set({{"unit_local", 32L}, {"measured_unit", 35L}});
    // Between degC and K the factor is 1, so `bias` is read but not put. `unit_local` is still
    // brought up to date and saved, or the next conversion would start from the wrong unit.
    const std::vector<std::string> calls = service_calls(run("recalc_offset_relative"));
    EXPECT_EQ(calls, (std::vector<std::string>{"GetIntegerValue(unit_local)", "GetIntegerValue(measured_unit)", "GetFloatValue(bias)",
                                               "GetIntegerValue(__XDL__OnlineMode)", "PutIntegerValue(unit_local, 35)", "SaveValues()"}));
    EXPECT_EQ(number("bias"), 2.5);
    EXPECT_EQ(number("unit_local"), 35);
}

// Code 583 gives 0 and the other codes tried give 1, including 584 right beside it and 0. The
// protection starts at 7, a value the body does not produce, so a body that wrote nothing would
// fail.
TEST_F(methods, the_lock_code_of_the_data_set_sets_its_write_protection) {
    for (auto [code, protection] : {std::pair{583L, 0.0}, std::pair{584L, 1.0}, std::pair{0L, 1.0}}) {
        set({{"XDLsingleStorage__security_locking_OFFLINE", code}, {"__XDLsingleStorage_write_protect_offline", 7L}});
        const std::vector<std::string> calls = service_calls(run("post_edit_security_locking_OFFLINE"));
        EXPECT_EQ(number("__XDLsingleStorage_write_protect_offline"), protection) << code;
        EXPECT_EQ(calls.front(), "SetCommStatusReaction(255, 0)");
        EXPECT_EQ(calls.back(), "SaveValues()");
    }
}

// The copy is reduced to 0 or 1: a `write_protect` of 5 is stored as 1. The lock code starts at
// 1234 so that its 0 afterwards must come from the body.
TEST_F(methods, post_upload_copies_the_write_protection_and_clears_the_lock_code) {
    for (auto [write_protect, protection] : {std::pair{0L, 0.0}, std::pair{1L, 1.0}, std::pair{5L, 1.0}}) {
        set({{"write_protect", write_protect}, {"XDLsingleStorage__security_locking_OFFLINE", 1234L}});
        run("__XDL__post_upload");
        EXPECT_EQ(number("__XDLsingleStorage_write_protect_offline"), protection) << write_protect;
        EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), 0) << write_protect;
    }
}

// The abort reason starts at 0, so the 4 is the body's own. Comparing the complete call list is
// what rules out a SendCommand, and it pins the second save although nothing is put between the
// two.
TEST_F(methods, init_download_offline_sets_reason_4_saves_twice_and_sends_nothing) {
    set({{"__XDL__OnlineMode", 0L}, {"__XDL__abort_process", 0L}});
    EXPECT_EQ(service_calls(run("__XDL__init_download")),
              (std::vector<std::string>{"SetCommStatusReaction(255, 0)", "SetResponseCodeReaction(0)", "SetDeviceStatusReaction(255, 0)",
                                        "GetIntegerValue(__XDL__OnlineMode)", "PutIntegerValue(__XDL__abort_process, 4)", "SaveValues()",
                                        "SaveValues()"}));
    EXPECT_EQ(number("__XDL__abort_process"), 4);
}

TEST_F(methods, a_failing_host_call_ends_the_body_with_its_failure_and_drops_what_was_not_saved) {
    set({{"bias", 1.5}});
    // MethodServices, the guard, the put, then the save fails.
    host.trace().fail_call(4, E_ACCESSDENIED);
    // Starts as success, so a run that throws nothing fails the comparison below instead of
    // passing unnoticed.
    HRESULT failure = S_OK;
    try {
        host.execute_method(*host.find("reset_offset_to_default", host::item_kind::method));
    } catch (const platform::hresult_error& error) {
        failure = error.code();
    }
    EXPECT_EQ(failure, E_ACCESSDENIED);
    // The put of 0 was the third call and succeeded, yet 1.5 is still there: a put stays pending
    // until SaveValues, and a body that fails before its save leaves the stored value alone.
    EXPECT_EQ(number("bias"), 1.5);
}

// ---- Guards

struct guard_case {
    const char* method;
    long mode;
    // The complete expected list, ending with the read of the mode; any further call means the
    // guard let the body through.
    std::vector<std::string> calls;
};

TEST_F(methods, methods_with_an_online_guard_do_nothing_beyond_it_in_the_wrong_mode) {
    const std::vector<std::string> reactions_and_guard = {"SetCommStatusReaction(255, 0)", "SetResponseCodeReaction(0)",
                                                          "SetDeviceStatusReaction(255, 0)", "GetIntegerValue(__XDL__OnlineMode)"};
    std::vector<guard_case> cases;
    // Mode 2 appears in both loops: it is refused by the bodies that want offline as well as by
    // those that want online. The offline bodies here refuse 1 and 2, the online ones 0 and 2.
    for (long mode : {1L, 2L}) {
        cases.push_back({"reset_measured_unit", mode, {"GetIntegerValue(measured_unit)", "GetIntegerValue(__XDL__OnlineMode)"}});
        cases.push_back({"reset_offset_to_default", mode, {"GetIntegerValue(__XDL__OnlineMode)"}});
        cases.push_back({"recalc_offset_relative", mode,
                         {"GetIntegerValue(unit_local)", "GetIntegerValue(measured_unit)", "GetFloatValue(bias)", "GetIntegerValue(__XDL__OnlineMode)"}});
    }
    for (long mode : {0L, 2L})
        for (const char* method : {"Method_Preset", "ST_Method_ResetLastDiagnostic", "HO_Method_ResetConfigChanged_1", "Method_ResetIndicators"})
            cases.push_back({method, mode, reactions_and_guard});
    // The inputs are chosen so that a body slipping past its guard would change them: sensor 0
    // with unit 33 would go to unit 36, and a `bias` of 2.5 would become 0.
    for (const guard_case& c : cases) {
        set({{"__XDL__OnlineMode", c.mode}, {"sensor_type", 0L}, {"measured_unit", 33L}, {"bias", 2.5}});
        // Taken after the inputs are set, so the comparison sees the body's writes alone.
        // Comparing the whole data set in written form also catches a change to an item the test
        // does not name.
        const refhost::data_set before = host.values();
        EXPECT_EQ(service_calls(run(c.method)), c.calls) << c.method << " in mode " << c.mode;
        EXPECT_EQ(refhost::write_data_set(host.values()), refhost::write_data_set(before)) << c.method << " in mode " << c.mode;
    }
}

// Method names are matched with their case. Mode 1 lets the correctly spelled `Method_Preset` past
// its guard, so the guard can't be what keeps the trace empty; not even MethodServices is asked
// for.
TEST_F(methods, a_name_in_the_wrong_case_runs_nothing) {
    com_ptr<IUnknown> object = host.create_item("method_preset", host::item_kind::method);
    set({{"__XDL__OnlineMode", 1L}});
    const refhost::data_set before = host.values();
    EXPECT_TRUE(traced([&] { host.execute_method(*refhost::object_of<refhost::item_object>(object.get())); }).empty());
    EXPECT_EQ(refhost::write_data_set(host.values()), refhost::write_data_set(before));
}

// ---- The abort path, with no device connected

TEST_F(methods, no_reply_runs_each_abort_method_once_in_order_with_in_abort_and_ends_the_body) {
    set({{"__XDL__OnlineMode", 1L}, {"min_indicator", 25.0}, {"max_indicator", 25.0}, {"write_protect", 1L},
         {"XDLsingleStorage__security_locking_OFFLINE", 77L}, {"__XDLsingleStorage_write_protect_offline", 0L}});
    // The order matters to the outcome: the first method clears the lock code from 77 to 0, and
    // the second then reads that 0.
    host.methods().abort_methods = {"__XDL__post_upload", "post_edit_security_locking_OFFLINE"};
    const std::vector<trace_entry> entries = run("Method_ResetIndicators");

    // The body: its steps up to the first command and its abort check, then only the two walks.
    std::vector<std::string> own;
    // The abort methods make service calls of their own in the same trace. Their receivers carry
    // their own names, so matching on the receiver keeps just the outer body's calls.
    for (const trace_entry& entry : entries)
        if (entry.receiver == "DDMethodServices(Method_ResetIndicators)") own.push_back(entry.op);
    // AbortMethods is asked for twice because running and resolving are separate walks, each
    // fetching the list anew. The second indicator's put is missing because the body ends at the
    // first abort check.
    EXPECT_EQ(own, (std::vector<std::string>{"SetCommStatusReaction", "SetResponseCodeReaction", "SetDeviceStatusReaction", "GetIntegerValue",
                                             "PutIntegerValue", "PutIntegerValue", "SaveValues", "SendCommand", "AbortRequested",
                                             "AbortMethods", "AbortMethods"}));

    // The walks: each abort method looked up, named and run (its services asked for with its
    // name), in order; then each resolved.
    std::vector<std::string> walk;
    for (const trace_entry& entry : entries) {
        if (entry.op != "Item" && entry.op != "AsMethod" && entry.op != "Name" && entry.op != "MethodServices" && entry.op != "ResolveMethod" &&
            entry.op != "AbortMethods")
            continue;
        std::string step = entry.receiver + "." + entry.op;
        // The method name sits at a different place in each call: argument 1 for MethodServices,
        // argument 0 for ResolveMethod.
        if (entry.op == "MethodServices" || entry.op == "ResolveMethod") {
            step += ' ';
            step += text_of(entry.args[entry.op == "MethodServices" ? 1 : 0]);
        }
        walk.push_back(std::move(step));
    }
    // Every abort method has been run before the first is resolved; the two steps are not
    // interleaved per method.
    EXPECT_EQ(walk, (std::vector<std::string>{
                        "ComponentModel.MethodServices Method_ResetIndicators",
                        "DDMethodServices(Method_ResetIndicators).AbortMethods",
                        "DDItemRegistry.Item", "DDItem(__XDL__post_upload).AsMethod", "DDItemRef.Name",
                        "ComponentModel.MethodServices __XDL__post_upload",
                        "DDItemRegistry.Item", "DDItem(post_edit_security_locking_OFFLINE).AsMethod", "DDItemRef.Name",
                        "ComponentModel.MethodServices post_edit_security_locking_OFFLINE",
                        "DDMethodServices(Method_ResetIndicators).AbortMethods",
                        "Kernel.ResolveMethod __XDL__post_upload", "Kernel.ResolveMethod post_edit_security_locking_OFFLINE"}));

    // Both abort methods ran to their end (their saves), although the host still requests an abort.
    EXPECT_EQ(number("__XDLsingleStorage_write_protect_offline"), 1);  // post_edit: 0 from post_upload is not 583
    EXPECT_EQ(number("XDLsingleStorage__security_locking_OFFLINE"), 0);
    // The first write was saved before the command; the second never came.
    EXPECT_EQ(number("min_indicator"), 10000);
    EXPECT_EQ(number("max_indicator"), 25);
}

// The abort list names `Method_ResetIndicators`, and that body also meets an abort request after
// its command. If it walked the list too, it would start itself again, so the in-abort state is
// what stops the recursion.
TEST_F(methods, abort_methods_run_with_in_abort_true_and_go_on_past_their_own_abort_checks) {
    set({{"__XDL__OnlineMode", 1L}, {"max_indicator", 25.0}});
    host.methods().abort_methods = {"Method_ResetIndicators"};
    std::vector<std::string> abort_method_calls;
    for (const trace_entry& entry : run("HO_Method_ResetConfigChanged_1"))
        if (entry.receiver == "DDMethodServices(Method_ResetIndicators)" && (entry.op == "SendCommand" || entry.op == "AbortMethods"))
            abort_method_calls.push_back(entry.op);
    // Both writes, and no abort path of its own.
    EXPECT_EQ(abort_method_calls, (std::vector<std::string>{"SendCommand", "SendCommand"}));
    // This is the second write, which lies behind the first abort check, so the value proves that
    // the body went past it.
    EXPECT_EQ(number("max_indicator"), -10000);
}

// Here the in-abort state is passed to `run` directly, not reached through another method's abort.
// The abort list is filled on purpose, so a walk would have something to run.
TEST_F(methods, in_abort_a_body_goes_on_after_an_abort_request) {
    set({{"__XDL__OnlineMode", 1L}, {"min_indicator", 25.0}, {"max_indicator", 25.0}});
    host.methods().abort_methods = {"__XDL__post_upload"};
    const std::vector<std::string> calls = service_calls(run("Method_ResetIndicators", true));
    // The same round is made twice: put the indicator, put its index (147, then 148), save, send,
    // check. The save comes before the send in both rounds, so the values are stored by the time
    // the command goes out.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetCommStatusReaction(255, 0)", "SetResponseCodeReaction(0)", "SetDeviceStatusReaction(255, 0)",
                                               "GetIntegerValue(__XDL__OnlineMode)", "PutIntegerValue(min_indicator, 10000)",
                                               "PutIntegerValue(variable_array_index, 147)", "SaveValues()", "SendCommand(145)",
                                               "AbortRequested()", "PutIntegerValue(max_indicator, -10000)",
                                               "PutIntegerValue(variable_array_index, 148)", "SaveValues()", "SendCommand(145)",
                                               "AbortRequested()"}));
    EXPECT_EQ(number("max_indicator"), -10000);
}

// Both walks still ask for the list and find nothing in it. The body ends all the same: it is the
// abort request that stops it, not the presence of abort methods.
TEST_F(methods, an_empty_abort_list_ends_the_body_without_running_anything) {
    set({{"__XDL__OnlineMode", 1L}});
    const std::vector<trace_entry> entries = run("HO_Method_ResetConfigChanged_1");
    std::vector<std::string> calls;
    // Calls are kept from every receiver, not just the method's services, so a lookup or a resolve
    // would show up here as well.
    for (const trace_entry& entry : entries) calls.push_back(entry.receiver + "." + entry.op);
    const std::string services = "DDMethodServices(HO_Method_ResetConfigChanged_1).";
    EXPECT_EQ(calls, (std::vector<std::string>{"ComponentModel.MethodServices", services + "SetCommStatusReaction", services + "SetResponseCodeReaction",
                                               services + "SetDeviceStatusReaction", services + "GetIntegerValue", services + "SendCommand",
                                               services + "AbortRequested", services + "AbortMethods", services + "AbortMethods"}));
}

TEST_F(methods, a_command_is_computed_at_send_time_as_a_nested_computation) {
    set({{"__XDL__OnlineMode", 1L}});
    host.trace().set_nested_tracing(true);
    // The count is taken as a difference, so calls made before the run don't matter. It comes to 1
    // + 3 + 1 + 2 + 1 + 1 + 1 + 2 = 12, in the order given below.
    const std::uint64_t before = host.trace().calls();
    const std::vector<trace_entry> entries = run("Method_Preset");
    host.trace().set_nested_tracing(false);
    // Own calls only are counted: MethodServices, the reaction settings, the guard, two puts, the
    // save, the send, the abort check and the two walks of an empty abort list.
    EXPECT_EQ(host.trace().calls() - before, 12u);
    bool command_computed = false;
    // Depth 1 marks calls made inside another host call, here the send. They appear in the trace
    // because nested tracing is on, but they add nothing to the count of 12.
    for (const trace_entry& entry : entries)
        if (entry.depth == 1 && entry.receiver == "DDHartCommand(write_unit_parameter)" && entry.op == "SetNumber") command_computed = true;
    EXPECT_TRUE(command_computed);
}

// ---- The product code text

TEST_F(methods, method_loc_product_code_writes_the_release_text_and_sends_no_command) {
    // The code is read as a number with four decimals and split into pairs of digits: 1.0203
    // becomes 10203 and then 1, 02, 03, while 0.0005 becomes 5 and then 0, 00, 05. Small parts
    // keep their leading zero. 3.2767 is the upper edge, since 32767 is the largest 16-bit
    // Integer.
    for (auto [product_code, shown] : {std::pair{1.0203, "1.02.03"}, std::pair{0.0005, "0.00.05"}, std::pair{2.1, "2.10.00"},
                                       std::pair{1.01, "1.01.00"}, std::pair{3.2767, "3.27.67"}}) {
        set({{"product_code", product_code}, {"__XDL__XDLsingleStorage_loc_product_code", 0L}});
        const std::vector<std::string> calls = service_calls(run("method_loc_product_code"));
        EXPECT_EQ(text("__XDL__XDLsingleStorage_loc_product_code"), shown) << product_code;
        // The text reaches the data set through CallBuiltin, not a put, and is saved afterwards.
        // An abort check is made although no command was sent.
        EXPECT_EQ(calls, (std::vector<std::string>{"GetFloatValue(product_code)",
                                                   std::string("CallBuiltin(3001, __XDL__XDLsingleStorage_loc_product_code, bytes ") + shown + ")",
                                                   "AbortRequested()", "SaveValues()"}))
            << product_code;
    }
}

// 3.3 scales to 33000, past 32767, and -3.3 to -33000, below -32768. The value -0.5 gives -5000,
// which does fit an Integer, so it fails later, when the digits are turned into bytes.
TEST_F(methods, method_loc_product_code_fails_with_the_overflow_error_and_writes_nothing) {
    // Beyond an Integer, and a negative code whose digits are no bytes (-0.5: byte 3 would be -1).
    for (double product_code : {3.3, -3.3, 1e9, -0.5}) {
        set({{"product_code", product_code}});
        host.set_value("__XDL__XDLsingleStorage_loc_product_code", platform::variant::from_string(OLESTR("1.01.00")));
        std::vector<std::string> calls;
        HRESULT failure = S_OK;
        // The exception is caught inside the traced body. If it escaped, `traced` would neither
        // switch tracing off nor hand back its entries, and the calls made before the failure
        // would be lost.
        calls = service_calls(traced([&] {
            try {
                host.execute_method(*host.find("method_loc_product_code", host::item_kind::method));
            } catch (const platform::hresult_error& error) {
                failure = error.code();
            }
        }));
        EXPECT_EQ(failure, DISP_E_OVERFLOW) << product_code;
        // The read is the sole call, so the conversion fails before CallBuiltin and SaveValues are
        // reached, and the earlier text stays in place.
        EXPECT_EQ(calls, std::vector<std::string>{"GetFloatValue(product_code)"}) << product_code;
        EXPECT_EQ(text("__XDL__XDLsingleStorage_loc_product_code"), "1.01.00") << product_code;
    }
}

}  // namespace
}  // namespace module_test

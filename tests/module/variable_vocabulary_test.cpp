// The shared steps of variable procedures, seen through variables that use them: the order of
// the reads of a condition, the write protection rule (its truth table, and the handling of the
// variables under it and beside it), action lists and failures part-way through a variable.
#include "variable_fixture.h"

namespace module_test {
namespace {

using namespace refhost;

class vocabulary_test : public variable_test {};

TEST_F(vocabulary_test, a_condition_reads_every_operand_left_first_on_every_evaluation) {
    // rtd_value_2_wire: sensor_type > 2 and sensor_type < 11 and rtd_connection = 0, with
    // sensor_type = 0 making the first comparison false: the other two are still read.
    state values{{"sensor_type", 0}, {"rtd_connection", 0}};
    validity("rtd_value_2_wire", values);  // the variables it reads are computed by now
    auto calls = calls_of(traced([&] { EXPECT_FALSE(validity("rtd_value_2_wire", values)); }));
    const std::vector<std::string> read = {"DDItemRef.CreateInstance", "DDItemRef.Init", "Kernel.ResolveVariable",
                                           "DDVariable.Value"};
    std::vector<std::string> expected = {"DDVariable.SetValidity"};
    for (int operand = 0; operand < 3; ++operand) expected.insert(expected.end(), read.begin(), read.end());
    expected.insert(expected.end(), {"DDVariable.SetValidity", "DDVariable.Validity"});
    EXPECT_EQ(calls, expected);
}

// ---- The write protection rule: a writable device variable is read-only while
// __XDL__OnlineMode = 1 and write_protect = 1, or __XDL__OnlineMode = 0 and
// __XDLsingleStorage_write_protect_offline = 1; in host mode 2 never.

struct protection_state {
    long online_mode;
    long write_protect;
    long offline_protect;
    bool protected_;
};

// The truth table of the rule: every mode with every pair of flags.
constexpr protection_state protection_states[] = {
    {0, 0, 0, false}, {0, 0, 1, true},  {0, 1, 0, false}, {0, 1, 1, true},  {1, 0, 0, false}, {1, 0, 1, false},
    {1, 1, 0, true},  {1, 1, 1, true},  {2, 0, 0, false}, {2, 0, 1, false}, {2, 1, 0, false}, {2, 1, 1, false},
};

// The handling of each variable: "rule" (read/write, read while the rule holds), one that holds in
// every state, or "untouched" (the host's handling is left alone).
struct handling_row {
    const char* name;
    const char* handling;
};

constexpr handling_row handling_rows[] = {
    // User texts.
    {"tag", "rule"},
    {"message", "rule"},
    {"descriptor", "rule"},
    {"date", "rule"},
    // Measurement and sensor configuration (sensor_type 3: a sensor whose unit can be chosen).
    {"unit", "rule"},
    {"measured_unit", "rule"},
    {"sensor_type", "rule"},
    {"rtd_connection", "rule"},
    {"rtd_value_2_wire", "rule"},
    {"rj_mode", "rule"},
    {"ext_rj_value", "rule"},
    {"bias", "rule"},
    {"input_filter", "rule"},
    {"coeff_x0", "rule"},
    {"coeff_x1", "rule"},
    {"coeff_x2", "rule"},
    {"coeff_x3", "rule"},
    {"coeff_x4", "rule"},
    {"direction_output", "rule"},
    {"alarm_selection", "rule"},
    {"matrix_4ma_value", "rule"},
    {"matrix_20ma_value", "rule"},
    {"measured_temp", "read"},
    {"output_current", "read"},
    {"percent_range", "read"},
    {"temp_compensation", "read"},
    {"sensor_upper_limit", "read"},
    {"sensor_lower_limit", "read"},
    {"sensor_minimum_span", "read"},
    {"byte_vuoto", "read"},
    {"unit_ohm", "read/write"},
    {"unit_local", "read/write"},
    {"polytc_ref_type", "read/write"},
    {"nul_unit", "untouched"},
    {"current_unit", "untouched"},
    // Diagnosis, simulation, host support and storage.
    {"configuration_changed", "rule"},
    {"default_values", "rule"},
    {"simulation_mode", "rule"},
    {"simulation_value", "rule"},
    {"security_locking", "read/write"},
    {"backup_security_locking", "read/write"},
    {"XDLsingleStorage__security_locking_OFFLINE", "read/write"},
    {"__XDLsingleStorage_DeviceWasLockedBeforeDownload", "read/write"},
    {"__XDLsingleStorage_DownloadActive", "read/write"},
    {"__XDLsingleStorage_DTMWasLockedBeforeDownload", "read/write"},
    {"__XDL__INVOKEFUNCTIONID", "read/write"},
    {"__XDL__PatchRev", "read"},
    {"__XDLsingleStorage_write_protect_offline", "read"},
    {"__XDL__OnlineMode", "untouched"},
    {"__XDL__DynAvailTime", "untouched"},
    {"__XDL__StaticAvailTime", "untouched"},
    {"__XDL__RefreshOnConnect", "untouched"},
    {"__XDL__InterfaceVersion", "untouched"},
    {"__XDL__abort_process", "untouched"},
};

TEST_F(vocabulary_test, handling_follows_the_write_protection_rule_where_it_applies) {
    for (const protection_state& s : protection_states) {
        state values{{"__XDL__OnlineMode", s.online_mode}, {"write_protect", s.write_protect},
                     {"__XDLsingleStorage_write_protect_offline", s.offline_protect}, {"sensor_type", 3}};
        for (const handling_row& row : handling_rows) {
            const std::string rule = s.protected_ ? "read" : "read/write";
            const std::string expected = std::string(row.handling) == "rule" ? rule : row.handling;
            DDVariable& v = compute(row.name, values);
            EXPECT_EQ(v.handling.touched() ? handling_of(v) : "untouched", expected)
                << row.name << " in mode " << s.online_mode << ", device " << s.write_protect << ", data set " << s.offline_protect;
        }
    }
}

TEST_F(vocabulary_test, action_lists_hold_the_methods_in_reverse_order_of_adding) {
    // sensor_type adds reset_measured_unit, then reset_offset_to_default, each in front.
    auto& v = compute("sensor_type");
    ASSERT_TRUE(v.post_edit_actions.touched());
    const auto& list = v.post_edit_actions.get()->entries;
    std::vector<std::string> names;
    for (const auto& entry : list) {
        names.push_back(entry->name.get());
        EXPECT_EQ(entry->kind.get(), kind_method) << entry->name.get();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"reset_offset_to_default", "reset_measured_unit"}));
}

TEST_F(vocabulary_test, a_failing_host_call_ends_the_compute_and_keeps_what_was_set) {
    // device_status calls SetLabel, SetHelp and ClassFlags; the fourth call, the first Set of a
    // class flag, fails: the compute ends there, and what came before stays set.
    host.trace().fail_call(4, E_OUTOFMEMORY);
    HRESULT hr = S_OK;
    auto calls = calls_of(traced([&] { hr = compute_into("device_status"); }));
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(calls, (std::vector<std::string>{"DDVariable.SetLabel", "DDVariable.SetHelp", "DDVariable.ClassFlags",
                                               "DDVariableClassFlags.Set"}));
    EXPECT_TRUE(object->label.touched());
    EXPECT_TRUE(object->help.touched());
    EXPECT_FALSE(object->handling.touched());
    EXPECT_TRUE(object->type_spec->get()->bit_enum_values.empty());
}

}  // namespace
}  // namespace module_test

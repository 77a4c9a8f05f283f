// The shared steps of variable procedures, seen through variables that use them: the order of
// the reads of a condition, the write protection rule, action lists,
// bit entries and failures part-way through a variable.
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

struct protection_case {
    long online_mode;
    long write_protect;
    long offline_protect;
    const char* handling;
};

class write_protection_test : public variable_test, public ::testing::WithParamInterface<protection_case> {};

TEST_P(write_protection_test, variables_under_the_rule_follow_mode_and_both_flags) {
    const protection_case& c = GetParam();
    state values{{"__XDL__OnlineMode", c.online_mode}, {"write_protect", c.write_protect},
                 {"__XDLsingleStorage_write_protect_offline", c.offline_protect}, {"sensor_type", 3}};
    for (const char* name : {"tag", "bias", "matrix_4ma_value", "ext_rj_value"})
        EXPECT_EQ(handling_of(compute(name, values)), c.handling) << name;
}

INSTANTIATE_TEST_SUITE_P(
    modes, write_protection_test,
    ::testing::Values(protection_case{1, 1, 0, "read"}, protection_case{1, 0, 1, "read/write"},
                      protection_case{0, 1, 0, "read/write"}, protection_case{0, 0, 1, "read"},
                      protection_case{2, 1, 1, "read/write"}, protection_case{1, 1, 1, "read"}),
    [](const auto& info) {
        const protection_case& c = info.param;
        return "mode" + std::to_string(c.online_mode) + "_device" + std::to_string(c.write_protect) + "_dataset" +
               std::to_string(c.offline_protect);
    });

TEST_F(vocabulary_test, action_lists_hold_the_methods_in_reverse_order_of_adding) {
    auto& v = compute("measured_unit");
    ASSERT_TRUE(v.post_edit_actions.touched());
    const auto& list = v.post_edit_actions.get()->entries;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name.get(), "recalc_offset_relative");
    EXPECT_EQ(list[0]->kind.get(), kind_method);
}

TEST_F(vocabulary_test, a_failing_host_call_ends_the_compute_and_keeps_what_was_set) {
    // The third call of device_status is ClassFlags' first Set after SetLabel and SetHelp.
    host.trace().fail_call(4, E_OUTOFMEMORY);
    EXPECT_EQ(compute_into("device_status"), E_OUTOFMEMORY);
    EXPECT_TRUE(object->label.touched());
    EXPECT_TRUE(object->help.touched());
    EXPECT_FALSE(object->type_spec->get()->bit_enum_values.size() > 0);
}

}  // namespace
}  // namespace module_test

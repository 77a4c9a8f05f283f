// The code table variables as the host sees them: the table's entries under ENUMERATED of size 1,
// class flag 12 alone, and nothing else of the variable touched.
#include "linked_module_fixture.h"
#include "variable_fixture.h"
#include "module/variables/code_tables.h"
#include "platform/utf.h"

namespace module_test {
namespace {

// Pairs a variable's name in the host with the accessor of the table it must carry. The accessor
// is kept as a function pointer, so building the array below calls none of them; the test fetches
// each table when it reaches that row.
struct code_table_case {
    const char* name;
    const qrv::enumeration& (*table)();
};

const code_table_case code_table_variables[] = {
    {"unique_device_type_code", qrv::unique_device_type_code_table},
    {"rosemount_model_code", qrv::rosemount_model_code_table},
    {"rosemount_analytical_model_code", qrv::rosemount_analytical_model_code_table},
    {"kayray_model_code", qrv::kayray_model_code_table},
    {"micro_motion_model_code", qrv::micro_motion_model_code_table},
    {"units_code", qrv::units_code_table},
    {"transfer_function_code", qrv::transfer_function_code_table},
    {"material_code", qrv::material_code_table},
    {"alarm_selection_code", qrv::alarm_selection_code_table},
    {"write_protect_code", qrv::write_protect_code_table},
    {"company_identification_code", qrv::company_identification_code_table},
    {"burst_mode_control_code", qrv::burst_mode_control_code_table},
    {"physical_signaling_codes", qrv::physical_signaling_codes_table},
    {"flag_assignment", qrv::flag_assignment_table},
    {"operating_mode_code", qrv::operating_mode_code_table},
    {"analog_output_numbers_code", qrv::analog_output_numbers_code_table},
};

class code_table_variable_test : public variable_test_on<linked_module> {};

TEST_F(code_table_variable_test, each_holds_its_table_under_class_flag_12_and_touches_nothing_else) {
    for (const code_table_case& c : code_table_variables) {
        auto& v = compute(c.name);
        const qrv::enumeration& table = c.table();
        auto& type = type_of(v);
        EXPECT_EQ(type.type_code.get(), 4) << c.name;
        EXPECT_EQ(type.size.get(), 1) << c.name;
        EXPECT_EQ(type.max_enum_value.get(), table.largest_value) << c.name;
        // The loop below indexes both lists with the same i, so a difference in length has to end
        // the test here instead of reading past the shorter one.
        ASSERT_EQ(type.enum_values.size(), table.entries.size()) << c.name;
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            // An entry's number is held twice, as the key it was added under and as the value of
            // the entry object, and both must agree with the table.
            const auto& added = type.enum_values[i];
            EXPECT_EQ(added.key, table.entries[i].value) << c.name;
            EXPECT_EQ(added.entry->value.get(), table.entries[i].value) << c.name;
            EXPECT_EQ(added.entry->description.get(), platform::to_utf8(table.entries[i].description.view())) << c.name;
            EXPECT_EQ(added.entry->help.get(), platform::to_utf8(table.entries[i].help.view())) << c.name;
        }
        // Value-initialised, so positions 0 to 11 are false and the comparison also fails when a
        // flag other than 12 is set.
        std::array<bool, 13> only_12{};
        only_12[12] = true;
        EXPECT_EQ(v.class_flags->flags, only_12) << c.name;
        EXPECT_FALSE(v.label.touched() || v.help.touched() || v.handling.touched() || v.validity.touched() ||
                     v.constant_unit.touched() || v.type_spec.touched())
            << c.name;
    }
}

TEST_F(code_table_variable_test, the_type_comes_before_the_class_flags) {
    // For this variable the full list is 4 type calls, 3 entries of 5 calls, 1 ClassFlags call and
    // 14 Set calls, 34 in all. The vectors are compared whole, so an extra, missing or swapped
    // call fails.
    auto calls = calls_computing("flag_assignment");
    std::vector<std::string> expected = {"DDVariable.TypeSpec", "DDTypeSpec.SetTypeCode", "DDTypeSpec.SetSize",
                                         "DDTypeSpec.SetMaxEnumValue"};
    for (int entry = 0; entry < 3; ++entry)
        expected.insert(expected.end(), {"DDEnumValue.CreateInstance", "DDEnumValue.SetValue", "DDEnumValue.SetDescription",
                                         "DDEnumValue.SetHelp", "DDTypeSpec.AddEnumValue"});
    expected.push_back("DDVariable.ClassFlags");
    const std::string set_flag = "DDVariableClassFlags.Set";
    // The trace records calls, not flags that end up true: fourteen Set calls are expected
    // although the test above finds flag 12 alone set.
    for (int flag = 0; flag < 14; ++flag) expected.push_back(set_flag);
    EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace module_test

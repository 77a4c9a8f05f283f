// Finding items as a person names them, through the program: qrv410 find, menu --names, the
// nearest names for a misspelt one, the texts of an enumeration and the operands of a validity.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using namespace tool_test;

// The item of `name` among those find printed as JSON; null when absent.
ordered_json found(const ordered_json& result, const std::string& name) {
    for (const ordered_json& item : result["items"])
        if (item["name"] == name) return item;
    return nullptr;
}

// A word of an English label, a German label without regard to case and a part of a name; each
// item with the menu paths from both root menus (the methods stand only in the online tree).
TEST(find_command, finds_items_by_label_words_in_every_language_and_by_name_with_their_menu_paths) {
    const ordered_json filter = parsed(run_qrv410({"find", "Filter", "--json"}));
    EXPECT_EQ(filter["text"], "Filter");
    EXPECT_EQ(found(filter, "input_filter"), (ordered_json{{"name", "input_filter"},
                                                            {"kind", "variable"},
                                                            {"label", "Filter time|de|Filter Zeitkonst."},
                                                            {"paths",
                                                             {{"root_menu", "group_select_menu", "working_parameters_menu"},
                                                              {"root_menu_OFFLINE", "group_select_menu_OFFLINE", "working_parameters_menu"}}}}));

    const ordered_json german = parsed(run_qrv410({"find", "SCHLEPPZEIGER", "--json"}));
    ASSERT_EQ(german["items"].size(), 1u) << german;
    EXPECT_EQ(german["items"][0]["name"], "Method_ResetIndicators");
    EXPECT_EQ(german["items"][0]["kind"], "method");
    EXPECT_EQ(german["items"][0]["paths"], (ordered_json{{"root_menu", "group_select_menu", "service_menu"}}));

    const ordered_json by_name = parsed(run_qrv410({"find", "reset_value", "--json"}));
    EXPECT_EQ(found(by_name, "reset_value_refresh")["kind"], "refresh_relation");
    EXPECT_EQ(found(by_name, "reset_value_refresh")["paths"], ordered_json::array());

    const program_result text = run_qrv410({"find", "schleppzeiger", "--lang", "de"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Method_ResetIndicators  method  Schleppzeiger zurücksetzen  root_menu: Gruppenwahl > Service\n");

    const program_result none = run_qrv410({"find", "no such text"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "No item's name or label holds \"no such text\".\n");
}

TEST(find_command, menu_names_shows_each_entry_name_beside_its_label) {
    const program_result plain = run_qrv410({"menu", "working_parameters_menu"});
    const program_result named = run_qrv410({"menu", "working_parameters_menu", "--names"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_FALSE(contains(plain.out, "input_filter")) << plain.out;
    EXPECT_TRUE(contains(named.out, "  Filter time         input_filter       1         s\n")) << named.out;
    const program_result online = run_qrv410({"menu", "service_menu", "--online", "1", "--names"});
    EXPECT_TRUE(contains(online.out, "> Reset indicators                  Method_ResetIndicators          [action]\n")) << online.out;
}

// Every command that takes a name suggests the nearest names of the kind it takes.
TEST(find_command, a_misspelt_name_suggests_the_nearest_ones) {
    struct case_ {
        std::vector<std::string> arguments;
        const char* message;
    };
    const case_ cases[] = {
        {{"set", "input_filtr", "3"}, "there is no variable named \"input_filtr\"; did you mean input_filter?"},
        {{"show", "sensr_type"}, "there is no item named \"sensr_type\"; did you mean sensor_type?"},
        {{"show", "sensr_type", "--kind", "menu"}, "there is no menu named \"sensr_type\"\n"},
        {{"menu", "service_men"}, "there is no menu named \"service_men\"; did you mean service_menu?"},
        {{"read", "Input_Filter", "--online", "1"}, "did you mean input_filter?"},
        {{"write", "input_filtre", "4", "--online", "1"}, "did you mean input_filter?"},
        {{"run", "reset_ofset_to_default"}, "did you mean reset_offset_to_default?"},
        {{"set", "coeff_x", "1"}, "there is no variable named \"coeff_x\"; did you mean coeff_x0, coeff_x1 or coeff_x2?"},
        {{"show", "nothing_like_this_at_all"}, "there is no item named \"nothing_like_this_at_all\"\n"},
    };
    for (const case_& c : cases) {
        const program_result result = run_qrv410(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
    }
}

// A text that is no enumeration text lists the texts, as a number outside them does; a variable
// that is not valid names the variables its validity follows, with their values.
TEST(find_command, refusals_name_the_enumeration_texts_and_the_validity_operands) {
    const program_result text = run_qrv410({"set", "measured_unit", "kelvinn"});
    EXPECT_EQ(text.status, 2);
    EXPECT_TRUE(contains(text.err, "\"kelvinn\" is not an integer or one of its enumeration texts (32 degC, 33 degF, 35 Kelvin)")) << text.err;
    const program_result number = run_qrv410({"set", "measured_unit", "99"});
    EXPECT_TRUE(contains(number.err, "99 is none of its enumeration values (32 degC, 33 degF, 35 Kelvin)")) << number.err;

    const program_result offline = run_qrv410({"set", "simulation_value", "12"});
    EXPECT_EQ(offline.status, 2);
    EXPECT_TRUE(contains(offline.err, "cannot set simulation_value: it is not valid for the values in force; its validity follows "
                                      "simulation_mode (now Off)\n"))
        << offline.err;
    const program_result two_operands = run_qrv410({"set", "rtd_value_2_wire", "1"});
    EXPECT_TRUE(contains(two_operands.err, "its validity follows sensor_type (now Pt100 IEC60751 (a=0.00385)), rtd_connection (now 3 wire)"))
        << two_operands.err;
    // Once its operand allows it, the edit goes through.
    EXPECT_EQ(run_qrv410({"set", "simulation_value", "12", "--set", "simulation_mode=1"}).status, 0);
}

}  // namespace

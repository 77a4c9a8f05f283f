// qrv410 run as a program: its commands, the JSON contract of info and dump, and the exit status
// and message of every kind of bad input.
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "refhost/loaded_module.h"
#include "tests/tool/program_run.h"
#include "tools/qrv410/commands.h"

namespace {

using nlohmann::ordered_json;
using tool_test::parsed;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;


// ordered_json keeps keys in the order in which they were printed, so comparing this list with a
// vector pins the presence, the order and the absence of extra keys in one step. A sorted map type
// would hide a reordering.
std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Item names in the order of the section, so an index into the result is the item's position in
// the dump. An item without a "name" makes at() throw, which GoogleTest reports as a failure of
// the running test.
std::vector<std::string> names_of(const ordered_json& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.at("name").get<std::string>());
    return names;
}

// One run of info answers for the whole test. The top-level key list is compared in full, so an
// answer added to the JSON fails here until it is added to the list as well.
TEST(info_command, json_carries_every_kernel_information_answer_and_the_version_block) {
    ordered_json info = parsed(run_qrv410({"info", "--json"}));
    EXPECT_EQ(keys_of(info), (std::vector<std::string>{"ServerName", "ServerPath", "GetLocalVersion", "DeviceName", "DeviceDescription",
                                                        "ManufacturerName", "ExternalHelpFile", "StdMenuEntry", "ExtMenuEntry",
                                                        "ManufacturerIcon", "DeviceIcon", "version"}));
    EXPECT_EQ(info["ServerName"], "XDLKVS_H9ed40201.dll");
    // equivalent() asks whether both paths lead to the same directory, not whether they are
    // spelled alike, so separators or symbolic links make no difference. It needs existing paths
    // and throws when neither exists. The expected folder is the one that holds the program.
    EXPECT_TRUE(std::filesystem::equivalent(info["ServerPath"].get<std::string>(), std::filesystem::path(QRV410_PROGRAM).parent_path()))
        << info["ServerPath"];
    // The leading space belongs to the expected answer; the version block further down gives the
    // same four numbers without it.
    EXPECT_EQ(info["GetLocalVersion"], " 1.4.188.39");
    EXPECT_EQ(info["DeviceName"], "Calvex / QRV 410 / V1.1");
    EXPECT_EQ(info["ExternalHelpFile"], "");

    const ordered_json& menus = info["StdMenuEntry"];
    std::vector<std::string> positions;
    // The menu ids run from -1 to 13, fifteen in all, as strings because JSON object keys are
    // strings. The key comparison that follows also fixes their order, with -1 first.
    for (int id = -1; id <= 13; ++id) positions.push_back(std::to_string(id));
    EXPECT_EQ(keys_of(menus), positions);
    // Holds just the ids that have a menu name. The others in the range, -1, 0, 7, 8, 10 and 13,
    // must still be printed, with an empty string.
    const std::map<std::string, std::string> named{{"1", "upload_variables"}, {"2", "root_menu_OFFLINE"}, {"3", "root_menu"},
                                                   {"4", "observe_menu"},     {"5", "trend_menu"},        {"6", "__XDL__status_display"},
                                                   {"9", "diagnosis_menu"},   {"11", "simulation_menu"},  {"12", "__XDL__connection_menu"}};
    for (const std::string& id : positions) {
        auto name = named.find(id);
        // An id not found in the map expects "", one found expects its name: "7" gives "", "9"
        // gives "diagnosis_menu".
        EXPECT_EQ(menus[id], name == named.end() ? "" : name->second) << "StdMenuEntry " << id;
    }
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // this is {"0": "", "1": ""} and not an array of arrays. The expected objects in the tests
    // below are built the same way.
    EXPECT_EQ(info["ExtMenuEntry"], (ordered_json{{"0", ""}, {"1", ""}}));
    EXPECT_EQ(info["ManufacturerIcon"], (ordered_json{{"type", 3}, {"width", 32}, {"height", 32}}));
    EXPECT_EQ(info["DeviceIcon"], (ordered_json{{"type", 3}, {"width", 48}, {"height", 48}}));

    const ordered_json& version = info["version"];
    EXPECT_EQ(version["FixedFileVersion"], "1.4.188.39");
    EXPECT_EQ(version["FixedProductVersion"], "1.4.0.188");
    EXPECT_EQ(version["Language"], 1033);
    EXPECT_EQ(version["CodePage"], 1200);
    EXPECT_EQ(version["InternalName"], "XDLKVS_H9ed40201");
    EXPECT_EQ(version["OLESelfRegister"], "");
    // These keys must be there, but their values are left open.
    for (const char* key : {"FileOS", "FileType", "CompanyName", "ProductName", "FileVersion", "ProductVersion", "OriginalFilename", "LegalCopyright"})
        EXPECT_TRUE(version.contains(key)) << key;
}

// Pinning the count, the kind, both ends and the uniqueness of the names catches an item lost,
// added or doubled in a section without listing all of its names.
TEST(dump_command, json_lists_every_registered_item_in_registration_order) {
    ordered_json dump = parsed(run_qrv410({"dump", "--json"}));
    // The full key list of a dump without --trace; a "trace" key would come after "diagnostics"
    // and break this comparison.
    EXPECT_EQ(keys_of(dump), (std::vector<std::string>{"state", "invalid_values", "variables", "commands", "menus", "methods", "unit_relations",
                                                        "refresh_relations", "arrays", "collections", "diagnostics"}));
    // What is expected of one section: its key in the dump, the exact number of items, the kind
    // number that its items carry, and the names of the first and last item registered.
    struct section {
        const char* key;
        std::size_t count;
        int kind;
        const char* first;
        const char* last;
    };
    // The kind numbers do not follow the order of the sections: unit relations are 6 and come
    // before refresh relations, which are 5. The numbers 3 and 7 belong to no section here.
    for (const section& s : std::initializer_list<section>{{"variables", 103, 0, "unique_device_type_code", "__XDL__PatchRev"},
                                                           {"commands", 24, 1, "read_unique_identifier", "write_unit_parameter"},
                                                           {"menus", 23, 2, "__XDL__connection_menu", "menuObserveTrend"},
                                                           {"methods", 15, 4, "recalc_offset_relative", "Method_ResetIndicators"},
                                                           {"unit_relations", 3, 6, "measured_unit_relation", "current_unit_relation"},
                                                           {"refresh_relations", 7, 5, "unit_refresh", "sim_mode_refresh"},
                                                           {"arrays", 4, 8, "variable_array_val", "transmitter_variables"},
                                                           {"collections", 3, 9, "DTMData", "sv"}}) {
        const ordered_json& items = dump[s.key];
        // An ASSERT, because front() and back() below need at least one name. A wrong count
        // therefore ends the test, and the sections after it go unchecked in that run.
        ASSERT_EQ(items.size(), s.count) << s.key;
        std::vector<std::string> names = names_of(items);
        EXPECT_EQ(names.front(), s.first) << s.key;
        EXPECT_EQ(names.back(), s.last) << s.key;
        // A set drops repeats, so its size falls below that of the list as soon as one name occurs
        // twice: 103 variables with one name doubled would leave 102.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << s.key << " names repeat";
        for (const ordered_json& item : items) {
            EXPECT_EQ(item["kind"], s.kind) << item["name"];
            // Kinds 0 and 4 are the variables and the methods, whose items must carry
            // validity_request as a boolean. Nothing is asserted about that key for the other
            // kinds.
            if (s.kind == 0 || s.kind == 4) {
                EXPECT_TRUE(item["validity_request"].is_boolean()) << item["name"];
            }
        }
    }
    // Index 42 counts from zero, so this is the 43rd variable. It fixes a place in the middle of
    // the list, where a swap would leave the first name, the last name and the count as they are.
    EXPECT_EQ(names_of(dump["variables"])[42], "measured_temp");
    EXPECT_EQ(names_of(dump["unit_relations"]), (std::vector<std::string>{"measured_unit_relation", "unit_ohm_relation", "current_unit_relation"}));
    EXPECT_TRUE(dump["diagnostics"].is_array());
    EXPECT_FALSE(dump.contains("trace"));
}

// First the values without a file or options, then a run in which a data set file and several
// --set options act together. Variables whose value is empty are left out of the state, so their
// absence is what gets checked.
TEST(dump_command, state_holds_the_values_in_force) {
    ordered_json factory = parsed(run_qrv410({"dump", "--json"}))["state"];
    EXPECT_EQ(factory["tag"], "QRV410");
    // The type needs a check of its own: the JSON library compares an integer 25 as equal to 25.0,
    // so the comparison of the value alone would accept either.
    EXPECT_TRUE(factory["measured_temp"].is_number_float());
    EXPECT_EQ(factory["measured_temp"], 25.0);
    EXPECT_EQ(factory["sensor_type"], 3);
    EXPECT_EQ(factory["__XDL__OnlineMode"], 0);
    EXPECT_FALSE(factory.contains("rosemount_model_code")) << "an empty value is no value in force";

    scratch_dir dir;
    // The file gives bias and sensor_type besides the text. bias is overridden by --set in the run
    // below, while sensor_type is not, so both outcomes can be seen in one state.
    tool_test::write_file(dir / "set.json", R"({"descriptor": "FROM FILE", "bias": 0.5, "sensor_type": 4})");
    ordered_json state = parsed(run_qrv410({"dump", "--json", "--dataset", (dir / "set.json").string(), "--online", "1", "--set",
                                            "bias=1.25", "--set", "tag=", "--set", "device_id=70000", "--set", "message=12"}))["state"];
    EXPECT_EQ(state["descriptor"], "FROM FILE");
    EXPECT_EQ(state["sensor_type"], 4);
    EXPECT_EQ(state["bias"], 1.25) << "--set comes after the data set file";
    EXPECT_EQ(state["__XDL__OnlineMode"], 1);
    // The value without a file is "QRV410"; "--set tag=" has nothing after the equals sign, which
    // empties the variable and so removes its key.
    EXPECT_FALSE(state.contains("tag"));
    // 70000 is above 65535, so a value cut to 16 bits on its way would come back as 4464.
    EXPECT_EQ(state["device_id"], 70000);
    EXPECT_EQ(state["message"], "12") << "a text variable takes the literal as typed";
}

// The trace is asked for as KIND:NAME and holds one object for each host call made while that item
// was computed. Its last entry is compared whole; of the others, the keys and the depth are
// checked.
TEST(dump_command, trace_lists_the_host_calls_of_one_item_in_call_order) {
    ordered_json dump = parsed(run_qrv410({"dump", "--json", "--trace", "variable:measured_temp"}));
    // The trace is the last key of the dump. Both this and the check for an empty trace are
    // ASSERTs because the code below reads the trace and its last element.
    ASSERT_EQ(keys_of(dump).back(), "trace");
    const ordered_json& trace = dump["trace"];
    ASSERT_FALSE(trace.empty());
    for (const ordered_json& call : trace) {
        // All six keys must be there in this order, even where a call has no arguments; args is
        // then an empty array, as in the last call below.
        EXPECT_EQ(keys_of(call), (std::vector<std::string>{"class", "op", "args", "result", "depth", "receiver"}));
        EXPECT_EQ(call["depth"], 0) << "the trace holds the computation's own calls";
    }
    // ComputeVarValidity answers with the validity of the object it was given.
    EXPECT_EQ(trace.back(), (ordered_json{{"class", "DDVariable"},
                                          {"op", "Validity"},
                                          {"args", ordered_json::array()},
                                          {"result", true},
                                          {"depth", 0},
                                          {"receiver", "DDVariable(measured_temp)"}}));
}

// The traced item is computed again after the whole model: its messages are not listed twice, and
// a null argument is written as null.
TEST(dump_command, trace_of_a_command_keeps_the_diagnostics_once_and_writes_null_arguments) {
    // An index that selects no array element: a state a data set may hold, and the device not.
    scratch_dir dir;
    // The file name is kept as a string because it is passed as a command-line argument; the same
    // pattern is used in the tests below that hand a data set to several runs.
    const std::string file = (dir / "values.json").string();
    tool_test::write_file(file, R"({"variable_array_index": 6})");
    ordered_json dump = parsed(run_qrv410({"dump", "--json", "--dataset", file, "--trace", "command:read_unit_parameter"}));
    // The value is outside the index values and yet the run succeeds: it is loaded, listed here
    // with the reason, and used in the computation, which leads to the messages that follow.
    EXPECT_EQ(dump["invalid_values"], (ordered_json{{"variable_array_index", "6 is none of its index values"}}));
    const std::string commands_file = "9e/d4/0202/QRV410_Commands_0202:  ";
    EXPECT_EQ(dump["diagnostics"], (ordered_json{commands_file + "36, 43: reference evaluates to Nothing",
                                                 commands_file + "35, 44: reference evaluates to Nothing",
                                                 commands_file + "59, 43: reference evaluates to Nothing",
                                                 commands_file + "58, 44: reference evaluates to Nothing",
                                                 commands_file + "67, 43: reference evaluates to Nothing",
                                                 commands_file + "66, 44: reference evaluates to Nothing"}));
    // The trace covers one command, while the diagnostics above are those of the whole model. That
    // is why two AddMessage calls stand against six messages.
    int null_references = 0, messages = 0;
    for (const ordered_json& call : dump["trace"]) {
        // array({nullptr}) is an array with one element that is null, so a call with no arguments,
        // whose args is [], is not counted.
        if (call["op"] == "SetReference" && call["args"] == ordered_json::array({nullptr})) ++null_references;
        if (call["op"] == "AddMessage") ++messages;
    }
    EXPECT_EQ(null_references, 2);
    EXPECT_EQ(messages, 2);
}

// The readable form is checked loosely, by its heading and one label, so that its layout may
// change; the JSON form is compared exactly.
TEST(show_command, prints_one_item_readable_and_as_json_with_its_value) {
    program_result text = run_qrv410({"show", "measured_temp"});
    EXPECT_EQ(text.status, 0) << text.err;
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // that the output begins with this line.
    EXPECT_EQ(text.out.rfind("variable measured_temp\n", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("Value"), std::string::npos);

    // --kind narrows the search to the collections. The kind number 9 is the one that the
    // collections have in dump as well.
    ordered_json item = parsed(run_qrv410({"show", "pv", "--kind", "collection", "--json"}));
    EXPECT_EQ(item["name"], "pv");
    EXPECT_EQ(item["kind"], 9);

    // The value in force, as the readable form shows it.
    EXPECT_EQ(parsed(run_qrv410({"show", "measured_temp", "--json"}))["value"], (ordered_json{{"R8", 25.0}}));
    // In show, a value is an object with a single key that names its type, here BSTR for text and
    // R8 for the number above.
    EXPECT_EQ(parsed(run_qrv410({"show", "tag", "--json", "--set", "tag=SHOWN"}))["value"], (ordered_json{{"BSTR", "SHOWN"}}));
    // The same empty variable that dump leaves out of its state is shown here as type EMPTY with
    // null, so a reader of show can tell an empty value from an unknown name.
    EXPECT_EQ(parsed(run_qrv410({"show", "rosemount_model_code", "--json"}))["value"], (ordered_json{{"EMPTY", nullptr}}));
}

// For one item of every kind: its trace in dump counts the computation's own host calls; show
// --fail-call beyond them fails nothing, and the last of them fails the computation with the
// HRESULT asked for, naming the call, with the item printed as the failure left it.
TEST(show_command, fail_call_fails_the_nth_host_call_of_the_items_computation) {
    // One plain dump supplies the item names; the loop then makes up to four runs for each kind:
    // the trace, the undisturbed item, a failure out of reach, and a failure of the last call.
    ordered_json dump = parsed(run_qrv410({"dump", "--json"}));
    // The options --trace and --kind take the singular word, the dump has the plural as its key,
    // so both are needed: "menu" and "menus". A new item kind needs a pair here to be covered.
    const std::pair<std::string, const char*> kinds[] = {{"variable", "variables"}, {"command", "commands"},
                                                         {"menu", "menus"},         {"method", "methods"},
                                                         {"unit_relation", "unit_relations"}, {"refresh_relation", "refresh_relations"},
                                                         {"array", "arrays"},       {"collection", "collections"}};
    for (const auto& [kind, section] : kinds) {
        // The first item of the section stands for its kind.
        const std::string name = dump[section].front()["name"].get<std::string>();
        SCOPED_TRACE(kind + " " + name);
        // The length of this trace is the number of host calls that the item's computation makes.
        // All call numbers used below are derived from it.
        const ordered_json trace = parsed(run_qrv410({"dump", "--json", "--trace", kind + ":" + name}))["trace"];
        // The item computed without any failure, as the measure for the two runs that follow.
        const ordered_json whole = parsed(run_qrv410({"show", name, "--kind", kind, "--json"}));

        // With a trace of 5 calls this asks for the failure of call 6, which is not reached. The
        // run then succeeds, prints the same JSON as before, and says on standard error that
        // nothing failed, so standard output can still be parsed.
        program_result beyond = run_qrv410({"show", name, "--kind", kind, "--json", "--fail-call", std::to_string(trace.size() + 1)});
        EXPECT_EQ(beyond.status, 0) << beyond.err;
        EXPECT_EQ(ordered_json::parse(beyond.out), whole);
        EXPECT_NE(beyond.err.find("nothing failed"), std::string::npos) << beyond.err;
        // Without any host call there is no last call to fail, and the number 0 would be refused
        // because calls count from 1.
        if (trace.empty()) continue;

        // Failing the last call instead of an earlier one lets everything before it run, which
        // makes the comparison with the undisturbed item possible. E_OUTOFMEMORY is the HRESULT
        // 0x8007000E looked for below.
        program_result failed = run_qrv410(
            {"show", name, "--kind", kind, "--json", "--fail-call", std::to_string(trace.size()), "--fail-with", "E_OUTOFMEMORY"});
        EXPECT_EQ(failed.status, 1) << failed.err;
        EXPECT_NE(failed.err.find("0x8007000E"), std::string::npos) << failed.err;
        // Builds the name of the call as the message gives it, receiver first: for the trace
        // tested above it would be "DDVariable(measured_temp).Validity".
        const std::string call = trace.back()["receiver"].get<std::string>() + "." + trace.back()["op"].get<std::string>();
        EXPECT_NE(failed.err.find("injected failure of call " + std::to_string(trace.size()) + ", " + call), std::string::npos) << failed.err;
        // Parsed directly, since parsed() expects exit status 0 and this run ends with 1 although
        // it still prints the item.
        ordered_json left = ordered_json::parse(failed.out);
        EXPECT_EQ(left["name"], name);
        // The failure joins the item as it stood.
        EXPECT_EQ(left["error"]["exit_status"], 1) << failed.out;
        // The error object is there in the failed run and not in the undisturbed one, so it has to
        // go before the two are compared.
        left.erase("error");
        // When the last call is some other operation, the failure falls among the attributes
        // themselves, and how much of the item is left is not pinned down here.
        if (trace.back()["op"] == "Validity") {
            // The validity request comes after the attributes, which stay as they were computed.
            left.erase("validity_request");
            // The same key is taken from a copy of the undisturbed result, because its value
            // depends on the very call that failed. The rest must match, including the order of
            // the keys.
            ordered_json attributes = whole;
            attributes.erase("validity_request");
            EXPECT_EQ(left, attributes);
        }
    }
}

// Options on both sides of the command word act on the same run, and --set values from both places
// add up. "--set=tag=EARLY" splits at its first two equals signs into the option, the name tag and
// the value EARLY.
TEST(common_options, may_stand_before_the_command_name) {
    ordered_json state = parsed(run_qrv410({"--online", "1", "--set=tag=EARLY", "--json", "dump", "--set", "descriptor=LATE"}))["state"];
    EXPECT_EQ(state["__XDL__OnlineMode"], 1);
    EXPECT_EQ(state["tag"], "EARLY");
    EXPECT_EQ(state["descriptor"], "LATE");
    // Options alone do not make a run: without a command the program ends with status 2, as it
    // does with no arguments at all.
    program_result missing_command = run_qrv410({"--online", "1"});
    EXPECT_EQ(missing_command.status, 2) << missing_command.out;
}

// Mode 0, which holds when nothing is given, starts at root_menu_OFFLINE; modes 1 and 2 start at
// root_menu. The mode may come from --online or from a --set of __XDL__OnlineMode, and naming a
// menu replaces the root.
TEST(menu_command, starts_from_the_root_of_the_mode_in_force) {
    EXPECT_EQ(parsed(run_qrv410({"menu", "--json"}))["name"], "root_menu_OFFLINE");
    EXPECT_EQ(parsed(run_qrv410({"menu", "--json", "--online", "1"}))["name"], "root_menu");
    EXPECT_EQ(parsed(run_qrv410({"menu", "--json", "--set", "__XDL__OnlineMode=2"}))["name"], "root_menu");
    program_result named = run_qrv410({"menu", "reset_menu"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("reset_menu"), std::string::npos) << named.out;
}

// The whole online tree as the module gives it in a state with every conditional entry, and the
// units, marks and languages of the entries.
TEST(menu_command, renders_the_device_tree_with_units_marks_and_conditional_entries) {
    ordered_json root = parsed(run_qrv410({"menu", "--json", "--online", "1", "--set", "sensor_type=10", "--lang", "de"}));
    std::vector<std::string> menus;
    // Filled by the walk, by name: a variable that stands in several menus keeps the entry met
    // last.
    std::map<std::string, ordered_json> variables;
    // Visits the menus depth first, a parent before its children. It is a std::function and not a
    // plain lambda because it calls itself through the captured name.
    std::function<void(const ordered_json&, int)> walk = [&](const ordered_json& menu, int depth) {
        // Writes each menu as one space per level, its name and the number of its entries: "
        // group_select_menu 3" is one level below the root and has three entries. The count takes
        // in entries of every kind, not just submenus.
        menus.push_back(std::string(static_cast<std::size_t>(depth), ' ') + menu["name"].get<std::string>() + " " +
                        std::to_string(menu["entries"].size()));
        for (const ordered_json& entry : menu["entries"]) {
            if (entry["kind"] == "menu") walk(entry, depth + 1);
            if (entry["kind"] == "variable") variables[entry["name"].get<std::string>()] = entry;
        }
    };
    walk(root, 0);
    // The counts and the indentation fit together: the three entries of group_select_menu are the
    // three menus two levels down, and user_linearisation_menu, one level deeper, belongs to
    // calibration_menu before it.
    EXPECT_EQ(menus, (std::vector<std::string>{"root_menu 2", " group_select_menu 3", "  working_parameters_menu 6",
                                               "  calibration_menu 9", "   user_linearisation_menu 5", "  service_menu 12",
                                               " device_info_menu 9"}));
    // The label is German because of --lang de, while the names compared above are the same in
    // every language asked for here.
    EXPECT_EQ(root["entries"][0]["label"], "Gruppenwahl");
    // A name that the walk did not meet gives a null entry in the map, so the comparison fails
    // with a readable message instead of stopping the program.
    EXPECT_EQ(variables["matrix_4ma_value"]["unit"], "°C") << "through measured_unit_relation, in German";
    EXPECT_EQ(variables["rtd_value_2_wire"]["unit"], "Ohm") << "through unit_ohm_relation";
    EXPECT_EQ(variables["rtd_value_2_wire"]["valid"], false) << "valid with a 2-wire connection only";
    EXPECT_EQ(variables["measured_temp"]["read_only"], true);
    EXPECT_EQ(variables["input_filter"]["unit"], "s") << "its constant unit";

    // Offline the tree is reached by position: the first entry of the root, then its third entry.
    // It has its own service menu with 8 entries, where the online service_menu above has 12.
    ordered_json offline = parsed(run_qrv410({"menu", "--json"}));
    EXPECT_EQ(offline["entries"][0]["entries"][2]["name"], "service_menu_OFFLINE");
    EXPECT_EQ(offline["entries"][0]["entries"][2]["entries"].size(), 8u) << "no method entries offline";
}

// The file does not exist before the first run, which creates it. The second run then edits the
// file that the first one left, so both edits must be in it at the end.
TEST(set_command, stores_the_value_and_saves_the_data_set_file) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    ordered_json report = parsed(run_qrv410({"set", "bias", "1.5", "--dataset", file, "--json"}));
    EXPECT_EQ(report["variable"], "bias");
    EXPECT_EQ(report["value"], (ordered_json{{"R8", 1.5}}));
    // "changed" maps a variable to its value before and after, each written with its type as in
    // show; the value before comes from the built-in data set because no file was there.
    EXPECT_EQ(report["changed"]["bias"], (ordered_json{{"before", {{"R8", 0.0}}}, {"after", {{"R8", 1.5}}}}));
    EXPECT_EQ(report["saved"], file);

    // The file holds plain values, 1.5 and not {"R8": 1.5}, in the form that --dataset reads back
    // two lines below.
    ordered_json saved = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(saved["bias"], 1.5);
    EXPECT_EQ(saved["tag"], "QRV410") << "the whole data set is saved";
    EXPECT_EQ(parsed(run_qrv410({"dump", "--json", "--dataset", file}))["state"]["bias"], 1.5);

    program_result text = run_qrv410({"set", "tag", "NEWTAG", "--dataset", file});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("tag"), std::string::npos);
    EXPECT_NE(text.out.find("NEWTAG"), std::string::npos);
    // The file is read again for each check; bias must still be 1.5, which shows that the second
    // edit did not fall back to the built-in values.
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))["tag"], "NEWTAG");
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))["bias"], 1.5);
}

// A sensor change runs the post-edit actions, which set the new sensor's unit and range; the
// changed values trigger their refresh relations, and the refreshed variables are reported
// before and after.
TEST(set_command, reports_the_unit_and_range_limits_that_a_sensor_change_refreshes) {
    // The first run goes from the built-in sensor_type 3 to 1 and saves; the second starts from
    // that file and goes back to 3. The expected texts of the second are therefore those of the
    // first with before and after exchanged.
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    ordered_json report = parsed(run_qrv410({"set", "sensor_type", "1", "--dataset", file, "--json"}));
    // The relations are compared as a list, so the order in which they are reported counts; the
    // text form below prints them in the same order.
    EXPECT_EQ(report["refresh_relations"], (ordered_json{"measured_unit_refresh", "sensor_change", "matrix_4ma_value_refresh"}));
    EXPECT_EQ(report["refreshed"].size(), 12u);
    // "refreshed" counts the variables that were refreshed, while this object holds what is
    // different about them afterwards: limits, entries or state, each as display text before and
    // after.
    const ordered_json& changes = report["refreshed_changes"];
    EXPECT_EQ(changes["matrix_20ma_value"]["limits"],
              (ordered_json{{"before", "-200.00 .. 850.00 degC"}, {"after", "10.00 .. 400.00 ohm"}}));
    EXPECT_EQ(changes["matrix_4ma_value"]["limits"]["after"], "10.00 .. 400.00 ohm");
    EXPECT_EQ(changes["measured_unit"]["entries"], (ordered_json{{"before", "degC, degF, Kelvin"}, {"after", "ohm"}}));
    // The unit follows the sensor: the resistance input's only unit, which a direct input fixes.
    EXPECT_EQ(changes["measured_unit"]["state"]["after"], "[read-only]");
    // The edit of sensor_type also changed the stored unit, so measured_unit appears among the
    // changed values and not just among the refreshed ones.
    EXPECT_EQ(report["changed"]["measured_unit"]["after"], (ordered_json{{"I2", 37}}));
    EXPECT_FALSE(changes.contains("bias")) << "nothing of bias changed";

    // The readable report aligns its columns with spaces, and the runs of spaces are part of the
    // texts searched for below.
    program_result text = run_qrv410({"set", "sensor_type", "3", "--dataset", file});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Refreshed (measured_unit_refresh, sensor_change, matrix_4ma_value_refresh)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("limits   10.00 .. 400.00 ohm  ->  -200.00 .. 850.00 degC"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("measured_unit      ohm           ->  degC"), std::string::npos) << text.out;
}

// The post-edit actions of sensor_type run through the session: offline they reset the offset and
// set the unit and range of the new sensor; online they do nothing.
TEST(set_command, a_sensor_change_offline_leaves_the_unit_range_and_zero_offset_of_the_new_sensor) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    // The file starts with a nonzero offset and with unit 33, so that the reset of the one and the
    // keeping of the other can both be seen after the edit.
    tool_test::write_file(file, R"({"bias": 1.5, "measured_unit": 33})");
    ordered_json report = parsed(run_qrv410({"set", "sensor_type", "16", "--online", "0", "--dataset", file, "--json"}));
    // Both actions are listed in this order: the offset first, then the unit.
    EXPECT_EQ(report["actions"], (ordered_json{"reset_offset_to_default", "reset_measured_unit"}));
    ordered_json saved = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(saved["sensor_type"], 16);
    EXPECT_EQ(saved["measured_unit"], 33);
    // The range is the same as the one checked below under unit 32, converted: -270 times 1.8 plus
    // 32 is -454, and 1372 times 1.8 plus 32 is 2501.6.
    EXPECT_EQ(saved["matrix_4ma_value"], -454.0);
    EXPECT_EQ(saved["matrix_20ma_value"], 2501.6);
    EXPECT_EQ(saved["bias"], 0.0);
    EXPECT_TRUE(report["changed"].contains("bias"));
    EXPECT_TRUE(report["changed"].contains("matrix_20ma_value"));

    // From a resistance input the unit becomes degC.
    tool_test::write_file(file, R"({"sensor_type": 1, "measured_unit": 37})");
    // No --online is given here, so the mode is the built-in 0 and the actions run as in the first
    // case. ASSERT, because the file read next would otherwise still hold the input of this case.
    ASSERT_EQ(run_qrv410({"set", "sensor_type", "16", "--dataset", file}).status, 0);
    saved = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(saved["measured_unit"], 32);
    EXPECT_EQ(saved["matrix_4ma_value"], -270.0);
    EXPECT_EQ(saved["matrix_20ma_value"], 1372.0);

    // Online the actions leave everything as it was.
    tool_test::write_file(file, R"({"bias": 1.5, "measured_unit": 33})");
    ASSERT_EQ(run_qrv410({"set", "sensor_type", "16", "--online", "1", "--dataset", file}).status, 0);
    saved = ordered_json::parse(tool_test::read_file(file));
    // A comparison of the whole object, in key order: the values already in the file stay where
    // they were and the edited variable is added after them. No range values may appear, since the
    // actions did not set any.
    EXPECT_EQ(saved, (ordered_json{{"bias", 1.5}, {"measured_unit", 33}, {"sensor_type", 16}}));
}

// One command line that must be refused, and a part of the message that explains why. The title
// becomes the last part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct bad_input_case {
    const char* title;
    // GoogleTest finds this function by the argument's type and prints the title for a failing
    // case; without it, it would print the bytes of the struct.
    friend void PrintTo(const bad_input_case& c, std::ostream* out) { *out << c.title; }
    std::vector<std::string> arguments;
    const char* message;  // a part of what qrv410 says
};

// Has no set-up of its own. It ties the parameter type to the test below and to the list of cases,
// which refer to it by this name.
class bad_input : public testing::TestWithParam<bad_input_case> {};

// Status 2 stands for input that is refused, as against 1 for a module or a host call that fails.
// The status alone would not tell one refusal from another, so the message is checked as well.
TEST_P(bad_input, is_refused_with_exit_status_two_and_a_message) {
    program_result result = run_qrv410(GetParam().arguments);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// Every entry becomes a test of its own. Several values lie just past a limit or well beyond it:
// 16777216 is one more than three bytes can hold, 99999999999 does not fit in 32 bits, and the tag
// has ten characters where eight are allowed. The date 31.02.2023 is reported as 2023-02-31, so
// both notations are read as the same day. A message may be shortened, as it is searched for as a
// part of standard error.
INSTANTIATE_TEST_SUITE_P(
    cases, bad_input,
    testing::Values(bad_input_case{"set_unknown_name", {"dump", "--set", "nosuch=1"}, "\"nosuch\" is no variable"},
                    bad_input_case{"set_without_equals", {"dump", "--set", "sensor_type"}, "NAME=VALUE"},
                    bad_input_case{"set_without_name", {"dump", "--set", "=3"}, "NAME=VALUE"},
                    bad_input_case{"set_integer_given_text", {"dump", "--set", "sensor_type=abc"}, "\"abc\" is not an integer or one of its enumeration texts"},
                    bad_input_case{"set_integer_given_fraction", {"dump", "--set", "sensor_type=1.5"}, "\"1.5\" is not an integer or one of"},
                    bad_input_case{"set_number_given_text", {"dump", "--set", "measured_temp=warm"}, "\"warm\" is not a number"},
                    bad_input_case{"set_beyond_32_bits", {"dump", "--set", "device_id=99999999999"}, "32-bit"},
                    bad_input_case{"online_out_of_range", {"dump", "--online", "3"}, "--online"},
                    bad_input_case{"unknown_command", {"frobnicate"}, "unknown command \"frobnicate\""},
                    bad_input_case{"no_command", {}, "subcommand is required"},
                    bad_input_case{"unknown_language", {"dump", "--lang", "xx"}, "--lang"},
                    bad_input_case{"trace_unknown_kind", {"dump", "--json", "--trace", "widget:measured_temp"}, "unknown item kind \"widget\""},
                    bad_input_case{"trace_without_name", {"dump", "--json", "--trace", "variable"}, "ITEMKIND:NAME"},
                    bad_input_case{"trace_wrong_kind", {"dump", "--json", "--trace", "menu:measured_temp"}, "no menu named \"measured_temp\""},
                    bad_input_case{"show_unknown_item", {"show", "nosuch"}, "no item named \"nosuch\""},
                    bad_input_case{"show_unknown_kind", {"show", "pv", "--kind", "widget"}, "unknown item kind \"widget\""},
                    bad_input_case{"show_wrong_kind", {"show", "pv", "--kind", "variable"}, "no variable named \"pv\""},
                    bad_input_case{"fail_call_zero", {"show", "measured_temp", "--fail-call", "0"}, "calls count from 1"},
                    bad_input_case{"fail_call_negative", {"show", "measured_temp", "--fail-call=-2"}, "\"-2\" is no call number"},
                    bad_input_case{"fail_call_not_a_number", {"show", "measured_temp", "--fail-call", "two"}, "\"two\" is no call number"},
                    bad_input_case{"fail_with_unknown_name", {"show", "measured_temp", "--fail-call", "1", "--fail-with", "E_NOPE"}, "\"E_NOPE\" is no HRESULT"},
                    bad_input_case{"fail_with_success_code", {"show", "measured_temp", "--fail-call", "1", "--fail-with", "0x00000001"}, "is no failure code"},
                    bad_input_case{"fail_with_without_fail_call", {"show", "measured_temp", "--fail-with", "E_FAIL"}, "requires --fail-call"},
                    bad_input_case{"menu_not_a_menu", {"menu", "__XDL__status_display"}, "no menu named"},
                    bad_input_case{"set_command_unknown_variable", {"set", "nosuch", "1"}, "no variable named \"nosuch\""},
                    bad_input_case{"set_command_value_refused", {"set", "sensor_type", "abc"}, "cannot set sensor_type"},
                    bad_input_case{"set_command_without_value", {"set", "bias"}, "VALUE is required"},
                    bad_input_case{"set_date_that_does_not_exist", {"set", "date", "2023-02-31"}, "2023-02-31 is no day of the calendar"},
                    bad_input_case{"set_date_negative", {"set", "date", "-1"}, "-1 does not fit in the 3 bytes of a date"},
                    bad_input_case{"set_date_beyond_three_bytes", {"set", "date", "16777216"}, "does not fit in the 3 bytes of a date"},
                    bad_input_case{"set_float_beyond_single_precision", {"set", "bias", "1e300"}, "beyond the range of a 4-byte float"},
                    bad_input_case{"set_online_mode", {"set", "__XDL__OnlineMode", "1"}, "give it with --online"},
                    bad_input_case{"set_empty_data_set_name", {"set", "tag", "X", "--dataset", ""}, "no data set file given"},
                    bad_input_case{"option_enumeration_without_factory_value_text", {"dump", "--set", "flag_assignment=foo"},
                                   "\"foo\" is not an integer or one of its enumeration texts"},
                    bad_input_case{"option_enumeration_without_factory_value_number", {"dump", "--set", "flag_assignment=3"},
                                   "3 is none of its enumeration values"},
                    bad_input_case{"option_date_that_does_not_exist", {"dump", "--set", "date=31.02.2023"}, "2023-02-31 is no day of the calendar"},
                    bad_input_case{"option_text_too_long", {"dump", "--set", "tag=ABCDEFGHIJ"}, "longer than 8 characters"},
                    bad_input_case{"empty_module", {"info", "--module", ""}, "--module: no file given"}),
    [](const auto& info) { return std::string(info.param.title); });

// A number starting with '-' is a value, not an option; other such values follow "--".
TEST(set_command, takes_negative_numbers_and_values_after_the_end_of_options) {
    // The cases share one file, each run editing what the one before it saved; only the variable
    // of the current case is checked.
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    // Each case holds the arguments, the variable and the JSON value expected in the file. The
    // same "-.5" is saved as a number for bias and as text for descriptor, so the variable's type
    // decides.
    for (const auto& [arguments, name, saved] :
         {std::tuple{std::vector<std::string>{"set", "bias", "-.5"}, "bias", ordered_json(-0.5)},
          std::tuple{std::vector<std::string>{"set", "bias", "-2"}, "bias", ordered_json(-2.0)},
          std::tuple{std::vector<std::string>{"set", "tag", "--", "-X"}, "tag", ordered_json("-X")},
          std::tuple{std::vector<std::string>{"set", "descriptor", "-.5"}, "descriptor", ordered_json("-.5")}}) {
        std::vector<std::string> with_file = arguments;
        // The option goes right after the word "set", not at the end: in the case with "--",
        // everything after that mark is taken as a value, and a --dataset there would no longer be
        // an option.
        with_file.insert(with_file.begin() + 1, {"--dataset", file});
        program_result result = run_qrv410(with_file);
        ASSERT_EQ(result.status, 0) << arguments.back() << ": " << result.err;
        EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))[name], saved) << arguments.back();
    }
    // The way to pass such a value must also be explained in the command's help.
    EXPECT_NE(run_qrv410({"set", "--help"}).out.find("qrv410 set tag -- -X"), std::string::npos);
}

// A FLOAT keeps what the device's single precision holds, and the edit says so.
TEST(set_command, stores_a_float_as_the_device_holds_it) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    program_result result = run_qrv410({"set", "input_filter", "23.123456789", "--dataset", file, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    ordered_json report = ordered_json::parse(result.out);
    // Near 23 neighbouring 4-byte floats lie 1/524288 apart, about 0.0000019, so 23.123456789 and
    // 23.123457 fall on the same float. The report gives the shorter decimal.
    EXPECT_EQ(report["value"], (ordered_json{{"R8", 23.123457}}));
    EXPECT_EQ(report["note"], "23.123456789 is stored as 23.123457, the nearest value of the device's 4-byte float");
    // This compares doubles exactly. The file must hold the short decimal; the float widened to a
    // double has further digits and would not be equal.
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))["input_filter"], 23.123457);
}

// A data set may hold a value the device cannot: it loads, is shown as invalid, and only an
// edit of that variable is refused. A value of the wrong kind names the kind found.
TEST(data_set_file, values_the_device_cannot_hold_are_shown_as_invalid) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    // All three values have the right JSON type and differ only in being out of the device's
    // range, which is what lets the file load.
    tool_test::write_file(file, R"({"date": -1, "flag_assignment": 3, "bias": 1e300})");
    ordered_json dump = parsed(run_qrv410({"dump", "--json", "--dataset", file}));
    // The order of the list is part of the comparison and is not that of the file, where date
    // comes first. The value 3 is refused although 1 and 2 are both enumeration values: they are
    // not added up here.
    EXPECT_EQ(dump["invalid_values"], (ordered_json{{"flag_assignment", "3 is none of its enumeration values (1 Multisnsr dev, 2 Command #39, "
                                                                          "EEPROM cntrl, required, 4 Protocol bridge dev)"},
                                                    {"date", "-1 does not fit in the 3 bytes of a date"},
                                                    {"bias", "1e+300 is beyond the range of a 4-byte float (3.4028235e+38)"}}));
    // The readable form carries the reason on a line of its own, and the JSON form below gives the
    // same text under "invalid_value".
    program_result shown = run_qrv410({"show", "date", "--dataset", file});
    EXPECT_NE(shown.out.find("Invalid   the device cannot hold this value: -1 does not fit in the 3 bytes of a date"), std::string::npos)
        << shown.out;
    EXPECT_EQ(parsed(run_qrv410({"show", "date", "--dataset", file, "--json"}))["invalid_value"], "-1 does not fit in the 3 bytes of a date");
    // The invalid values in the file do not stand in the way of editing another variable.
    EXPECT_EQ(run_qrv410({"set", "tag", "FINE", "--dataset", file}).status, 0);

    // The decimal point makes 3.0 a decimal number in JSON, although its value is whole. That is a
    // wrong kind and not a value out of range, so the whole file is refused with status 2.
    tool_test::write_file(file, R"({"sensor_type": 3.0})");
    program_result refused = run_qrv410({"dump", "--dataset", file});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("\"sensor_type\" holds an integer, not the decimal number 3.0"), std::string::npos) << refused.err;
    tool_test::write_file(file, R"({"flag_assignment": "many"})");
    refused = run_qrv410({"dump", "--dataset", file});
    EXPECT_NE(refused.err.find("\"flag_assignment\" holds an integer, not the text \"many\""), std::string::npos) << refused.err;
}

// The count printed when the injected call is never reached is the injected item's own, not that
// of the variables computed afterwards for display.
TEST(show_command, fail_call_beyond_the_computation_reports_its_own_call_count) {
    // The trace gives the number of calls that the command's own computation makes, and the
    // message of show must name exactly that number.
    const ordered_json dump = parsed(run_qrv410({"dump", "--json", "--trace", "command:write_message"}));
    // A number far beyond any call of the run, including those made for display after the command
    // itself was computed.
    program_result shown = run_qrv410({"show", "write_message", "--kind", "command", "--fail-call", "100000"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("made " + std::to_string(dump["trace"].size()) + " host calls; nothing failed"), std::string::npos) << shown.err;
}

// Each bad file is given to a command that just reads it and to one that would write it back. Both
// must refuse it, naming the file and the reason, and leave its bytes as they were.
TEST(data_set_file, that_is_refused_names_the_place_and_is_not_overwritten) {
    scratch_dir dir;
    // The content is written as it stands and compared again after each run; the message is the
    // part of the error that tells this fault from the others.
    struct bad_file {
        const char* content;
        const char* message;
    };
    for (const bad_file& bad : {bad_file{"{\"tag\": \"X\",\n \"bias\": 1.0,\n oops}", "line 3"},
                                bad_file{"{\"tag\": \"X\", \"nosuch\": 1}", "\"nosuch\" is no variable"},
                                bad_file{"{\"bias\": \"warm\"}", "\"bias\" holds a number"},
                                bad_file{"{\"tag\": 5}", "\"tag\" holds a text"}}) {
        const std::string file = (dir / "bad.json").string();
        tool_test::write_file(file, bad.content);
        for (const char* command : {"dump", "set"}) {
            std::vector<std::string> arguments{command};
            // set needs a variable and a value. They are valid here, so that the refusal can come
            // from the file and from nothing else.
            if (std::string(command) == "set") arguments.insert(arguments.end(), {"bias", "2.5"});
            arguments.insert(arguments.end(), {"--dataset", file});
            program_result result = run_qrv410(arguments);
            EXPECT_EQ(result.status, 2) << bad.content;
            EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
            // The helpers read and write in binary mode, so this compares the file byte for byte,
            // line ends included.
            EXPECT_EQ(tool_test::read_file(file), bad.content);
        }
    }
    // For dump a file that does not exist is an error, whereas set creates one, as its tests above
    // rely on.
    program_result missing = run_qrv410({"dump", "--dataset", (dir / "missing.json").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos) << missing.err;
}

TEST(module_failure, is_exit_status_one_with_the_hresult_naming_the_file_once) {
    scratch_dir dir;
    // A file that exists but holds plain text makes the loading itself fail, a different case from
    // a path where there is no file.
    tool_test::write_file(dir / "not_a_library.so", "not a library");
    for (const std::string& module : {(dir / "absent.so").string(), (dir / "not_a_library.so").string()}) {
        program_result result = run_qrv410({"info", "--module", module});
        EXPECT_EQ(result.status, 1) << result.err;
        // A failing HRESULT has its highest bit set, so its first hex digit is 8 or more; the
        // codes expected here start with 8. The rest depends on the system and is left open.
        EXPECT_NE(result.err.find("0x8"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(module), std::string::npos) << result.err;
        // The first and the last place where the path occurs are the same, so it occurs once. The
        // check before it has made sure that it occurs at all.
        EXPECT_EQ(result.err.find(module), result.err.rfind(module)) << result.err;
    }
    // The environment names a module that does not exist. The first run without --module must fail
    // because of it, which proves that the setting is read; otherwise the last check would show
    // nothing.
    const std::string absent = "QRV410_MODULE=" + (dir / "absent.so").string();
    program_result from_environment = run_qrv410({"info"}, {absent});
    EXPECT_EQ(from_environment.status, 1);
    EXPECT_NE(from_environment.err.find("absent.so"), std::string::npos) << from_environment.err;
    // The module in the program's own folder, the one whose place info reports as ServerPath.
    const std::string beside = (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string();
    EXPECT_EQ(run_qrv410({"info", "--module", beside}, {absent}).status, 0) << "--module goes before the environment";
}

// The five commands share six options, so these are checked in one loop; the options that belong
// to one command are checked after it.
TEST(help, is_there_for_every_command) {
    for (const char* command : {"info", "dump", "show", "menu", "set"}) {
        program_result result = run_qrv410({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        for (const char* option : {"--module", "--dataset", "--online", "--set", "--lang", "--json"})
            EXPECT_NE(result.out.find(option), std::string::npos) << command << " --help lacks " << option;
        EXPECT_NE(result.out.find("Exit status: 0 success"), std::string::npos) << command << " --help lacks the exit status";
    }
    EXPECT_NE(run_qrv410({"dump", "--help"}).out.find("--trace"), std::string::npos);
    EXPECT_NE(run_qrv410({"set", "--help"}).out.find("--online and --set apply to this run only"), std::string::npos);
    // These two are checked apart from the others, for the two options that matter to them. Asking
    // for help does not carry out the command.
    for (const char* command : {"register", "unregister"}) {
        program_result result = run_qrv410({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("--store"), std::string::npos) << command;
        EXPECT_NE(result.out.find("--module"), std::string::npos) << command;
    }
}

// The help names each option's value by what it takes; no CLI11 type names are left.
TEST(help, names_every_value_by_what_it_takes) {
    // Each entry is the words of a command, one or two of them, to which --help is added below.
    std::vector<std::vector<std::string>> helps{
        {"info"}, {"dump"}, {"show"}, {"menu"}, {"set"}, {"run"}, {"upload"}, {"download"}, {"read"}, {"write"}, {"scan"},
        {"register"}, {"unregister"}, {"device"}, {"device", "show"}, {"device", "set"}, {"device", "send"}, {"device", "serve"}};
    // And the commands of this build only (the frame where the web server library is at hand).
    for (const qrv410::command_spec& optional : qrv410::optional_commands()) helps.push_back({optional.name});
    // Taken by value, because --help is appended to the copy.
    for (std::vector<std::string> words : helps) {
        words.push_back("--help");
        const program_result help = run_qrv410(words);
        EXPECT_EQ(help.status, 0) << words.front();
        // The parts that CLI11 puts in when an option has no value name of its own: the type
        // names, and its notation for sets and ranges. The leading blank keeps a type name from
        // matching inside a longer word.
        for (const char* type : {" TEXT", " INT", " UINT", " FLOAT", ":{", "in ["})
            EXPECT_FALSE(tool_test::contains(help.out, type)) << testing::PrintToString(words) << " shows" << type << ":\n" << help.out;
    }
    // The other side of the check: the names that must stand in place of the type names, with the
    // choices spelled out for --online.
    const std::string run = run_qrv410({"run", "--help"}).out;
    for (const char* named : {"--hart-ip HOST[:PORT]", "--serial PORT", "--device FILE", "--device-set NAME=VALUE", "--reply-timeout MS",
                              "--device-id ID", "--tag TAG", "--online 0|1|2", "--fail-call N"})
        EXPECT_TRUE(tool_test::contains(run, named)) << named << ":\n" << run;
}

// qrv410 --help lists what may come before the command, from the commands' declarations, with the
// options for testing apart.
TEST(help, of_the_program_lists_the_options_before_the_command) {
    // The two headings divide the text, and the checks work with positions: an option must lie
    // between them, or after the second.
    const std::string help = run_qrv410({"--help"}).out;
    const std::size_t before = help.find("Options before the command"), testing = help.find("For testing");
    ASSERT_NE(before, std::string::npos) << help;
    ASSERT_NE(testing, std::string::npos) << help;
    for (const char* option : {"--online 0|1|2", "--hart-ip HOST[:PORT]", "--set NAME=VALUE", "--store FILE", "--trace KIND:NAME"}) {
        // The search starts at the first heading, so a mention of the option earlier in the text
        // does not count.
        const std::size_t at = help.find(option, before);
        EXPECT_TRUE(at != std::string::npos && at < testing) << option << ":\n" << help;
    }
    // The search starts at the heading for testing, so an option listed only above it is not found
    // and fails the check.
    for (const char* option : {"--fail-call N", "--fail-with HRESULT", "--abort-after-command N", "--abort-methods"})
        EXPECT_NE(help.find(option, testing), std::string::npos) << option << ":\n" << help;
    EXPECT_EQ(help.find("-h,--help", before), std::string::npos) << "each command's --help is not listed";
    // An option listed there does work before the command.
    EXPECT_EQ(run_qrv410({"--trace", "variable:tag", "dump", "--json"}).status, 0);
}

// The options for testing sit under a heading of their own, after the others; the online
// commands speak of a device, the simulated one being the default.
TEST(help, keeps_the_options_for_testing_apart_and_speaks_of_a_device) {
    for (const char* command : {"run", "upload", "download", "show"}) {
        const std::string help = run_qrv410({command, "--help"}).out;
        const std::size_t heading = help.find("For testing");
        ASSERT_NE(heading, std::string::npos) << command << ":\n" << help;
        EXPECT_GT(help.find("--fail-call N"), heading) << command;
        EXPECT_GT(help.find("--fail-with HRESULT"), heading) << command;
    }
    const std::string run = run_qrv410({"run", "--help"}).out;
    EXPECT_GT(run.find("--abort-methods"), run.find("For testing"));
    // find() returns npos, the largest possible value, for a text that is not there. EXPECT_LT
    // therefore fails as well when --hart-ip is not listed at all.
    EXPECT_LT(run.find("--hart-ip"), run.find("For testing"));
    // The help of device set lists the names that can be set, and these are divided in the same
    // way as the options.
    const std::string set = run_qrv410({"device", "set", "--help"}).out;
    EXPECT_GT(set.find("fault_answers_left"), set.find("For testing")) << set;
    EXPECT_LT(set.find("sensor_fault"), set.find("For testing")) << set;
    const std::string program = run_qrv410({"--help"}).out;
    for (const char* command : {"run", "upload", "download", "read", "write"}) {
        // Finds the command's line in the program's help by the line break and two spaces before
        // it. The text cut out starts with that line break, so the end of the line is searched
        // from position 1. If the command is not listed, substr throws and the test fails.
        const std::string line = program.substr(program.find(std::string("\n  ") + command + " "));
        EXPECT_TRUE(tool_test::contains(line.substr(0, line.find('\n', 1)), "a device")) << command << ":\n" << program;
    }
}

// device show, set, send and serve each list only what they take; today's command lines still work.
TEST(help, of_each_device_action_lists_only_what_it_takes) {
    // For one action, the texts its help must contain and those it must not. Both are plain
    // searches, so an entry in lacks must not be part of an option that the action does have.
    struct action_help {
        const char* action;
        std::vector<const char*> has, lacks;
    };
    // The lists differ where the actions do: send reaches a device and takes --hart-ip and
    // --serial, while serve is one and takes --port and --listen. Neither may list the options of
    // the other.
    const action_help actions[] = {
        {"show", {"--device FILE", "--json"}, {"--short", "--port", "--hart-ip", "--pty"}},
        {"set", {"NAME", "VALUE", "--device FILE"}, {"--short", "--port", "--hart-ip"}},
        {"send", {"COMMAND", "HEX-DATA", "--short", "--hart-ip HOST[:PORT]", "--serial PORT"}, {"--port", "--pty", "--gateway"}},
        {"serve", {"--port N", "--listen ADDRESS", "--pty", "--gateway", "--cards C", "--devices FILE"}, {"--short", "--hart-ip"}},
    };
    for (const action_help& action : actions) {
        const program_result help = run_qrv410({"device", action.action, "--help"});
        EXPECT_EQ(help.status, 0) << action.action;
        EXPECT_TRUE(tool_test::contains(help.out, "Usage: qrv410 device " + std::string(action.action))) << help.out;
        for (const char* word : action.has) EXPECT_TRUE(tool_test::contains(help.out, word)) << action.action << " lacks " << word;
        for (const char* word : action.lacks) EXPECT_FALSE(tool_test::contains(help.out, word)) << action.action << " lists " << word;
    }
    EXPECT_TRUE(tool_test::contains(run_qrv410({"device", "serve", "--help"}).out, "For testing")) << "--silent-after, --noise, ...";
    // device without an action still succeeds, with and without --json.
    EXPECT_EQ(run_qrv410({"device"}).status, 0);
    EXPECT_EQ(run_qrv410({"device", "--json"}).status, 0);
    // "-inf" starts with a dash and is not made of digits, yet it must be taken as the value and
    // not as an option.
    EXPECT_EQ(run_qrv410({"device", "set", "bias", "-inf"}).status, 0);
    EXPECT_EQ(run_qrv410({"device", "send", "0", "--short", "--json"}).status, 0);
}

// Every parser error starts with "qrv410:" and names the option as it was typed.
TEST(help, parser_errors_start_with_the_program_and_name_the_option_as_typed) {
    // A command line that the parser refuses, and the text that the first line of its message must
    // hold.
    struct error_case {
        std::vector<std::string> words;
        const char* named;
    };
    // The first two cases have the same bad value after and before the command and must give the
    // same message. In the third, "-.5" has to be recognised as the value of --online and refused
    // as such.
    const error_case cases[] = {
        {{"menu", "--online", "5"}, "--online: Value 5"},
        {{"--online", "5", "menu"}, "--online: Value 5"},
        {{"menu", "--online", "-.5"}, "Value -.5 "},
        {{"show", "tag", "--bogus"}, "--bogus"},
        {{"set", "bias"}, "VALUE is required"},
        {{"device", "serve", "--port", "x"}, "--port: \"x\""},
        {{"upload", "--pcap-limit", "3"}, "--pcap-limit requires --pcap"},
        {{"device", "--port", "1"}, "--port"},
    };
    for (const error_case& failure : cases) {
        const program_result result = run_qrv410(failure.words);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(failure.words);
        EXPECT_TRUE(result.err.starts_with("qrv410: ")) << result.err;
        // Just the first line of standard error is searched, so a usage text after it cannot
        // satisfy the check. Without a line break the whole text is taken.
        EXPECT_TRUE(tool_test::contains(result.err.substr(0, result.err.find('\n')), failure.named)) << result.err;
    }
}

// The output is compared whole, so nothing else may be printed. The number is the file version
// that info reports.
TEST(help, version_names_the_program_and_its_version) {
    program_result result = run_qrv410({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "qrv410 1.4.188.39\n");
}

// ---- data set files that must not lose anything

TEST(set_command, saves_the_edit_but_not_the_values_of_this_run_alone) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    // The file holds two variables, one of which the run below overrides for itself with --set.
    tool_test::write_file(file, R"({"descriptor": "KEPT", "bias": 0.5})");
    // One edit, of tag, next to three values meant for this run: the mode, measured_temp and bias.
    // Each of the three would show in the file if it were saved.
    program_result result = run_qrv410({"set", "tag", "EDITED", "--dataset", file, "--online", "2", "--set", "measured_temp=99.5",
                                        "--set", "bias=1.25"});
    ASSERT_EQ(result.status, 0) << result.err;
    ordered_json saved = ordered_json::parse(tool_test::read_file(file));
    // The whole object is compared: bias keeps the file's 0.5 and not the run's 1.25,
    // measured_temp and the mode do not appear, and the edited tag comes last.
    EXPECT_EQ(saved, (ordered_json{{"descriptor", "KEPT"}, {"bias", 0.5}, {"tag", "EDITED"}}));

    // The edited variable is saved even where a --set of this run already gave it the value.
    ASSERT_EQ(run_qrv410({"set", "bias", "1.25", "--dataset", file, "--set", "bias=1.25"}).status, 0);
    // Here the value does not change during the run, since --set had already made it 1.25. Saving
    // just the differences within the run would leave 0.5 in the file.
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))["bias"], 1.25);
}

// ---- output

// A data set may hold any text (the device could not: it is shown as an invalid value); what
// reaches the terminal is escaped.
TEST(output, control_characters_of_values_are_escaped) {
    // Escape, bell and delete as single bytes, then U+009B, a control character that takes two
    // bytes in UTF-8.
    const std::string tag = "\x1b]0;owned\x07\x7f\xc2\x9b";
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    // Built with the JSON library and not by hand, so that the control characters are written in a
    // form that the program can read as JSON.
    tool_test::write_file(file, ordered_json{{"message", tag}, {"tag", tag}}.dump());
    program_result text = run_qrv410({"show", "message", "--dataset", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\\u001b]0;owned\\u0007\\u007f\\u009b"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("has characters outside packed ASCII"), std::string::npos) << text.out;
    program_result menu = run_qrv410({"dump", "--dataset", file});
    ASSERT_EQ(menu.status, 0) << menu.err;
    // Looks for the raw single-byte characters in both outputs. Line breaks are control characters
    // too but are not in the list, as the output consists of lines.
    for (const std::string& out : {text.out, menu.out})
        for (char control : {'\x1b', '\x07', '\x7f'}) EXPECT_EQ(out.find(control), std::string::npos) << out;
    // The two-byte character is searched for as a pair, because the loop above compares single
    // bytes.
    EXPECT_EQ(menu.out.find("\xc2\x9b"), std::string::npos) << menu.out;

    // JSON escapes stay JSON: the value reads back as it was.
    EXPECT_EQ(parsed(run_qrv410({"dump", "--json", "--dataset", file}))["state"]["tag"], tag);
    // Messages too.
    program_result unknown = run_qrv410({"\x1b[2Jcommand"});
    // The unknown command is repeated in the error message, so text from the command line has to
    // be escaped just like text from a file.
    EXPECT_NE(unknown.err.find("\\u001b[2Jcommand"), std::string::npos) << unknown.err;
}

}  // namespace

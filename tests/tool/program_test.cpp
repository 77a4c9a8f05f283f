// qrv410 run as a program: its commands, the JSON contract of info and dump, and the exit status
// and message of every kind of bad input.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "refhost/loaded_module.h"
#include "tests/tool/program_run.h"

namespace {

using nlohmann::ordered_json;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

ordered_json parsed(const program_result& result) {
    EXPECT_EQ(result.status, 0) << result.err;
    return ordered_json::parse(result.out);
}

std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

std::vector<std::string> names_of(const ordered_json& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.at("name").get<std::string>());
    return names;
}

TEST(InfoCommand, JsonCarriesEveryKernelInformationAnswerAndTheVersionBlock) {
    ordered_json info = parsed(run_qrv410({"info", "--json"}));
    EXPECT_EQ(keys_of(info), (std::vector<std::string>{"ServerName", "ServerPath", "GetLocalVersion", "DeviceName", "DeviceDescription",
                                                        "ManufacturerName", "ExternalHelpFile", "StdMenuEntry", "ExtMenuEntry",
                                                        "ManufacturerIcon", "DeviceIcon", "version"}));
    EXPECT_EQ(info["ServerName"], "XDLKVS_H9ed40201.dll");
    EXPECT_EQ(info["ServerPath"], std::filesystem::path(QRV410_PROGRAM).parent_path().string());
    EXPECT_EQ(info["GetLocalVersion"], " 1.4.188.39");
    EXPECT_EQ(info["DeviceName"], "Calvex / QRV 410 / V1.1");
    EXPECT_EQ(info["ExternalHelpFile"], "");

    const ordered_json& menus = info["StdMenuEntry"];
    std::vector<std::string> positions;
    for (int id = -1; id <= 13; ++id) positions.push_back(std::to_string(id));
    EXPECT_EQ(keys_of(menus), positions);
    const std::map<std::string, std::string> named{{"1", "upload_variables"}, {"2", "root_menu_OFFLINE"}, {"3", "root_menu"},
                                                   {"4", "observe_menu"},     {"5", "trend_menu"},        {"6", "__XDL__status_display"},
                                                   {"9", "diagnosis_menu"},   {"11", "simulation_menu"},  {"12", "__XDL__connection_menu"}};
    for (const std::string& id : positions) {
        auto name = named.find(id);
        EXPECT_EQ(menus[id], name == named.end() ? "" : name->second) << "StdMenuEntry " << id;
    }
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
    for (const char* key : {"FileOS", "FileType", "CompanyName", "ProductName", "FileVersion", "ProductVersion", "OriginalFilename", "LegalCopyright"})
        EXPECT_TRUE(version.contains(key)) << key;
}

TEST(DumpCommand, JsonListsEveryRegisteredItemInRegistrationOrder) {
    ordered_json dump = parsed(run_qrv410({"dump", "--json"}));
    EXPECT_EQ(keys_of(dump), (std::vector<std::string>{"state", "variables", "commands", "menus", "methods", "unit_relations",
                                                        "refresh_relations", "arrays", "collections", "diagnostics"}));
    struct section {
        const char* key;
        std::size_t count;
        int kind;
        const char* first;
        const char* last;
    };
    for (const section& s : std::initializer_list<section>{{"variables", 103, 0, "unique_device_type_code", "__XDL__PatchRev"},
                                                           {"commands", 24, 1, "read_unique_identifier", "write_unit_parameter"},
                                                           {"menus", 23, 2, "__XDL__connection_menu", "menuObserveTrend"},
                                                           {"methods", 15, 4, "recalc_offset_relative", "Method_ResetIndicators"},
                                                           {"unit_relations", 3, 6, "measured_unit_relation", "current_unit_relation"},
                                                           {"refresh_relations", 7, 5, "unit_refresh", "sim_mode_refresh"},
                                                           {"arrays", 4, 8, "variable_array_val", "transmitter_variables"},
                                                           {"collections", 3, 9, "DTMData", "sv"}}) {
        const ordered_json& items = dump[s.key];
        ASSERT_EQ(items.size(), s.count) << s.key;
        std::vector<std::string> names = names_of(items);
        EXPECT_EQ(names.front(), s.first) << s.key;
        EXPECT_EQ(names.back(), s.last) << s.key;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << s.key << " names repeat";
        for (const ordered_json& item : items) {
            EXPECT_EQ(item["kind"], s.kind) << item["name"];
            if (s.kind == 0 || s.kind == 4) {
                EXPECT_TRUE(item["validity_request"].is_boolean()) << item["name"];
            }
        }
    }
    EXPECT_EQ(names_of(dump["variables"])[42], "measured_temp");
    EXPECT_EQ(names_of(dump["unit_relations"]), (std::vector<std::string>{"measured_unit_relation", "unit_ohm_relation", "current_unit_relation"}));
    EXPECT_TRUE(dump["diagnostics"].is_array());
    EXPECT_FALSE(dump.contains("trace"));
}

TEST(DumpCommand, StateHoldsTheValuesInForce) {
    ordered_json factory = parsed(run_qrv410({"dump", "--json"}))["state"];
    EXPECT_EQ(factory["tag"], "QRV410");
    EXPECT_TRUE(factory["measured_temp"].is_number_float());
    EXPECT_EQ(factory["measured_temp"], 25.0);
    EXPECT_EQ(factory["sensor_type"], 3);
    EXPECT_EQ(factory["__XDL__OnlineMode"], 0);
    EXPECT_FALSE(factory.contains("rosemount_model_code")) << "an empty value is no value in force";

    scratch_dir dir;
    tool_test::write_file(dir / "set.json", R"({"descriptor": "FROM FILE", "bias": 0.5, "sensor_type": 4})");
    ordered_json state = parsed(run_qrv410({"dump", "--json", "--dataset", (dir / "set.json").string(), "--online", "1", "--set",
                                            "bias=1.25", "--set", "tag=", "--set", "device_id=70000", "--set", "message=12"}))["state"];
    EXPECT_EQ(state["descriptor"], "FROM FILE");
    EXPECT_EQ(state["sensor_type"], 4);
    EXPECT_EQ(state["bias"], 1.25) << "--set comes after the data set file";
    EXPECT_EQ(state["__XDL__OnlineMode"], 1);
    EXPECT_FALSE(state.contains("tag"));
    EXPECT_EQ(state["device_id"], 70000);
    EXPECT_EQ(state["message"], "12") << "a text variable takes the literal as typed";
}

TEST(DumpCommand, TraceListsTheHostCallsOfOneItemInCallOrder) {
    ordered_json dump = parsed(run_qrv410({"dump", "--json", "--trace", "variable:measured_temp"}));
    ASSERT_EQ(keys_of(dump).back(), "trace");
    const ordered_json& trace = dump["trace"];
    ASSERT_FALSE(trace.empty());
    for (const ordered_json& call : trace) {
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

TEST(ShowCommand, PrintsOneItemReadableAndAsJson) {
    program_result text = run_qrv410({"show", "measured_temp"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind("variable measured_temp\n", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("Value"), std::string::npos);

    ordered_json item = parsed(run_qrv410({"show", "pv", "--kind", "collection", "--json"}));
    EXPECT_EQ(item["name"], "pv");
    EXPECT_EQ(item["kind"], 9);
}

// For one item of every kind: its trace in dump counts the computation's own host calls; show
// --fail-call beyond them fails nothing, and the last of them fails the computation with the
// HRESULT asked for, naming the call, with the item printed as the failure left it.
TEST(ShowCommand, FailCallFailsTheNthHostCallOfTheItemsComputation) {
    ordered_json dump = parsed(run_qrv410({"dump", "--json"}));
    const std::pair<std::string, const char*> kinds[] = {{"variable", "variables"}, {"command", "commands"},
                                                         {"menu", "menus"},         {"method", "methods"},
                                                         {"unit_relation", "unit_relations"}, {"refresh_relation", "refresh_relations"},
                                                         {"array", "arrays"},       {"collection", "collections"}};
    for (const auto& [kind, section] : kinds) {
        const std::string name = dump[section].front()["name"].get<std::string>();
        SCOPED_TRACE(kind + " " + name);
        const ordered_json trace = parsed(run_qrv410({"dump", "--json", "--trace", kind + ":" + name}))["trace"];
        const ordered_json whole = parsed(run_qrv410({"show", name, "--kind", kind, "--json"}));

        program_result beyond = run_qrv410({"show", name, "--kind", kind, "--json", "--fail-call", std::to_string(trace.size() + 1)});
        EXPECT_EQ(beyond.status, 0) << beyond.err;
        EXPECT_EQ(ordered_json::parse(beyond.out), whole);
        EXPECT_NE(beyond.err.find("nothing failed"), std::string::npos) << beyond.err;
        if (trace.empty()) continue;

        program_result failed = run_qrv410(
            {"show", name, "--kind", kind, "--json", "--fail-call", std::to_string(trace.size()), "--fail-with", "E_OUTOFMEMORY"});
        EXPECT_EQ(failed.status, 1) << failed.err;
        EXPECT_NE(failed.err.find("0x8007000E"), std::string::npos) << failed.err;
        const std::string call = trace.back()["receiver"].get<std::string>() + "." + trace.back()["op"].get<std::string>();
        EXPECT_NE(failed.err.find("injected failure of call " + std::to_string(trace.size()) + ", " + call), std::string::npos) << failed.err;
        ordered_json left = ordered_json::parse(failed.out);
        EXPECT_EQ(left["name"], name);
        if (trace.back()["op"] == "Validity") {
            // The validity request comes after the attributes, which stay as they were computed.
            left.erase("validity_request");
            ordered_json attributes = whole;
            attributes.erase("validity_request");
            EXPECT_EQ(left, attributes);
        }
    }
}

TEST(CommonOptions, MayStandBeforeTheCommandName) {
    ordered_json state = parsed(run_qrv410({"--online", "1", "--set=tag=EARLY", "--json", "dump", "--set", "descriptor=LATE"}))["state"];
    EXPECT_EQ(state["__XDL__OnlineMode"], 1);
    EXPECT_EQ(state["tag"], "EARLY");
    EXPECT_EQ(state["descriptor"], "LATE");
    program_result missing_command = run_qrv410({"--online", "1"});
    EXPECT_EQ(missing_command.status, 2) << missing_command.out;
}

TEST(MenuCommand, StartsFromTheRootOfTheModeInForce) {
    EXPECT_EQ(parsed(run_qrv410({"menu", "--json"}))["name"], "root_menu_OFFLINE");
    EXPECT_EQ(parsed(run_qrv410({"menu", "--json", "--online", "1"}))["name"], "root_menu");
    EXPECT_EQ(parsed(run_qrv410({"menu", "--json", "--set", "__XDL__OnlineMode=2"}))["name"], "root_menu");
    program_result named = run_qrv410({"menu", "reset_menu"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("reset_menu"), std::string::npos) << named.out;
}

TEST(SetCommand, StoresTheValueAndSavesTheDataSetFile) {
    scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    ordered_json report = parsed(run_qrv410({"set", "bias", "1.5", "--dataset", file, "--json"}));
    EXPECT_EQ(report["variable"], "bias");
    EXPECT_EQ(report["value"], (ordered_json{{"R8", 1.5}}));
    EXPECT_EQ(report["changed"]["bias"], (ordered_json{{"before", {{"R8", 0.0}}}, {"after", {{"R8", 1.5}}}}));
    EXPECT_EQ(report["saved"], file);

    ordered_json saved = ordered_json::parse(tool_test::read_file(file));
    EXPECT_EQ(saved["bias"], 1.5);
    EXPECT_EQ(saved["tag"], "QRV410") << "the whole data set is saved";
    EXPECT_EQ(parsed(run_qrv410({"dump", "--json", "--dataset", file}))["state"]["bias"], 1.5);

    program_result text = run_qrv410({"set", "tag", "NEWTAG", "--dataset", file});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("tag"), std::string::npos);
    EXPECT_NE(text.out.find("NEWTAG"), std::string::npos);
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))["tag"], "NEWTAG");
    EXPECT_EQ(ordered_json::parse(tool_test::read_file(file))["bias"], 1.5);
}

struct bad_input {
    std::vector<std::string> arguments;
    const char* message;  // a part of what qrv410 says
};

class BadInput : public testing::TestWithParam<bad_input> {};

TEST_P(BadInput, IsRefusedWithExitStatusTwoAndAMessage) {
    program_result result = run_qrv410(GetParam().arguments);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BadInput,
    testing::Values(bad_input{{"dump", "--set", "nosuch=1"}, "\"nosuch\" is no variable"},
                    bad_input{{"dump", "--set", "sensor_type"}, "NAME=VALUE"},
                    bad_input{{"dump", "--set", "=3"}, "NAME=VALUE"},
                    bad_input{{"dump", "--set", "sensor_type=abc"}, "\"sensor_type\" holds an integer"},
                    bad_input{{"dump", "--set", "sensor_type=1.5"}, "\"sensor_type\" holds an integer"},
                    bad_input{{"dump", "--set", "measured_temp=warm"}, "\"measured_temp\" holds a number"},
                    bad_input{{"dump", "--set", "device_id=99999999999"}, "32-bit"},
                    bad_input{{"dump", "--online", "3"}, "--online"},
                    bad_input{{"frobnicate"}, "unknown command \"frobnicate\""},
                    bad_input{{}, "subcommand is required"},
                    bad_input{{"dump", "--lang", "xx"}, "--lang"},
                    bad_input{{"dump", "--json", "--trace", "widget:measured_temp"}, "unknown item kind \"widget\""},
                    bad_input{{"dump", "--json", "--trace", "variable"}, "ITEMKIND:NAME"},
                    bad_input{{"dump", "--json", "--trace", "menu:measured_temp"}, "no menu named \"measured_temp\""},
                    bad_input{{"show", "nosuch"}, "no item named \"nosuch\""},
                    bad_input{{"show", "pv", "--kind", "widget"}, "unknown item kind \"widget\""},
                    bad_input{{"show", "pv", "--kind", "variable"}, "no variable named \"pv\""},
                    bad_input{{"show", "measured_temp", "--fail-call", "0"}, "calls count from 1"},
                    bad_input{{"show", "measured_temp", "--fail-call=-2"}, "\"-2\" is no call number"},
                    bad_input{{"show", "measured_temp", "--fail-call", "two"}, "\"two\" is no call number"},
                    bad_input{{"show", "measured_temp", "--fail-call", "1", "--fail-with", "E_NOPE"}, "\"E_NOPE\" is no HRESULT"},
                    bad_input{{"show", "measured_temp", "--fail-call", "1", "--fail-with", "0x00000001"}, "is no failure code"},
                    bad_input{{"show", "measured_temp", "--fail-with", "E_FAIL"}, "requires --fail-call"},
                    bad_input{{"menu", "__XDL__status_display"}, "no menu named"},
                    bad_input{{"set", "nosuch", "1"}, "no variable named \"nosuch\""},
                    bad_input{{"set", "sensor_type", "abc"}, "cannot set sensor_type"},
                    bad_input{{"set", "bias"}, "VALUE is required"}));

TEST(DataSetFile, ThatIsRefusedNamesThePlaceAndIsNotOverwritten) {
    scratch_dir dir;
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
            if (std::string(command) == "set") arguments.insert(arguments.end(), {"bias", "2.5"});
            arguments.insert(arguments.end(), {"--dataset", file});
            program_result result = run_qrv410(arguments);
            EXPECT_EQ(result.status, 2) << bad.content;
            EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
            EXPECT_EQ(tool_test::read_file(file), bad.content);
        }
    }
    program_result missing = run_qrv410({"dump", "--dataset", (dir / "missing.json").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos) << missing.err;
}

TEST(ModuleFailure, IsExitStatusOneWithTheHresult) {
    scratch_dir dir;
    tool_test::write_file(dir / "not_a_library.so", "not a library");
    for (const std::string& module : {(dir / "absent.so").string(), (dir / "not_a_library.so").string()}) {
        program_result result = run_qrv410({"info", "--module", module});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("0x8"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(module), std::string::npos) << result.err;
    }
    const std::string absent = "QRV410_MODULE=" + (dir / "absent.so").string();
    program_result from_environment = run_qrv410({"info"}, {absent});
    EXPECT_EQ(from_environment.status, 1);
    EXPECT_NE(from_environment.err.find("absent.so"), std::string::npos) << from_environment.err;
    const std::string beside = (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string();
    EXPECT_EQ(run_qrv410({"info", "--module", beside}, {absent}).status, 0) << "--module goes before the environment";
}

TEST(Help, IsThereForEveryCommand) {
    for (const char* command : {"info", "dump", "show", "menu", "set"}) {
        program_result result = run_qrv410({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        for (const char* option : {"--module", "--dataset", "--online", "--set", "--lang", "--json"})
            EXPECT_NE(result.out.find(option), std::string::npos) << command << " --help lacks " << option;
    }
    EXPECT_NE(run_qrv410({"dump", "--help"}).out.find("--trace"), std::string::npos);
}

}  // namespace

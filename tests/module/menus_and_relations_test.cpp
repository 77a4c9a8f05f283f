// Menus and relations through their compute requests: every menu's label and entries, the
// entries that conditions add per state, the call order of an entry, the connection menu's
// member entries, relation contents, recomputation, and names of another kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refhost/menus_and_relations.h"
#include "variable_fixture.h"

namespace module_test {
namespace {

using refhost::i32;
using refhost::object_value;
using refhost::trace_value;

// Computes menus, unit relations and refresh relations in a test host and compares the resulting
// objects, and the calls recorded on the way, with fixed expectations. The usual path is to set
// the variable values, create an item by name and kind, run its compute, then flatten its entries
// or reference sets into plain words. Tests about call order and read counts run that same path
// inside a trace. Values have to be in place before the compute, because conditions are evaluated
// while the entries are being built. The fixture holds the latest item, so a returned reference is
// to be used before the next item is requested.
class menus_and_relations_test : public variable_test {
protected:
    // A fresh item of that name and kind, computed in the state through its kind's compute request.
    template <class Object>
    Object& computed(const char* name, host::item_kind kind, state values = {}) {
        // The state goes in first: compute reads the variables to decide on conditional entries,
        // so values set afterwards would show up at the next compute at the earliest.
        set_state(values);
        // Assigning here drops the fixture's hold on the previous item. A caller that needs two
        // objects at once must keep its own com_ptr to the first.
        last_object = host.create_item(name, kind);
        auto* object = refhost::object_of<Object>(last_object.get());
        host.compute(*object);
        return *object;
    }
    refhost::DDMenu& menu(const char* name, state values = {}) { return computed<refhost::DDMenu>(name, host::item_kind::menu, values); }

    // The entries in order, one word each: the item's name, "+q1" for qualifier 1 set to true.
    static std::string entries_of(const refhost::DDMenu& menu) {
        // Builds one string so that a mismatch in order, name or qualifier shows in a single
        // comparison. An entry for min_indicator with qualifier 1 true becomes "min_indicator+q1";
        // with the value false it would read "min_indicator+q1=false".
        std::string words;
        for (const auto& entry : menu.items->get()->entries) {
            if (!words.empty()) words += ' ';
            const refhost::DDItemRef* ref = entry->item_ref->get();
            // An entry without an item reference still yields a word, "-", so that the positions
            // of the entries after it stay visible.
            words += ref ? *ref->name : "-";
            for (const auto& [index, value] : entry->qualifiers) words.append("+q").append(std::to_string(index)).append(value ? "" : "=false");
        }
        return words;
    }
    // Also checks that each reference is of variable kind. The check is an EXPECT, so a wrong kind
    // is reported with its name and the full list is still returned for the caller's comparison.
    static std::vector<std::string> names_in(const refhost::DDItemRefSet* set) {
        std::vector<std::string> names;
        for (const auto& ref : set->entries) {
            EXPECT_EQ(*ref->kind, kind_variable) << *ref->name;
            names.push_back(*ref->name);
        }
        return names;
    }

    // Owns the item behind the plain reference that computed() returns; without it the reference
    // would outlive the local com_ptr.
    com_ptr<IUnknown> last_object;
};

// ---- every menu in a state where every conditional entry is present

struct menu_case {
    // Serves both as the item name to create and as the suffix of the generated test name, so it
    // must be unique in the table and limited to letters, digits and underscores.
    const char* name;
    // The raw label with its language parts still joined by "|", not the text chosen for one
    // language.
    const char* label;
    // Expected result of entries_of(): one space between words, order significant.
    const char* entries;
};

class every_menu : public menus_and_relations_test, public ::testing::WithParamInterface<menu_case> {};

TEST_P(every_menu, has_its_label_and_entries) {
    // Both switches are set together so that one state serves the whole table. Online mode 1
    // brings service_menu from 8 entries to 12, and sensor_type 10 brings calibration_menu from 8
    // to 9; menus without such conditions are unaffected.
    auto& computed_menu = menu(GetParam().name, {{"__XDL__OnlineMode", 1}, {"sensor_type", 10}});
    EXPECT_EQ(*computed_menu.label, GetParam().label);
    EXPECT_EQ(entries_of(computed_menu), GetParam().entries);
}

// The adjacent literals join without a separator, so each piece except the last must end in a
// space. The 42 names match the count expected for this menu in the count table further down.
const char* const upload_entries =
    "measured_temp output_current measured_unit unit temp_compensation input_filter rj_mode ext_rj_value bias sensor_type "
    "direction_output matrix_4ma_value matrix_20ma_value rtd_connection rtd_value_2_wire alarm_selection coeff_x0 coeff_x1 "
    "coeff_x2 coeff_x3 coeff_x4 diagnostic_code last_diagnostic_code configuration_changed min_indicator max_indicator "
    "default_values simulation_mode simulation_value product_code software_version kv_serial_no tag polling_address "
    "descriptor message date software_revision universal_revision hardware_revision security_locking "
    "__XDLsingleStorage_write_protect_offline";
// The same rule on trailing spaces applies. These are the 26 names present with sensor_type 10;
// with 0, 1 or 2 the menu has 25 entries.
const char* const download_entries =
    "nul_unit sensor_type measured_unit temp_compensation input_filter rj_mode ext_rj_value bias direction_output "
    "matrix_4ma_value matrix_20ma_value rtd_connection rtd_value_2_wire alarm_selection coeff_x0 coeff_x1 coeff_x2 coeff_x3 "
    "coeff_x4 simulation_mode simulation_value tag polling_address descriptor message date";

// A new menu needs a row here with its entries as they appear in online mode 1 with sensor_type
// 10. Labels are compared exactly, so the spaces in the upload_variables label count too.
INSTANTIATE_TEST_SUITE_P(
    menus, every_menu,
    ::testing::Values(
        menu_case{"__XDL__connection_menu", "Communication|de|Kommunikation",
                  "tag polling_address+q1 __XDL__DynAvailTime __XDL__StaticAvailTime __XDL__RefreshOnConnect"},
        menu_case{"HEADER", "QRV430", "security_locking diagnostic_code"},
        menu_case{"DTM_DIAGNOSIS_MENU", "Instrument health status|de|Gerätestatus", "diagnostic_code"},
        menu_case{"observe_menu", "Dynamic Variables|de|Beobachten", "measured_temp output_current temp_compensation"},
        menu_case{"trend_menu", "Process Trend|de|Trenddarstellung", "measured_temp temp_compensation"},
        menu_case{"lock_unlock_menu", "Lock/Unlock|de|Sperren/Freigeben", "security_locking write_protect"},
        menu_case{"reset_menu", "Reset|de|Zurücksetzen", "default_values"},
        menu_case{"simulation_menu", "Simulation|de|Simulation", "simulation_mode simulation_value"},
        menu_case{"diagnosis_menu", "Instrument health status|de|Gerätestatus", "diagnosis_menu_item"},
        menu_case{"diagnosis_menu_item", "Diagnosis|de|Diagnose", "device_status"},
        menu_case{"upload_variables", "       ", upload_entries},
        menu_case{"download_variables", "", download_entries},
        menu_case{"root_menu", "QRV410", "group_select_menu device_info_menu"},
        menu_case{"root_menu_OFFLINE", "QRV410", "group_select_menu_OFFLINE device_info_menu"},
        menu_case{"group_select_menu", "|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo",
                  "working_parameters_menu calibration_menu service_menu"},
        menu_case{"group_select_menu_OFFLINE", "|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo",
                  "working_parameters_menu calibration_menu service_menu_OFFLINE"},
        menu_case{"working_parameters_menu", "Working parameters|de|Arbeitsparameter",
                  "measured_temp temp_compensation input_filter rj_mode ext_rj_value bias"},
        menu_case{"calibration_menu", "Calibration|de|Grundabgleich",
                  "sensor_type measured_unit direction_output matrix_4ma_value matrix_20ma_value rtd_connection rtd_value_2_wire "
                  "alarm_selection user_linearisation_menu"},
        menu_case{"user_linearisation_menu", "User linearisation|de|User Linear.", "coeff_x0 coeff_x1 coeff_x2 coeff_x3 coeff_x4"},
        menu_case{"service_menu", "Service|de|Service",
                  "diagnostic_code last_diagnostic_code ST_Method_ResetLastDiagnostic min_indicator+q1 max_indicator+q1 "
                  "Method_ResetIndicators simulation_mode simulation_value security_locking configuration_changed+q1 "
                  "HO_Method_ResetConfigChanged_1 Method_Preset"},
        menu_case{"service_menu_OFFLINE", "Service|de|Service",
                  "diagnostic_code last_diagnostic_code ST_Method_ResetLastDiagnostic min_indicator+q1 max_indicator+q1 "
                  "Method_Preset simulation_mode simulation_value XDLsingleStorage__security_locking_OFFLINE "
                  "configuration_changed+q1 HO_Method_ResetConfigChanged_1"},
        menu_case{"device_info_menu", "Device Data|de|Geraete Daten",
                  "tag descriptor message date kv_serial_no __XDL__XDLsingleStorage_local_firmware_version "
                  "__XDL__XDLsingleStorage_loc_product_code universal_revision hardware_revision"},
        menu_case{"menuObserveTrend", "Observe", "measured_temp temp_compensation output_current"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(menus_and_relations_test, entries_refer_to_items_of_their_kind) {
    // Online mode 1 is needed for the full twelve entries; offline there would be eight and the
    // list of kinds below would not line up.
    auto& service = menu("service_menu", {{"__XDL__OnlineMode", 1}});
    std::vector<LONG> kinds;
    for (const auto& entry : service.items->get()->entries) kinds.push_back(*entry->item_ref->get()->kind);
    // Position by position with the service_menu row above: the methods stand at places 3, 6, 11
    // and 12, the rest are variables.
    EXPECT_EQ(kinds, (std::vector<LONG>{kind_variable, kind_variable, kind_method, kind_variable, kind_variable, kind_method,
                                        kind_variable, kind_variable, kind_variable, kind_variable, kind_method, kind_method}));
    // The first entry of root_menu is group_select_menu, which covers a reference from one menu to
    // another. This call replaces the item behind service, which is no longer used by then.
    EXPECT_EQ(*menu("root_menu").items->get()->entries.front()->item_ref->get()->kind, kind_menu);
}

// ---- entries that depend on current values

TEST_F(menus_and_relations_test, conditional_entries_follow_the_values_on_every_compute) {
    struct count_case {
        const char* menu;
        const char* variable;
        long value;
        std::size_t entries;
    };
    // Value 2 for the online mode shows that the test is for equality with 1, not for non-zero:
    // service_menu has 8 entries for 2 just as for 0. For download_variables the values 0, 1 and 2
    // each cost one entry, 26 against 25. The two upload_variables rows expect the same 42 under
    // different variables, as that menu has no conditions.
    const count_case cases[] = {
        {"service_menu", "__XDL__OnlineMode", 1, 12},       {"service_menu", "__XDL__OnlineMode", 0, 8},
        {"service_menu", "__XDL__OnlineMode", 2, 8},        {"service_menu_OFFLINE", "__XDL__OnlineMode", 1, 11},
        {"service_menu_OFFLINE", "__XDL__OnlineMode", 0, 8}, {"service_menu_OFFLINE", "__XDL__OnlineMode", 2, 8},
        {"calibration_menu", "sensor_type", 10, 9},          {"calibration_menu", "sensor_type", 3, 8},
        {"download_variables", "sensor_type", 3, 26},        {"download_variables", "sensor_type", 0, 25},
        {"download_variables", "sensor_type", 1, 25},        {"download_variables", "sensor_type", 2, 25},
        {"upload_variables", "sensor_type", 1, 42},          {"upload_variables", "__XDL__OnlineMode", 0, 42},
    };
    for (const auto& c : cases) {
        // Each row gets a newly created item, so a count cannot be influenced by entries left from
        // the row before.
        auto& computed_menu = menu(c.menu, {{c.variable, c.value}});
        EXPECT_EQ(computed_menu.items->get()->entries.size(), c.entries) << c.menu << " with " << c.variable << " = " << c.value;
    }
    // The same object computed again after the value changed.
    auto& service = menu("service_menu", {{"__XDL__OnlineMode", 1}});
    // Changes the state directly instead of through menu(), which would create a new item and so
    // miss the point of recomputing this one.
    set_state({{"__XDL__OnlineMode", 0}});
    host.compute(service);
    // A compute that appended to the old list would give 12 + 8 = 20 entries here; 8 shows that
    // the list was replaced.
    EXPECT_EQ(service.items->get()->entries.size(), 8u);
}

TEST_F(menus_and_relations_test, every_condition_reads_its_variable_afresh) {
    menu("download_variables");
    menu("service_menu");
    // Counts the value reads in one traced compute of the named menu. A condition that reused an
    // earlier result would lower the count, for example from 3 to 1 for download_variables.
    auto value_reads = [&](const char* name) {
        auto calls = calls_of(traced([&] { menu(name); }));
        return std::count(calls.begin(), calls.end(), "DDVariable.Value");
    };
    EXPECT_EQ(value_reads("download_variables"), 3) << "not 1, not 2 and not 0, each on its own read";
    EXPECT_EQ(value_reads("service_menu"), 3) << "three online tests; the last governs two entries";
    // One condition, matching the single entry by which the 9 and 8 of the count table differ.
    EXPECT_EQ(value_reads("calibration_menu"), 1);
    EXPECT_EQ(value_reads("upload_variables"), 0);
}

TEST_F(menus_and_relations_test, an_entry_is_made_referenced_qualified_then_added_with_zero_and_zero) {
    menu("service_menu_OFFLINE");
    auto entries = traced([&] { menu("service_menu_OFFLINE", {{"__XDL__OnlineMode", 0}}); });
    std::vector<std::string> calls = calls_of(entries);
    // Guards the iterator arithmetic below: begin() + 3 would be invalid on a shorter trace.
    ASSERT_GE(calls.size(), 4u);
    // The list is installed in the menu while still empty. Entries added later are therefore
    // already part of the menu, which is why a compute that fails halfway leaves the earlier ones
    // in place.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"DDMenu.SetLabel", "DDMenuItemList.CreateInstance", "DDMenu.SetItems"}));
    // The fourth entry (min_indicator) carries qualifier 1.
    std::vector<std::string> fourth;
    int added = 0;
    // Each Add closes one entry, so the number of Adds seen so far tells which entry a call
    // belongs to.
    for (const auto& entry : entries) {
        if (entry.class_name == "DDMenuItemList" && entry.op == "Add") {
            EXPECT_EQ(entry.args, (std::vector<trace_value>{object_value("DDMenuItem"), i32(0), i32(0)}));
            ++added;
            continue;
        }
        // With three Adds seen, the calls up to the next Add build the fourth entry. The Add
        // itself never gets here because of the continue above.
        if (added == 3) fourth.push_back(entry.class_name + "." + entry.op);
        if (entry.op == "SetQualifier") {
            EXPECT_EQ(entry.args, (std::vector<trace_value>{i32(1), true}));
        }
    }
    // The closing DDMenu.Items is the fetch of the list for the Add that follows, so the entry is
    // complete, qualifier included, before it enters the menu.
    EXPECT_EQ(fourth, (std::vector<std::string>{"DDMenuItem.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init",
                                                "DDMenuItem.SetItemRef", "DDMenuItem.SetQualifier", "DDMenu.Items"}));
    // Agrees with the 8 entries that the count table gives for this menu with online mode 0.
    EXPECT_EQ(added, 8);
}

TEST_F(menus_and_relations_test, the_connection_menu_takes_its_first_entries_from_the_members_of_dtmdata_on_every_compute) {
    // A first compute outside the trace, so that the counts below belong to a repeated one and
    // show that the members are resolved again.
    menu("__XDL__connection_menu");
    std::vector<std::string> calls = calls_of(traced([&] { menu("__XDL__connection_menu"); }));
    // Two entries come from the collection, tag and polling_address, and each resolves the
    // collection and then its member: two calls of either kind.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Kernel.ResolveCollection"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Kernel.ResolveCollectionMember"), 2);

    // A member that refers elsewhere moves the entry with it.
    refhost::item_object* dtm_data = host.find("DTMData", host::item_kind::collection);
    ASSERT_NE(dtm_data, nullptr);
    // The rename below acts on the members this compute leaves in the collection, so it has to
    // come after it.
    host.compute(*dtm_data);
    // The cast relies on the lookup above having asked for the collection kind. Just the name
    // inside the TAG member's reference changes; the member keeps its own name, so the menu still
    // finds it and its first entry becomes descriptor while polling_address stays.
    for (auto& member : static_cast<refhost::DDItemCollection*>(dtm_data)->members->get()->entries)
        if (*member->name == "TAG") member->item_ref->get()->name.set("descriptor");
    EXPECT_EQ(entries_of(menu("__XDL__connection_menu")),
              "descriptor polling_address+q1 __XDL__DynAvailTime __XDL__StaticAvailTime __XDL__RefreshOnConnect");
}

TEST_F(menus_and_relations_test, a_failing_condition_read_fails_the_menu_and_keeps_the_entries_before_it) {
    menu("calibration_menu");
    // A trial run that locates the read to be made to fail. Its call positions are valid for the
    // later run because both compute the same menu with the same default state.
    auto calls = calls_of(traced([&] { menu("calibration_menu"); }));
    auto read = std::find(calls.begin(), calls.end(), "Kernel.ResolveVariable");
    ASSERT_NE(read, calls.end());
    set_state({});
    // Creates the item by hand instead of through menu(), so that the model can be called directly
    // and its HRESULT compared.
    last_object = host.create_item("calibration_menu", host::item_kind::menu);
    auto* object = refhost::object_of<refhost::DDMenu>(last_object.get());
    com_ptr<IDDMenu> in = last_object.query<IDDMenu>();
    // The position in the vector counts from zero and the call number from one, hence the + 1: a
    // read found at index 40 is call 41. It is armed last, immediately before the compute under
    // test.
    host.trace().fail_call(static_cast<std::uint64_t>(read - calls.begin()) + 1, E_FAIL);
    auto name = text("calibration_menu");
    // Borrows the string from name, which must stay alive until the call below has returned.
    BSTR raw = name.get();
    IDDMenu* in_raw = in.get();
    IDDMenu* out = nullptr;
    EXPECT_EQ(model->ComputeMenuAttrs(&host.kernel(), &host.component_model(), &raw, &in_raw, &out), E_FAIL);
    // A returned interface pointer carries a reference that the caller has to release. After a
    // failure it may well be null, so it is checked first.
    if (out) out->Release();
    // The eight entries ahead of user_linearisation_menu, the ninth in the full list, were already
    // in the installed list when the read failed.
    EXPECT_EQ(object->items->get()->entries.size(), 8u);
}

// ---- relations

TEST_F(menus_and_relations_test, unit_relations_name_their_unit_and_dependents_in_order) {
    // The relation's name, the variable that holds the unit, and the dependents in the order in
    // which the set must list them.
    struct unit_case {
        const char* relation;
        const char* unit;
        std::vector<std::string> dependents;
    };
    // Vectors compare element by element, so the order is part of the expectation. It is not the
    // same everywhere: matrix_20ma_value comes before matrix_4ma_value here but after it in
    // reset_value_refresh, so the lists must not be sorted or unified.
    const unit_case cases[] = {
        {"measured_unit_relation", "measured_unit",
         {"measured_temp", "matrix_20ma_value", "matrix_4ma_value", "sensor_upper_limit", "sensor_lower_limit",
          "sensor_minimum_span", "min_indicator", "max_indicator", "temp_compensation", "ext_rj_value"}},
        {"unit_ohm_relation", "unit_ohm", {"rtd_value_2_wire"}},
        {"current_unit_relation", "current_unit", {"simulation_value"}},
    };
    for (const auto& c : cases) {
        auto& relation = computed<refhost::DDUnitRelation>(c.relation, host::item_kind::unit_relation);
        EXPECT_EQ(*relation.unit_variable->get()->name, c.unit) << c.relation;
        EXPECT_EQ(*relation.unit_variable->get()->kind, kind_variable) << c.relation;
        EXPECT_EQ(names_in(relation.dependents->get()), c.dependents) << c.relation;
        // Computed again, the same content: a new set, not a longer one.
        host.compute(relation);
        EXPECT_EQ(names_in(relation.dependents->get()), c.dependents) << c.relation;
    }
}

TEST_F(menus_and_relations_test, refresh_relations_name_their_triggers_and_refreshed_variables_in_order) {
    struct refresh_case {
        const char* relation;
        std::vector<std::string> triggers;
        std::vector<std::string> refreshed;
    };
    // The measured_unit_refresh list has bias as an eleventh name beyond the ten dependents of
    // measured_unit_relation, so the two cannot share one list. The last two rows mirror each
    // other: simulation_value and simulation_mode each refresh the other.
    const refresh_case cases[] = {
        {"unit_refresh", {"unit"}, {"temp_compensation", "ext_rj_value"}},
        {"measured_unit_refresh",
         {"measured_unit"},
         {"measured_temp", "matrix_20ma_value", "matrix_4ma_value", "sensor_upper_limit", "sensor_lower_limit",
          "sensor_minimum_span", "bias", "min_indicator", "max_indicator", "temp_compensation", "ext_rj_value"}},
        {"sensor_change",
         {"sensor_type"},
         {"measured_temp", "measured_unit", "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span",
          "matrix_20ma_value", "matrix_4ma_value", "bias", "temp_compensation", "ext_rj_value"}},
        {"reset_value_refresh",
         {"default_values"},
         {"tag", "polling_address", "descriptor", "kv_serial_no", "message", "date", "sensor_type", "unit", "measured_unit",
          "direction_output", "matrix_4ma_value", "matrix_20ma_value", "rtd_connection", "rtd_value_2_wire", "alarm_selection",
          "input_filter", "rj_mode", "ext_rj_value", "bias", "burst_command_number", "burst_mode_select", "simulation_mode",
          "simulation_value", "min_indicator", "max_indicator"}},
        {"matrix_4ma_value_refresh", {"matrix_4ma_value"}, {"matrix_20ma_value"}},
        {"sim_value_refresh", {"simulation_value"}, {"simulation_mode"}},
        {"sim_mode_refresh", {"simulation_mode"}, {"simulation_value"}},
    };
    for (const auto& c : cases) {
        auto& relation = computed<refhost::DDRefreshRelation>(c.relation, host::item_kind::refresh_relation);
        EXPECT_EQ(names_in(relation.triggers->get()), c.triggers) << c.relation;
        EXPECT_EQ(names_in(relation.refreshed->get()), c.refreshed) << c.relation;
        host.compute(relation);
        // Checks that the set is rebuilt, not extended: appending would turn the 25 names of
        // reset_value_refresh into 50.
        EXPECT_EQ(names_in(relation.refreshed->get()), c.refreshed) << c.relation;
    }
}

TEST_F(menus_and_relations_test, relation_sets_are_installed_before_their_references_are_added) {
    computed<refhost::DDRefreshRelation>("unit_refresh", host::item_kind::refresh_relation);
    std::vector<std::string> refresh;
    // Leaves out the calls on the references and sets themselves, so that what remains is the
    // relation's own sequence. A call on a class other than those two would still appear and break
    // the comparison.
    for (const auto& entry : traced([&] { computed<refhost::DDRefreshRelation>("unit_refresh", host::item_kind::refresh_relation); }))
        if (entry.class_name != "DDItemRef" && entry.class_name != "DDItemRefSet") refresh.push_back(entry.op);
    // After each setter the set is fetched once per reference added: unit_refresh has two
    // refreshed variables and one trigger, hence Refreshed twice and Triggers once.
    EXPECT_EQ(refresh, (std::vector<std::string>{"SetRefreshed", "Refreshed", "Refreshed", "SetTriggers", "Triggers"}));

    std::vector<std::string> unit_ops;
    for (const auto& entry : traced([&] { computed<refhost::DDUnitRelation>("unit_ohm_relation", host::item_kind::unit_relation); }))
        if (entry.class_name == "DDUnitRelation") unit_ops.push_back(entry.op);
    // With rtd_value_2_wire as the sole dependent, Dependents is fetched once. The unit variable
    // is set before the dependents.
    EXPECT_EQ(unit_ops, (std::vector<std::string>{"SetUnitVariable", "SetDependents", "Dependents"}));
}

TEST_F(menus_and_relations_test, a_name_of_another_kind_leaves_the_object_untouched) {
    struct other_kind_case {
        const char* name;
        host::item_kind kind;
    };
    // These names are known under a different kind from the one asked for: unit_refresh, for
    // instance, is a refresh relation and measured_temp a variable.
    const other_kind_case cases[] = {{"measured_unit_relation", host::item_kind::refresh_relation},
                                     {"unit_refresh", host::item_kind::unit_relation},
                                     {"__XDL__status_display", host::item_kind::menu},
                                     {"measured_temp", host::item_kind::menu}};
    for (const auto& c : cases) {
        com_ptr<IUnknown> object = host.create_item(c.name, c.kind);
        // Taken as the common base type, since the rows create objects of different classes.
        auto* item = refhost::object_of<refhost::item_object>(object.get());
        ASSERT_NE(item, nullptr);
        auto entries = traced([&] { host.compute(*item); });
        // Stricter than checking for unset fields: an empty trace means that the compute made no
        // recorded call at all, neither a setter nor a kernel lookup.
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}

}  // namespace
}  // namespace module_test

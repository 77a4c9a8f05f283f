// The eight Init* operations of the module's DDDataModel: what each registers with the host, in
// which order, with which host calls, and what a failing host call leaves behind.
#include "linked_module_fixture.h"

#include <set>
#include <span>

#include "module/commands/command_table.h"
#include "module/methods/method_table.h"
#include "module/presentation/presentation_tables.h"
#include "module/relations/relation_tables.h"
#include "module/variables/variable_table.h"

namespace module_test {
namespace {

using namespace refhost;
using host::item_kind;

using init_operation = HRESULT (IDDDataModel::*)(IComponentModel*, IDDItemRefList*, IDDItemRefList*);

// Converts each name in the table to UTF-8 and keeps the table's order, so the result can be
// compared element by element with what the host recorded. An empty table gives an empty vector.
template <class Entry>
std::vector<std::string> names_of(std::span<const Entry> table) {
    std::vector<std::string> names;
    for (const Entry& entry : table) names.push_back(platform::to_utf8(entry.name.view()));
    return names;
}

// The same projection for the host's side. Both overloads return plain string vectors, so one
// EXPECT_EQ between them checks names, order and count together.
std::vector<std::string> names_of(const std::vector<registered_item>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.name);
    return names;
}

// Each test gets its own fixture, and within one test the registry and both lists keep growing
// over successive init calls. Counts taken after several operations are therefore sums.
class initialisation : public linked_module_test {
protected:
    // Calls one operation through its member pointer with the host's own component model, command
    // list and relation list, so tables of operations can drive the tests. A test that needs a
    // null argument has to call the model directly instead.
    HRESULT init(init_operation operation) {
        return ((model.get()->*operation))(&host.component_model(), &host.command_list(), &host.relation_list());
    }
};

// ---- the item tables

struct item_table_case {
    // The kind is only a label for failure messages. The count and the first and last names are
    // written out by hand, independently of the table, so an item dropped from or moved to either
    // end of the table shows up.
    const char* kind;
    std::vector<std::string> names;
    std::size_t count;
    const char* first;
    const char* last;
};

// A change to a table's size or its end items must be repeated here. The counts add up to 103 + 24
// + 23 + 15 + 3 + 7 + 4 + 3 = 182, the total that the registration test below expects.
std::vector<item_table_case> table_cases() {
    return {
        {"variables", names_of(qrv::variable_kind::rows()), 103, "unique_device_type_code", "__XDL__PatchRev"},
        {"commands", names_of(qrv::command_kind::rows()), 24, "read_unique_identifier", "write_unit_parameter"},
        {"menus", names_of(qrv::menu_kind::rows()), 23, "__XDL__connection_menu", "menuObserveTrend"},
        {"methods", names_of(qrv::method_kind::rows()), 15, "recalc_offset_relative", "Method_ResetIndicators"},
        {"unit relations", names_of(qrv::unit_relation_kind::rows()), 3, "measured_unit_relation", "current_unit_relation"},
        {"refresh relations", names_of(qrv::refresh_relation_kind::rows()), 7, "unit_refresh", "sim_mode_refresh"},
        {"arrays", names_of(qrv::array_kind::rows()), 4, "variable_array_val", "transmitter_variables"},
        {"collections", names_of(qrv::collection_kind::rows()), 3, "DTMData", "sv"},
    };
}

TEST(item_tables, hold_every_item_once_in_registration_order) {
    for (const auto& c : table_cases()) {
        // Has to be a fatal check: front() and back() below need a non-empty vector. A wrong count
        // ends the whole test, so the kinds after it are not looked at in that run.
        ASSERT_EQ(c.names.size(), c.count) << c.kind;
        EXPECT_EQ(c.names.front(), c.first) << c.kind;
        EXPECT_EQ(c.names.back(), c.last) << c.kind;
        // A set drops duplicates, so its size equals the count only when no name occurs twice
        // within the kind. The same name under two different kinds is not checked here.
        EXPECT_EQ(std::set<std::string>(c.names.begin(), c.names.end()).size(), c.count) << c.kind << " names are unique";
        for (const auto& name : c.names)
            EXPECT_TRUE(!name.empty() && name.find_first_of(" \t") == std::string::npos) << c.kind << ": '" << name << "'";
    }
}

// ---- what registration leaves in the host

TEST_F(initialisation, registers_every_item_of_the_device_with_its_kind_in_table_order) {
    host.set_data_model(model);
    host.initialise();

    // The expected names come from the module's own tables, so this test checks that registration
    // follows the tables. What the tables contain is pinned separately by the hand-written counts
    // and end names above.
    const std::pair<item_kind, std::vector<std::string>> expected[] = {
        {item_kind::variable, names_of(qrv::variable_kind::rows())},
        {item_kind::command, names_of(qrv::command_kind::rows())},
        {item_kind::menu, names_of(qrv::menu_kind::rows())},
        {item_kind::method, names_of(qrv::method_kind::rows())},
        {item_kind::unit_relation, names_of(qrv::unit_relation_kind::rows())},
        {item_kind::refresh_relation, names_of(qrv::refresh_relation_kind::rows())},
        {item_kind::array, names_of(qrv::array_kind::rows())},
        {item_kind::collection, names_of(qrv::collection_kind::rows())},
    };
    std::size_t total = 0;
    for (const auto& [kind, names] : expected) {
        // Vectors are compared, not sets, so an item registered in a different position fails as
        // well as a missing or additional one.
        EXPECT_EQ(names_of(host.items(kind)), names) << "kind " << host::code_of(kind);
        total += names.size();
    }
    EXPECT_EQ(total, 182u);
    // The loop above asks only for the eight listed kinds. An item registered under some other
    // kind would pass it unnoticed, but would make the registry larger than the total.
    EXPECT_EQ(host.registry().entries().size(), total) << "no item of another kind";

    // Every item has its own new object and its own new reference.
    std::set<const void*> objects, refs;
    // Collects raw addresses while the registry still holds the items. Two entries sharing an
    // object or a reference would collapse into one set element and leave that set smaller than
    // 182.
    for (const auto& item : host.registry().entries()) {
        objects.insert(item.item);
        refs.insert(item.item->ref());
        EXPECT_EQ(item.item->ref()->kind.get(), host::code_of(item.kind));
        EXPECT_FALSE(item.item->computed) << item.name << ": registration computes nothing";
    }
    EXPECT_EQ(objects.size(), total);
    EXPECT_EQ(refs.size(), total);
}

TEST_F(initialisation, command_list_and_relation_list_hold_the_registered_references_in_order) {
    // Only these two operations are run, one for each list, so the exact sizes below, 24 and 10,
    // also show that neither operation adds entries to the other one's list.
    ASSERT_EQ(init(&IDDDataModel::InitCommands), S_OK);
    ASSERT_EQ(init(&IDDDataModel::InitRelations), S_OK);

    auto commands = host.items(item_kind::command);
    ASSERT_EQ(host.command_list().entries.size(), 24u);
    ASSERT_EQ(commands.size(), 24u);
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(host.command_list().entries[i].get(), commands[i].item->ref()) << "the same reference object, " << commands[i].name;

    const auto& relations = host.relation_list().entries;
    ASSERT_EQ(relations.size(), 10u);
    std::vector<LONG> kinds;
    // The kind is read from the reference in the list, not from the registry. The expected
    // sequence is three unit relations with code 6, then seven refresh relations with code 5.
    for (const auto& ref : relations) kinds.push_back(ref->kind.get());
    EXPECT_EQ(kinds, (std::vector<LONG>{6, 6, 6, 5, 5, 5, 5, 5, 5, 5}));
    // Joins the two kinds in the order in which the relation list must hold them, so index i means
    // the same relation on both sides. The size check above keeps the loop within the list.
    std::vector<registered_item> registered = host.items(item_kind::unit_relation);
    for (const auto& item : host.items(item_kind::refresh_relation)) registered.push_back(item);
    for (std::size_t i = 0; i < relations.size(); ++i)
        EXPECT_EQ(relations[i].get(), registered[i].item->ref()) << registered[i].name;
}

TEST_F(initialisation, menus_methods_arrays_and_collections_leave_both_lists_alone) {
    for (init_operation operation : {&IDDDataModel::InitMenus, &IDDDataModel::InitMethods, &IDDDataModel::InitArrays,
                                     &IDDDataModel::InitCollections}) {
        // The ASSERT inside the lambda leaves only the lambda. After a failed operation the test
        // goes on and checks whatever calls were traced up to that point.
        auto calls = calls_of(traced([&] { ASSERT_EQ(init(operation), S_OK); }));
        // The prefix includes the dot and matches any operation on either list, so even a call
        // that adds nothing would be reported. The empty lists checked afterwards could not show
        // that.
        for (const auto& call : calls) EXPECT_FALSE(call.starts_with("DDItemRefList.")) << call;
    }
    EXPECT_TRUE(host.command_list().entries.empty());
    EXPECT_TRUE(host.relation_list().entries.empty());
    // 45 entries in total, which shows that the four operations did register their items and did
    // not merely leave the lists alone.
    EXPECT_EQ(host.registry().entries().size(), 23u + 15u + 4u + 3u);
}

TEST_F(initialisation, edit_displays_register_nothing_and_call_nothing) {
    // Null arguments succeed here, unlike for the operations that use their host objects, because
    // this one has nothing to register and so never needs them.
    auto entries = traced([&] {
        EXPECT_EQ(init(&IDDDataModel::InitEditDisplays), S_OK);
        EXPECT_EQ(model->InitEditDisplays(nullptr, nullptr, nullptr), S_OK);
    });
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(host.registry().entries().empty());
}

// ---- per-item call order

// Checks that `entries` from `offset` on hold, for each name in turn, exactly `calls`, and that
// the item's reference carries its name and kind where it is passed: Init, the list's Add
// (appending: 0 and 0) and SetRef. Returns the offset after the items.
std::size_t expect_item_calls(const std::vector<trace_entry>& entries, std::size_t offset, const std::vector<std::string>& names,
                              LONG kind, const std::vector<std::string>& calls, const char* what) {
    for (const std::string& name : names) {
        // Checked before the block is copied, since the iterator range would otherwise run past
        // the end of the trace. The offset returned is then that of the first incomplete item.
        if (offset + calls.size() > entries.size()) {
            ADD_FAILURE() << what << ": the calls end before " << name;
            return offset;
        }
        std::vector<trace_entry> block(entries.begin() + static_cast<std::ptrdiff_t>(offset),
                                       entries.begin() + static_cast<std::ptrdiff_t>(offset + calls.size()));
        EXPECT_EQ(calls_of(block), calls) << what << " " << name;
        // Only calls that are handed the name or the reference have their arguments compared.
        // CreateInstance, Item, Registry and the registry's own Add fall through to continue, and
        // are checked by name and position alone.
        for (const trace_entry& entry : block) {
            std::vector<trace_value> expected;
            if (entry.op == "Init") expected = {name, i32(kind)};
            else if (entry.class_name == "DDItemRefList") expected = {ref_value(name, kind), i32(0), i32(0)};
            else if (entry.op == "SetRef") expected = {ref_value(name, kind)};
            else continue;
            EXPECT_EQ(entry.args, expected) << what << " " << name << " " << entry.class_name << "." << entry.op;
        }
        offset += calls.size();
    }
    return offset;
}

// One operation with the names it must register and the call sequence that repeats for each name.
// The trace should therefore be names times calls long, for example 24 commands with 8 calls each,
// or 192 entries.
struct order_case {
    const char* operation;
    init_operation init;
    std::vector<std::string> names;
    LONG kind;
    // The host calls for one item.
    std::vector<std::string> calls;
};

// Commands differ from the other kinds: their reference is created and put in the command list
// before the command object exists. The others create the object first, and the kinds in this
// table use no list.
TEST_F(initialisation, each_item_is_created_initialised_listed_bound_and_registered_in_this_order) {
    const order_case cases[] = {
        {"InitVariables", &IDDDataModel::InitVariables, names_of(qrv::variable_kind::rows()), kind_variable,
         {"DDVariable.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init", "DDVariable.SetRef", "DDVariable.Item",
          "ComponentModel.Registry", "DDItemRegistry.Add"}},
        {"InitCommands", &IDDDataModel::InitCommands, names_of(qrv::command_kind::rows()), kind_command,
         {"DDItemRef.CreateInstance", "DDItemRef.Init", "DDItemRefList.Add", "DDHartCommand.CreateInstance",
          "DDHartCommand.SetRef", "DDHartCommand.Item", "ComponentModel.Registry", "DDItemRegistry.Add"}},
        {"InitMenus", &IDDDataModel::InitMenus, names_of(qrv::menu_kind::rows()), kind_menu,
         {"DDMenu.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init", "DDMenu.SetRef", "DDMenu.Item",
          "ComponentModel.Registry", "DDItemRegistry.Add"}},
        {"InitMethods", &IDDDataModel::InitMethods, names_of(qrv::method_kind::rows()), kind_method,
         {"DDMethod.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init", "DDMethod.SetRef", "DDMethod.Item",
          "ComponentModel.Registry", "DDItemRegistry.Add"}},
        {"InitArrays", &IDDDataModel::InitArrays, names_of(qrv::array_kind::rows()), kind_array,
         {"DDArray.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init", "DDArray.SetRef", "DDArray.Item",
          "ComponentModel.Registry", "DDItemRegistry.Add"}},
        {"InitCollections", &IDDDataModel::InitCollections, names_of(qrv::collection_kind::rows()), kind_collection,
         {"DDItemCollection.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init", "DDItemCollection.SetRef",
          "DDItemCollection.Item", "ComponentModel.Registry", "DDItemRegistry.Add"}},
    };
    for (const auto& c : cases) {
        // Each operation is traced on its own, so every case starts at offset 0 although the host
        // keeps the items of the cases before it.
        auto entries = traced([&] { ASSERT_EQ(init(c.init), S_OK) << c.operation; });
        // Needed besides the per-item check, which stops after the last name and would not notice
        // surplus calls at the end of the trace.
        EXPECT_EQ(entries.size(), c.names.size() * c.calls.size()) << c.operation;
        expect_item_calls(entries, 0, c.names, c.kind, c.calls, c.operation);
    }
}

TEST_F(initialisation, relations_are_listed_before_they_are_bound_unit_relations_first) {
    const std::vector<std::string> unit = {"DDUnitRelation.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init",
                                           "DDItemRefList.Add", "DDUnitRelation.SetRef", "DDUnitRelation.Item",
                                           "ComponentModel.Registry", "DDItemRegistry.Add"};
    const std::vector<std::string> refresh = {"DDRefreshRelation.CreateInstance", "DDItemRef.CreateInstance", "DDItemRef.Init",
                                              "DDItemRefList.Add", "DDRefreshRelation.SetRef", "DDRefreshRelation.Item",
                                              "ComponentModel.Registry", "DDItemRegistry.Add"};
    auto entries = traced([&] { ASSERT_EQ(init(&IDDDataModel::InitRelations), S_OK); });
    // Both sequences have eight calls, so one size serves for both kinds: 10 relations make 80
    // entries. If one sequence gains a call, this product has to be split.
    ASSERT_EQ(entries.size(), 10 * unit.size());
    // The returned offset is where the refresh relations must begin. Three unit relations of eight
    // calls each put it at 24, and the seven refresh relations fill the rest up to 80.
    std::size_t offset =
        expect_item_calls(entries, 0, names_of(qrv::unit_relation_kind::rows()), kind_unit_relation, unit, "unit relation");
    expect_item_calls(entries, offset, names_of(qrv::refresh_relation_kind::rows()), kind_refresh_relation, refresh,
                      "refresh relation");
}

TEST_F(initialisation, references_carry_the_name_and_kind_and_lists_append) {
    auto entries = traced([&] { ASSERT_EQ(init(&IDDDataModel::InitCommands), S_OK); });
    // Guards the fixed indexes below. In a command's sequence entry 1 is the reference's Init,
    // entry 2 the list's Add and entry 4 SetRef; 0 and 3 are the two CreateInstance calls.
    ASSERT_GE(entries.size(), 8u);
    EXPECT_EQ(entries[1].args, (std::vector<trace_value>{"read_unique_identifier", i32(1)}));
    EXPECT_EQ(entries[2].args, (std::vector<trace_value>{ref_value("read_unique_identifier", 1), i32(0), i32(0)}));
    EXPECT_EQ(entries[4].args, (std::vector<trace_value>{ref_value("read_unique_identifier", 1)}));

    std::vector<std::string> initialised;
    for (const auto& entry : entries)
        if (entry.class_name == "DDItemRef" && entry.op == "Init") {
            // Fatal, because the next lines index both arguments.
            ASSERT_EQ(entry.args.size(), 2u);
            EXPECT_EQ(entry.args[1], i32(1));
            initialised.push_back(*entry.args[0].get_if<std::string>());
        }
    EXPECT_EQ(initialised, names_of(qrv::command_kind::rows()));
}

// ---- failures

TEST_F(initialisation, a_failing_host_call_ends_registration_with_its_result_and_keeps_what_was_registered) {
    // The top bit is set, so the value is negative as an HRESULT and counts as a failure. It is
    // distinctive enough to show that the host's own code is passed through and not replaced by a
    // general one.
    constexpr HRESULT injected = static_cast<HRESULT>(0x8004DEADu);
    // A variable takes seven host calls, so 38 calls cover five whole variables (35 calls) and
    // part of a sixth. The failure is meant to land inside an item, after some have been
    // completed.
    host.trace().fail_call(38, injected);
    std::vector<trace_entry> entries;
    HRESULT hr = S_OK;
    entries = traced([&] { hr = init(&IDDDataModel::InitVariables); });

    EXPECT_EQ(hr, injected);
    error_text info = take_error_info();
    EXPECT_TRUE(info.present);
    EXPECT_NE(info.description.find("injected failure"), std::string::npos) << info.description << ": the host's own error info";

    ASSERT_FALSE(entries.empty());
    // The failing call must be the last one traced, so the module neither continues with the next
    // variable nor makes further traced host calls to undo the earlier ones.
    EXPECT_EQ(entries.back().hr, injected) << "registration stops at the failing call";
    std::size_t added = 0;
    // Adds the boolean as 0 or 1 and counts only registrations that succeeded. The number is taken
    // from the trace, so the test does not depend on exactly which item the failure hits.
    for (const auto& entry : entries) added += entry.class_name == "DDItemRegistry" && entry.op == "Add" && SUCCEEDED(entry.hr);
    EXPECT_GT(added, 0u);
    EXPECT_LT(added, 103u);
    std::vector<std::string> first = names_of(qrv::variable_kind::rows());
    // Cuts the expected names down to the registered number. With five successful registrations,
    // the host must hold exactly the first five variables in table order.
    first.resize(added);
    EXPECT_EQ(names_of(host.items(item_kind::variable)), first) << "the items before the failure stay registered";
}

TEST_F(initialisation, refuses_missing_host_objects_before_calling_anything) {
    // Each call lacks one object that its operation uses: the component model, the command list or
    // the relation list. The empty trace shows that the arguments are checked before the first
    // item is created.
    auto entries = traced([&] {
        EXPECT_EQ(model->InitVariables(nullptr, &host.command_list(), &host.relation_list()), E_POINTER);
        EXPECT_EQ(model->InitCommands(&host.component_model(), nullptr, &host.relation_list()), E_POINTER);
        EXPECT_EQ(model->InitRelations(&host.component_model(), &host.command_list(), nullptr), E_POINTER);
    });
    EXPECT_TRUE(entries.empty());
    // Lists that a kind does not use may be missing.
    EXPECT_EQ(model->InitVariables(&host.component_model(), nullptr, nullptr), S_OK);
    EXPECT_EQ(model->InitMenus(&host.component_model(), nullptr, nullptr), S_OK);
}

TEST_F(initialisation, every_standard_menu_position_but_the_status_display_names_a_registered_menu) {
    ASSERT_EQ(init(&IDDDataModel::InitMenus), S_OK);
    com_ptr<IKernelInformation> info = module.create_kernel_information();
    // Positions 1 to 12 must each answer S_OK, even one without a menu, which gives an empty name
    // and is skipped. The string is declared inside the loop, so no name carries over from the
    // previous position.
    for (LONG menu_id = 1; menu_id <= 12; ++menu_id) {
        platform::bstr name;
        ASSERT_EQ(info->StdMenuEntry(menu_id, name.put()), S_OK);
        if (name.length() == 0 || utf8(name) == "__XDL__status_display") continue;
        // Looks up by name and kind together, so an item of another kind with the same name would
        // not satisfy the check.
        EXPECT_NE(host.find(utf8(name), item_kind::menu), nullptr) << utf8(name);
    }
}

}  // namespace
}  // namespace module_test

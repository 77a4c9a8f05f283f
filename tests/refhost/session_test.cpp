// A session: registry, Kernel resolution (with attributes computed on first use), values from the
// data set, initialisation through the module, class factories, and objects being freed.
#include <gtest/gtest.h>

#include <thread>

#include "platform/apartment.h"
#include "refhost/class_factories.h"
#include "tests/class_factory_requests.h"
#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;
using host::item_kind;

// Gives each test its own session and the helpers that fill it: make builds an object in the
// session's context, add creates and registers a named item, and add_element and add_member link
// items by reference. gtest constructs a new fixture for every test, so registrations, values and
// trace counts do not carry over. Tests that must choose for themselves when a session begins and
// ends use plain TEST and declare their own.
class host_session : public ::testing::Test {
protected:
    template <class T>
    com_ptr<T> make() {
        return make_object<T>(host.context());
    }
    // Fills in a reference from a name and a kind without looking in the registry, so tests can
    // also refer to items that were not registered, such as "missing" or "sv".
    com_ptr<DDItemRef> ref(const char* name, item_kind kind) {
        auto made = make<DDItemRef>();
        made->Init(text(name).get(), host::code_of(kind));
        return made;
    }
    // Registers a fresh item of the kind under the name.
    template <class T>
    com_ptr<T> add(const char* name, item_kind kind) {
        // create_item returns an item already bound to its name and kind, which the registry
        // requires. T must be the class that fits the kind. The temporary holding the new object
        // lives to the end of this statement, so item takes its own reference while the object is
        // still alive.
        com_ptr<T> item(object_of<T>(host.create_item(name, kind).get()));
        com_ptr<IDDItem> view;
        EXPECT_EQ(item->Item(view.put()), S_OK);
        EXPECT_EQ(host.registry().Add(view.get()), S_OK);
        return item;
    }
    // Stores an index and a reference, not the item itself, so the item may be registered later or
    // not at all; the lookup happens when the element is resolved. The element list is made on
    // first use and later calls append to it.
    void add_element(DDArray& array, LONG index, const char* name, item_kind kind) {
        if (!array.elements.get()) array.SetElements(make<DDArrayElementList>().get());
        auto element = make<DDArrayElement>();
        element->SetIndex(index);
        element->SetItemRef(ref(name, kind).get());
        // Add takes the address of an interface pointer, so the pointer needs a variable of its
        // own. The list has to hold its own reference, because the local one goes when this
        // function returns.
        IDDArrayElement* given = element.get();
        array.elements.get()->Add(&given, nullptr, nullptr);
    }
    // Works like add_element, but the key is a member name that is separate from the item's name:
    // "DIGITAL_VALUE" can lead to the item "measured_temp".
    void add_member(DDItemCollection& collection, const char* member_name, const char* name, item_kind kind) {
        if (!collection.members.get()) collection.SetMembers(make<DDItemCollectionMemberList>().get());
        auto member = make<DDItemCollectionMember>();
        member->SetName(text(member_name).get());
        member->SetItemRef(ref(name, kind).get());
        IDDItemCollectionMember* given = member.get();
        collection.members.get()->Add(&given);
    }
    // Reads the name through the item's reference, so that a caller can check which item it got
    // without knowing its concrete class.
    static std::string name_of(IDDItem* item) {
        com_ptr<IDDItemRef> r;
        EXPECT_EQ(item->Ref(r.put()), S_OK);
        return object_of<DDItemRef>(r.get())->name.get();
    }

    // As a fixture member the session outlives the locals of the test body, so their references
    // are released before the session ends.
    session host;
};

// ---- registry

TEST_F(host_session, registry_keeps_registration_order_and_finds_the_latest_of_a_name) {
    // "tag" is registered three times, twice as a variable and once as a menu: the kind is part of
    // the key, and a repeated name is added instead of replacing the earlier item.
    add<DDVariable>("tag", item_kind::variable);
    add<DDMenu>("tag", item_kind::menu);
    add<DDVariable>("descriptor", item_kind::variable);
    auto second = add<DDVariable>("tag", item_kind::variable);

    std::vector<std::string> variables;
    // Listing by kind leaves out the menu and keeps both variables called "tag", in the order they
    // were added.
    for (const registered_item& item : host.items(item_kind::variable)) variables.push_back(item.name);
    EXPECT_EQ(variables, (std::vector<std::string>{"tag", "descriptor", "tag"}));
    EXPECT_EQ(host.find("tag", item_kind::variable), second.get());
    EXPECT_EQ(host.find("tag", item_kind::menu)->kind(), item_kind::menu);
    // Names are compared with case, so "Tag" finds nothing although "tag" is there twice.
    EXPECT_EQ(host.find("Tag", item_kind::variable), nullptr);

    com_ptr<IDDItem> found;
    ASSERT_EQ(host.registry().Item(ref("tag", item_kind::variable).get(), found.put()), S_OK);
    EXPECT_EQ(object_of<DDVariable>(found.get()), second.get());
    // A name the registry does not hold is no error here: the call returns S_OK with a null item,
    // whereas the Kernel answers an unknown reference with E_INVALIDARG. found held a variable
    // before, so the old pointer must not survive the call.
    ASSERT_EQ(host.registry().Item(ref("missing", item_kind::variable).get(), found.put()), S_OK);
    EXPECT_FALSE(found);
}

TEST_F(host_session, registry_refuses_items_without_a_fitting_reference) {
    // make builds the object without a reference, unlike create_item, so this variable has no name
    // to be registered under.
    auto unbound = make<DDVariable>();
    com_ptr<IDDItem> view;
    unbound->Item(view.put());
    EXPECT_EQ(host.registry().Add(view.get()), E_INVALIDARG);

    auto menu = make<DDMenu>();
    // This item does have a name, but the kind in its reference says variable while the object is
    // a menu. Taking it would let a lookup for a variable return a menu.
    auto variable_ref = ref("oops", item_kind::variable);
    IDDItemRef* given = variable_ref.get();
    menu->SetRef(&given);
    menu->Item(view.put());
    EXPECT_EQ(host.registry().Add(view.get()), E_INVALIDARG);
    // Neither refused item may leave an entry behind.
    EXPECT_TRUE(host.registry().entries().empty());
}

TEST_F(host_session, created_items_are_bound_but_not_registered) {
    com_ptr<IUnknown> object = host.create_item("reset_menu", item_kind::menu);
    auto* menu = object_of<DDMenu>(object.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name(), "reset_menu");
    EXPECT_EQ(menu->ref()->kind.get(), host::code_of(item_kind::menu));
    // Creating alone does not make an item findable; the caller has to add it to the registry as a
    // second step.
    EXPECT_EQ(host.find("reset_menu", item_kind::menu), nullptr);
    // For a kind value it has no class for, create_item throws instead of returning null.
    EXPECT_THROW(host.create_item("x", item_kind{3}), platform::hresult_error);
}

// ---- Kernel

TEST_F(host_session, kernel_resolves_registered_items_and_fails_for_others) {
    auto variable = add<DDVariable>("measured_unit", item_kind::variable);
    auto array = add<DDArray>("variable_array_val", item_kind::array);
    auto method = add<DDMethod>("Method_Preset", item_kind::method);

    com_ptr<IDDVariable> resolved_variable;
    ASSERT_EQ(host.kernel().ResolveVariable(ref("measured_unit", item_kind::variable).get(), resolved_variable.put()), S_OK);
    // Resolving hands out the registered object itself and not a copy, so comparing the interface
    // pointers is enough.
    EXPECT_EQ(resolved_variable.get(), static_cast<IDDVariable*>(variable.get()));
    com_ptr<IDDArray> resolved_array;
    ASSERT_EQ(host.kernel().ResolveArray(ref("variable_array_val", item_kind::array).get(), resolved_array.put()), S_OK);
    EXPECT_EQ(resolved_array.get(), static_cast<IDDArray*>(array.get()));
    com_ptr<IDDMethod> resolved_method;
    ASSERT_EQ(host.kernel().ResolveMethod(ref("Method_Preset", item_kind::method).get(), resolved_method.put()), S_OK);

    EXPECT_EQ(host.kernel().ResolveVariable(ref("not_there", item_kind::variable).get(), resolved_variable.put()), E_INVALIDARG);
    // The error description names the item that could not be found. It is taken straight after the
    // failing call, because a later failure could replace it.
    EXPECT_NE(take_error_info().description.find("not_there"), std::string::npos);
    // A reference of another kind does not resolve as a variable.
    EXPECT_EQ(host.kernel().ResolveVariable(ref("variable_array_val", item_kind::array).get(), resolved_variable.put()), E_INVALIDARG);
    // The name is registered here but as a variable, so a collection reference to it must fail:
    // name and kind have to match together.
    com_ptr<IDDItemCollection> resolved_collection;
    EXPECT_EQ(host.kernel().ResolveCollection(ref("measured_unit", item_kind::collection).get(), resolved_collection.put()), E_INVALIDARG);
}

TEST_F(host_session, array_elements_and_collection_members_resolve_to_registered_items_or_null) {
    add<DDVariable>("temp_compensation", item_kind::variable);
    auto pv = add<DDItemCollection>("pv", item_kind::collection);
    add<DDVariable>("measured_temp", item_kind::variable);
    auto array = add<DDArray>("dynamic_variables", item_kind::array);
    add_element(*array.get(), 1, "pv", item_kind::collection);
    add_element(*array.get(), 2, "sv", item_kind::collection);  // sv is not registered
    add_element(*array.get(), 32, "temp_compensation", item_kind::variable);
    add_member(*pv.get(), "DIGITAL_VALUE", "measured_temp", item_kind::variable);
    // "read_pv" is not registered, so this member exists but leads to no item.
    add_member(*pv.get(), "RJ_COMMAND", "read_pv", item_kind::command);

    struct element_case {
        platform::variant index;
        const char* expected;  // null: no item
    };
    // Indexes match by numeric value and not by variant type: 32.0 finds the element with index
    // 32, while 1.5 is not rounded to 1 or 2. No element has index 6 or 0. Index 2 does have an
    // element, but its item "sv" is not registered, which gives null just the same.
    const element_case elements[] = {
        {platform::variant::from_i2(1), "pv"},
        {platform::variant::from_r8(32.0), "temp_compensation"},
        {platform::variant::from_i4(6), nullptr},
        {platform::variant::from_i2(2), nullptr},
        {platform::variant::from_r8(1.5), nullptr},
        {platform::variant(), nullptr},  // empty counts as 0
    };
    for (const element_case& c : elements) {
        com_ptr<IDDItem> found;
        ASSERT_EQ(host.kernel().ResolveArrayElement(array.get(), c.index.get(), found.put()), S_OK);
        if (c.expected) {
            ASSERT_TRUE(found) << c.expected;
            EXPECT_EQ(name_of(found.get()), c.expected);
        } else {
            EXPECT_FALSE(found);
        }
    }
    com_ptr<IDDItem> found;
    // A string is not converted, so "1" does not find element 1. A wrong type is an error, while
    // an index without an item is S_OK with null.
    EXPECT_EQ(host.kernel().ResolveArrayElement(array.get(), platform::variant::from_string(OLESTR("1")).get(), found.put()), DISP_E_TYPEMISMATCH);

    ASSERT_EQ(host.kernel().ResolveCollectionMember(pv.get(), platform::variant::from_string(OLESTR("DIGITAL_VALUE")).get(), found.put()), S_OK);
    ASSERT_TRUE(found);
    EXPECT_EQ(name_of(found.get()), "measured_temp");
    // Three ways to find nothing: a member name in the wrong case, a name no member has, and a
    // member whose item is not registered. Each gives S_OK and null.
    for (const OLECHAR* absent : {OLESTR("digital_value"), OLESTR("NOPE"), OLESTR("RJ_COMMAND")}) {
        ASSERT_EQ(host.kernel().ResolveCollectionMember(pv.get(), platform::variant::from_string(absent).get(), found.put()), S_OK);
        EXPECT_FALSE(found);
    }
    // The reverse of the array rule: members are looked up by string, so a number is a type
    // mismatch and is not taken as a position.
    EXPECT_EQ(host.kernel().ResolveCollectionMember(pv.get(), platform::variant::from_i2(1).get(), found.put()), DISP_E_TYPEMISMATCH);
}

TEST_F(host_session, items_are_computed_through_the_module_once_before_they_are_resolved) {
    auto model = fake_data_model::make();
    // Runs inside the outer ResolveVariable, while the item is marked as being computed. The
    // nested resolve must return at once with S_OK; if it called the module again, the two would
    // recurse without end. Its result becomes the result of the computation, so a failure here
    // would also show in the outer resolve.
    model->compute = [&](const char*, IKernel* kernel, const std::string& name, IUnknown*) {
        // A computation that resolves its own item again must not start over.
        com_ptr<IDDVariable> again;
        return kernel->ResolveVariable(ref(name.c_str(), item_kind::variable).get(), again.put());
    };
    host.set_data_model(model);
    add<DDVariable>("sensor_type", item_kind::variable);
    auto pv = add<DDItemCollection>("pv", item_kind::collection);
    auto array = add<DDArray>("dynamic_variables", item_kind::array);
    add_element(*array.get(), 1, "pv", item_kind::collection);

    com_ptr<IDDVariable> resolved;
    ASSERT_EQ(host.kernel().ResolveVariable(ref("sensor_type", item_kind::variable).get(), resolved.put()), S_OK);
    ASSERT_EQ(host.kernel().ResolveVariable(ref("sensor_type", item_kind::variable).get(), resolved.put()), S_OK);
    // Two resolves from the test and one from within the computation lead to a single call to the
    // module.
    EXPECT_EQ(model->calls, std::vector<std::string>{"ComputeVarAttrs sensor_type"});
    EXPECT_TRUE(object_of<DDVariable>(resolved.get())->computed);

    // Looking up an element computes the array and the item it finds.
    model->compute = nullptr;
    com_ptr<IDDItem> element;
    // The hook had to be cleared first, since it resolves every name as a variable and would fail
    // for the array and the collection. Without a hook the model still records the call and
    // succeeds.
    ASSERT_EQ(host.kernel().ResolveArrayElement(array.get(), platform::variant::from_i2(1).get(), element.put()), S_OK);
    // The array is computed before its element is looked up, and the collection that the element
    // refers to comes after it. "sensor_type" has no further entry because it takes no part in
    // this lookup.
    EXPECT_EQ(model->calls, (std::vector<std::string>{"ComputeVarAttrs sensor_type", "ComputeArrayAttrs dynamic_variables",
                                                      "ComputeCollectionAttrs pv"}));
    EXPECT_TRUE(pv->computed);
}

TEST_F(host_session, a_failing_computation_fails_the_resolve_and_is_tried_again_next_time) {
    auto model = fake_data_model::make();
    model->compute = [](const char*, IKernel*, const std::string&, IUnknown*) { return E_ACCESSDENIED; };
    host.set_data_model(model);
    auto variable = add<DDVariable>("bias", item_kind::variable);
    com_ptr<IDDVariable> resolved;
    // The module's own HRESULT comes back unchanged, and no item is handed out with half-computed
    // attributes.
    EXPECT_EQ(host.kernel().ResolveVariable(ref("bias", item_kind::variable).get(), resolved.put()), E_ACCESSDENIED);
    EXPECT_FALSE(resolved);
    // Both flags must be down after a failure. With computed left set, the next resolve would not
    // try again; with computing left set, it would take the item for one still in progress and
    // skip the module.
    EXPECT_FALSE(variable->computed);
    EXPECT_FALSE(variable->computing);
    model->compute = nullptr;
    EXPECT_EQ(host.kernel().ResolveVariable(ref("bias", item_kind::variable).get(), resolved.put()), S_OK);
    // The failed attempt and the repeated one are both recorded as calls.
    EXPECT_EQ(model->calls.size(), 2u);
}

TEST_F(host_session, compute_uses_the_operation_of_the_item_kind) {
    auto model = fake_data_model::make();
    host.set_data_model(model);
    // The two relation kinds go to operations ending in Specifier, the other kinds to ones ending
    // in Attrs, so the name cannot be formed from the kind by a single pattern.
    const std::pair<item_kind, const char*> kinds[] = {
        {item_kind::variable, "ComputeVarAttrs"},           {item_kind::command, "ComputeCmdAttrs"},       {item_kind::menu, "ComputeMenuAttrs"},
        {item_kind::method, "ComputeMethodAttrs"},          {item_kind::refresh_relation, "ComputeRefreshSpecifier"},
        {item_kind::unit_relation, "ComputeUnitSpecifier"}, {item_kind::array, "ComputeArrayAttrs"},      {item_kind::collection, "ComputeCollectionAttrs"}};
    for (auto [kind, op] : kinds) {
        com_ptr<IUnknown> item = host.create_item("x", kind);
        // compute works on the object directly, so the item need not be registered. Going through
        // the common base item_object lets one loop serve all these classes.
        host.compute(*object_of<item_object>(item.get()));
        EXPECT_EQ(model->calls.back(), std::string(op) + " x");
        EXPECT_TRUE(object_of<item_object>(item.get())->computed);
    }
}

// ---- stale attributes

TEST_F(host_session, a_value_change_makes_computed_items_stale_and_the_next_resolve_computes_them_afresh) {
    auto model = fake_data_model::make();
    // The attributes depend on the value read here, which is why a changed value must make them
    // stale. Validity is set for code 1 only; for other codes the hook leaves it alone, so an old
    // setting would show if it were not reset before a new computation.
    model->compute = [](const char*, IKernel*, const std::string&, IUnknown* object) -> HRESULT {
        com_ptr<IDDVariable> variable = com_ptr<IUnknown>(object).query<IDDVariable>();
        platform::variant value;
        if (HRESULT hr = variable->Value(value.put()); FAILED(hr)) return hr;
        // The label follows the unit code; code 1 alone makes the variable not valid.
        const SHORT code = value.type() == VT_I2 ? value.get().iVal : SHORT{-1};
        if (code == 1) {
            if (HRESULT hr = variable->SetValidity(VARIANT_FALSE); FAILED(hr)) return hr;
        }
        return variable->SetLabel(text(("unit " + std::to_string(code)).c_str()).get());
    };
    host.set_data_model(model);
    host.set_value("measured_unit", platform::variant::from_i2(1));
    auto unit = add<DDVariable>("measured_unit", item_kind::variable);
    auto unit_ref = ref("measured_unit", item_kind::variable);
    // Drops the resolved pointer at once: what matters is whether the module was called, and the
    // attributes are read through unit, which is the registered object itself.
    auto resolve = [&] {
        com_ptr<IDDVariable> resolved;
        EXPECT_EQ(host.kernel().ResolveVariable(unit_ref.get(), resolved.put()), S_OK);
    };

    resolve();
    resolve();
    EXPECT_EQ(model->calls.size(), 1u) << "no value changed: computed once";
    EXPECT_EQ(unit->label.get(), "unit 1");
    EXPECT_FALSE(unit->validity.get());

    // The change from 1 to 32 takes the path that does not call SetValidity. Validity can only be
    // true and untouched again if the attributes were put back to their defaults before the hook
    // ran.
    host.set_value("measured_unit", platform::variant::from_i2(32));
    resolve();
    EXPECT_EQ(model->calls.size(), 2u);
    EXPECT_EQ(unit->label.get(), "unit 32");
    EXPECT_TRUE(unit->validity.get()) << "nothing of the earlier values' attributes stays";
    EXPECT_FALSE(unit->validity.touched());

    // Any change counts, a whole data set too.
    host.set_value("tag", platform::variant::from_string(OLESTR("T1")));
    resolve();
    data_set replaced;
    replaced.set("measured_unit", platform::variant::from_i2(1));
    host.set_values(std::move(replaced));
    resolve();
    // The count goes 1 for the first resolve, 2 after the value 32, 3 after the change to "tag",
    // which this variable does not use, and 4 after the whole data set was replaced.
    EXPECT_EQ(model->calls.size(), 4u);
    EXPECT_EQ(unit->label.get(), "unit 1");
    EXPECT_FALSE(unit->validity.get());
}

// ---- requests to the module

// The HRESULT that a request to the module failed with (S_OK when it did not fail).
template <class Request>
HRESULT failure_of(Request&& request) {
    // Only hresult_error is turned into a code. Any other exception passes through and ends the
    // test instead of being taken for a result.
    try {
        request();
        return S_OK;
    } catch (const platform::hresult_error& failure) {
        return failure.code();
    }
}

// A module part that creates an item reference through the class factory and initialises it:
// two host calls, whose objects show which session they joined.
HRESULT make_reference(const std::string& name, com_ptr<IDDItemRef>& made) {
    // Returning early matters because made is empty when creation fails, and Init would then be
    // called through a null pointer. The code goes back to the session as the outcome of the
    // request.
    if (HRESULT hr = CoCreateInstance(CLSID_DDItemRef, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IDDItemRef>(), made.put_void()); FAILED(hr))
        return hr;
    return made->Init(text(name.c_str()).get(), 0);
}

TEST_F(host_session, validity_requests_and_method_bodies_take_the_path_of_computations) {
    // Without the registration CoCreateInstance would not find the class, and the hooks below
    // would fail before reaching a session.
    register_host_classes();
    auto model = fake_data_model::make();
    com_ptr<IDDItemRef> made;
    VARIANT_BOOL answer_given = VARIANT_FALSE;
    // The answer is written only after both host calls succeeded; on failure the HRESULT alone
    // counts.
    model->validity = [&](const char*, IKernel*, const std::string& name, IUnknown*, VARIANT_BOOL* answer) {
        HRESULT hr = make_reference(name, made);
        if (SUCCEEDED(hr)) *answer = answer_given;
        return hr;
    };
    // Kept only to compare identity, so it holds no reference; method_object keeps the object
    // alive until the comparison.
    IUnknown* body_object = nullptr;
    VARIANT_BOOL body_abort = 0;
    model->execute = [&](IKernel*, const std::string& name, IUnknown* object, VARIANT_BOOL in_abort) {
        body_object = object;
        body_abort = in_abort;
        return make_reference(name, made);
    };
    host.set_data_model(model);
    session newer;  // made later: the requests of `host` must not create into it
    host.trace().set_tracing(true);

    com_ptr<IUnknown> variable_object = host.create_item("bias", item_kind::variable);
    auto* variable = object_of<DDVariable>(variable_object.get());
    com_ptr<IUnknown> method_object = host.create_item("Method_Preset", item_kind::method);
    auto* method = object_of<DDMethod>(method_object.get());
    EXPECT_FALSE(host.compute_validity(*variable));
    answer_given = VARIANT_TRUE;
    EXPECT_TRUE(host.compute_validity(*method));
    host.execute_method(*method, true);
    EXPECT_EQ(body_object, method->unknown());
    EXPECT_EQ(body_abort, VARIANT_TRUE);
    EXPECT_EQ(model->calls, (std::vector<std::string>{"ComputeVarValidity bias", "ComputeMethodValidity Method_Preset",
                                                      "ExecuteMethodBody Method_Preset"}));
    EXPECT_EQ(object_of<DDItemRef>(made.get())->context(), host.context());
    std::vector<std::string> traced;
    for (const trace_entry& entry : host.trace().entries()) traced.push_back(entry.receiver + "." + entry.op);
    // Three requests with two host calls each give six entries, all in this session, while the
    // newer session counts none.
    EXPECT_EQ(traced, (std::vector<std::string>{"DDItemRef.CreateInstance", "DDItemRef.Init", "DDItemRef.CreateInstance", "DDItemRef.Init",
                                                "DDItemRef.CreateInstance", "DDItemRef.Init"}));
    EXPECT_EQ(newer.trace().calls(), 0u);

    // Fault injection counts their calls as it counts a computation's.
    host.trace().fail_call(2, E_OUTOFMEMORY);
    // The position counts from the moment fail_call is set, not from the session's start: six
    // calls were already made, and 2 means the second from now. That is Init, after CreateInstance
    // has succeeded.
    EXPECT_EQ(failure_of([&] { host.compute_validity(*variable); }), E_OUTOFMEMORY);
    // Position 1 hits CreateInstance, so the method body returns before it reaches Init.
    host.trace().fail_call(1, E_ACCESSDENIED);
    EXPECT_EQ(failure_of([&] { host.execute_method(*method); }), E_ACCESSDENIED);
}

TEST_F(host_session, a_validity_answer_that_is_no_boolean_and_requests_of_the_wrong_kind_fail) {
    auto model = fake_data_model::make();
    VARIANT_BOOL answer_given = 1;  // C++ true, not VARIANT_TRUE
    model->validity = [&](const char*, IKernel*, const std::string&, IUnknown*, VARIANT_BOOL* answer) {
        *answer = answer_given;
        return S_OK;
    };
    host.set_data_model(model);
    com_ptr<IUnknown> variable = host.create_item("bias", item_kind::variable);
    // Written out instead of using failure_of, because the message is checked as well as the code.
    // VARIANT_TRUE is -1, so 1 is neither of the two Boolean values.
    try {
        host.compute_validity(*object_of<item_object>(variable.get()));
        ADD_FAILURE() << "an answer of 1 was taken";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), E_UNEXPECTED);
        EXPECT_NE(std::string(failure.what()).find("answered 1, which is no Boolean"), std::string::npos) << failure.what();
    }

    com_ptr<IUnknown> command = host.create_item("read_pv", item_kind::command);
    // A command has no validity operation and a variable has no body to execute. Both are refused
    // on the host side, so the call list below still holds just the first request.
    EXPECT_EQ(failure_of([&] { host.compute_validity(*object_of<item_object>(command.get())); }), E_INVALIDARG);
    EXPECT_EQ(failure_of([&] { host.execute_method(*object_of<item_object>(variable.get())); }), E_INVALIDARG);
    EXPECT_EQ(model->calls, std::vector<std::string>{"ComputeVarValidity bias"}) << "a request of the wrong kind never reaches the module";
}

// ---- two sessions

// A module whose variable computation creates a type description through the class factory and
// installs it, so that the type description shows the session it joined.
com_ptr<fake_data_model> creating_model() {
    auto model = fake_data_model::make();
    // CoCreateInstance is given no session, so the new object can only join one through the
    // request being processed. Installing it in the variable keeps it alive after the hook
    // returns, so the test can read its context.
    model->compute = [](const char*, IKernel*, const std::string&, IUnknown* object) -> HRESULT {
        com_ptr<IDDTypeSpec> type;
        HRESULT hr = CoCreateInstance(CLSID_DDTypeSpec, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IDDTypeSpec>(), type.put_void());
        if (FAILED(hr)) return hr;
        return com_ptr<IUnknown>(object).query<IDDVariable>()->SetTypeSpec(type.get());
    };
    return model;
}

// Computes a new variable in the session: the session its type description joined, and the own
// calls the session counted meanwhile.
std::pair<std::shared_ptr<call_environment>, std::uint64_t> computed_in(session& host) {
    com_ptr<IUnknown> object = host.create_item("bias", item_kind::variable);
    auto* variable = object_of<DDVariable>(object.get());
    // The count is taken after create_item, so the difference covers the computation alone.
    std::uint64_t before = host.trace().calls();
    host.compute(*variable);
    // The context is returned as a shared_ptr and stays valid although the variable and its type
    // description are released on return.
    return {variable->type_spec.get()->context(), host.trace().calls() - before};
}

TEST(two_sessions, interleaved_on_one_thread_each_request_creates_into_its_own_session) {
    register_host_classes();
    session first, second;  // second is the newest
    first.set_data_model(creating_model());
    second.set_data_model(creating_model());
    // The older session goes first: if creation simply joined the newest session, the first round
    // would already land in second. Returning to first shows that the request for second left
    // nothing switched over.
    for (session* host : {&first, &second, &first}) {
        // The other session's count is noted beforehand, so a call that strays into it shows even
        // when the right session's count looks correct.
        std::uint64_t other_before = (host == &first ? second : first).trace().calls();
        auto [joined, calls] = computed_in(*host);
        EXPECT_EQ(joined, host->context());
        EXPECT_EQ(calls, 2u) << "CreateInstance and SetTypeSpec";
        EXPECT_EQ((host == &first ? second : first).trace().calls(), other_before);
    }
}

TEST(two_sessions, on_two_threads_each_request_creates_into_its_own_session) {
    register_host_classes();
    constexpr int rounds = 200;
    // Results are counted and checked later in the main thread. Each thread writes only its own
    // two counters, and they are read after join, so no lock is needed.
    auto run = [](int& wrong_session, std::uint64_t& calls) {
        // Declared first so that COM is initialised on this thread before the session exists, and
        // is left only after the session has been destroyed.
        platform::com_apartment apartment;
        register_host_classes();  // in this thread's apartment
        session host;
        host.set_data_model(creating_model());
        for (int i = 0; i < rounds; ++i) {
            auto [joined, counted] = computed_in(host);
            if (joined != host.context()) ++wrong_session;
            calls += counted;
        }
    };
    int wrong_a = 0, wrong_b = 0;
    std::uint64_t calls_a = 0, calls_b = 0;
    // std::thread copies its arguments, so std::ref is needed for the counters to reach the
    // variables above.
    std::thread a(run, std::ref(wrong_a), std::ref(calls_a)), b(run, std::ref(wrong_b), std::ref(calls_b));
    a.join();
    b.join();
    EXPECT_EQ(wrong_a + wrong_b, 0);
    // Each computation makes two host calls, CreateInstance and SetTypeSpec, so 200 rounds give
    // 400.
    EXPECT_EQ(calls_a, 2u * rounds);
    EXPECT_EQ(calls_b, 2u * rounds);
}

// ---- values, diagnostics, services

TEST_F(host_session, variable_value_is_the_data_set_value_of_its_name) {
    host.set_value("sensor_type", platform::variant::from_i2(3));
    auto variable = add<DDVariable>("sensor_type", item_kind::variable);
    auto unknown = add<DDVariable>("bias", item_kind::variable);
    platform::variant value;
    ASSERT_EQ(variable->Value(value.put()), S_OK);
    EXPECT_EQ(value.type(), VT_I2);
    EXPECT_EQ(value.get().iVal, 3);
    host.set_value("sensor_type", platform::variant::from_string(OLESTR("text")));
    // The variable keeps no copy of the value it returned earlier: a later read sees the new value
    // and its new type, here a string in place of a number.
    ASSERT_EQ(variable->Value(value.put()), S_OK);
    EXPECT_EQ(value.type(), VT_BSTR);
    // A variable without a value in the data set reads as empty with S_OK. The string that value
    // still holds from the last read must be replaced.
    ASSERT_EQ(unknown->Value(value.put()), S_OK);
    EXPECT_EQ(value.type(), VT_EMPTY);

    host.set_value("not_a_variable", platform::variant::from_i2(1));
    // Lists values that no registered variable bears. "bias" is the opposite case, a variable
    // without a value, and does not appear.
    EXPECT_EQ(host.unregistered_value_names(), std::vector<std::string>{"not_a_variable"});
}

TEST_F(host_session, component_model_hands_out_registry_and_diagnostics_and_method_services_only_to_a_running_method) {
    com_ptr<IDDDiagnostics> sink;
    ASSERT_EQ(host.component_model().Diagnostics(sink.put()), S_OK);
    sink->AddMessage(text("first").get());
    sink->AddMessage(text("second").get());
    EXPECT_EQ(host.messages(), (std::vector<std::string>{"first", "second"}));
    com_ptr<IDDItemRegistry> registry;
    ASSERT_EQ(host.component_model().Registry(registry.put()), S_OK);
    // The session's own registry is handed out, not a copy. The cast picks the interface part of
    // the object, so that like pointers are compared.
    EXPECT_EQ(registry.get(), static_cast<IDDItemRegistry*>(&host.registry()));
    com_ptr<IDDMethodServices> services;
    // No method is being executed at this point, so naming one is not enough to get its services.
    EXPECT_EQ(host.component_model().MethodServices(nullptr, text("Method_Preset").get(), services.put()), E_UNEXPECTED);
    EXPECT_FALSE(services);
}

TEST_F(host_session, initialise_makes_the_eight_init_calls_in_order_with_the_session_lists) {
    auto model = fake_data_model::make();
    // Runs for each Init call, so the pointers are checked every time: all calls must receive the
    // same component model and the same two lists.
    model->init = [&](const char*, IComponentModel* component_model, IDDItemRefList* commands, IDDItemRefList* relations) {
        EXPECT_EQ(component_model, static_cast<IComponentModel*>(&host.component_model()));
        EXPECT_EQ(commands, static_cast<IDDItemRefList*>(&host.command_list()));
        EXPECT_EQ(relations, static_cast<IDDItemRefList*>(&host.relation_list()));
        return S_OK;
    };
    host.set_data_model(model);
    host.initialise();
    EXPECT_EQ(model->calls, (std::vector<std::string>{"InitVariables", "InitCommands", "InitMenus", "InitEditDisplays", "InitMethods",
                                                      "InitRelations", "InitArrays", "InitCollections"}));

    // Emptied so that the last entry tells where the second run stopped.
    model->calls.clear();
    model->init = [](const char* op, IComponentModel*, IDDItemRefList*, IDDItemRefList*) {
        return std::string(op) == "InitMenus" ? E_FAIL : S_OK;
    };
    try {
        host.initialise();
        FAIL() << "a failing Init* call must fail initialise";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), E_FAIL);
    }
    // "InitMenus" is third in the order; had initialise gone on after the failure, one of the five
    // later calls would stand last.
    EXPECT_EQ(model->calls.back(), "InitMenus");
}

// ---- class factories

TEST(host_class_factories, create_objects_of_the_current_session_as_traced_host_calls) {
    register_host_classes();
    register_host_classes();  // a second registration changes nothing
    // No request is running in this test, so objects created through COM join this session as the
    // current one.
    session host;
    host.trace().set_tracing(true);
    com_ptr<IDDVariable> variable = platform::create_instance<IDDVariable>(CLSID_DDVariable);
    auto* made = object_of<DDVariable>(variable.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->context(), host.context());
    // One CoCreateInstance shows up as one traced host call, with the created object recorded as
    // its result.
    ASSERT_EQ(host.trace().entries().size(), 1u);
    EXPECT_EQ(host.trace().entries()[0].class_name, "DDVariable");
    EXPECT_EQ(host.trace().entries()[0].op, "CreateInstance");
    EXPECT_EQ(host.trace().entries()[0].result, object_value("DDVariable"));

    const std::pair<CLSID, const char*> classes[] = {{CLSID_DDItemRef, "DDItemRef"},     {CLSID_DDTypeSpec, "DDTypeSpec"},
                                                      {CLSID_DDByteString, "DDByteString"}, {CLSID_DDItemRefSet, "DDItemRefSet"},
                                                      {CLSID_DDMethod, "DDMethod"},       {CLSID_DDDataItem, "DDDataItem"}};
    for (const auto& [clsid, name] : classes) {
        com_ptr<IUnknown> object = platform::create_instance<IUnknown>(clsid);
        EXPECT_STREQ(object_of<host_object>(object.get())->class_name(), name);
    }

    // The injected failure hits the next host call, which is the factory's CreateInstance. Its
    // code must reach the caller of CoCreateInstance and leave the pointer empty.
    host.trace().fail_call(1, E_OUTOFMEMORY);
    com_ptr<IDDTypeSpec> failed;
    EXPECT_EQ(CoCreateInstance(CLSID_DDTypeSpec, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IDDTypeSpec>(), failed.put_void()),
              E_OUTOFMEMORY);
    EXPECT_FALSE(failed);
}

// What CreateInstance leaves in the caller's pointer (started at a value of its own, so that a
// pointer left as it was shows); a request refused before anything is made is no host call.
TEST(host_class_factories, create_instance_fills_the_pointer_only_with_the_interface_asked_for) {
    register_host_classes();
    session host;
    host.trace().set_tracing(true);
    com_ptr<IClassFactory> factory;
    // The factory is fetched once and called directly, so that the results show its own handling
    // of an outer object or a null pointer and not that of CoCreateInstance.
    ASSERT_EQ(CoGetClassObject(CLSID_DDVariable, CLSCTX_INPROC_SERVER, nullptr, platform::iid_of<IClassFactory>(), factory.put_void()), S_OK);
    // Creating this object is a host call too, but it happens before the loop clears the trace and
    // notes the count, so it does not disturb the figures.
    com_ptr<IUnknown> outer = platform::create_instance<IUnknown>(CLSID_DDItemRef);
    for (const factory_test::create_request& r :
         factory_test::create_requests(outer.get(), platform::iid_of<IDDMenu>(), platform::iid_of<IDDVariable>())) {
        SCOPED_TRACE(r.title);
        host.trace().clear();
        const std::uint64_t calls_before = host.trace().calls();
        void* object = factory_test::untouched;
        EXPECT_EQ(factory->CreateInstance(r.outer, r.iid, r.null_pointer ? nullptr : &object), r.expected);
        // Whether an object was made and whether the request succeeded are separate questions: a
        // request that got as far as making one is counted and traced even if its result is a
        // failure, and the entry carries that result.
        EXPECT_EQ(host.trace().calls() - calls_before, r.makes_object ? 1u : 0u);
        ASSERT_EQ(host.trace().entries().size(), r.makes_object ? 1u : 0u);
        if (r.makes_object) {
            EXPECT_EQ(host.trace().entries()[0].hr, r.expected);
        }
        // With a null pointer there was nowhere to store a result, so there is nothing more to
        // look at.
        if (r.null_pointer) continue;
        if (FAILED(r.expected)) {
            // The pointer began at the untouched marker, so null here proves that the factory
            // cleared it on failure.
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        // attach takes over the reference that CreateInstance handed out instead of adding
        // another, so the object is released once, at the end of this round.
        auto made = com_ptr<IUnknown>::attach(static_cast<IUnknown*>(object));
        EXPECT_NE(object_of<DDVariable>(made.get()), nullptr);
        // Points into the trace entry, so it may only be used until the next round clears the
        // trace.
        const trace_object* described = host.trace().entries()[0].result.get_if<trace_object>();
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(described->class_name, "DDVariable");
        EXPECT_EQ(described->identity, reinterpret_cast<trace_identity>(object)) << "traced as the pointer handed out";
    }
}

TEST(host_class_factories, creating_without_a_session_fails) {
    // With the class registered COM does find the factory, so the error below comes from there
    // being no session to join and not from an unknown class.
    register_host_classes();
    com_ptr<IDDVariable> variable;
    EXPECT_EQ(CoCreateInstance(CLSID_DDVariable, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IDDVariable>(), variable.put_void()),
              E_UNEXPECTED);
}

// ---- lifetime

TEST(host_lifetime, every_object_is_freed_when_the_session_ends_and_the_last_reference_goes) {
    // Counts are compared with this starting figure instead of zero, so objects already alive
    // before the test do not matter.
    const long before = live_objects();
    com_ptr<IDDVariable> kept;
    {
        // Declared first in the block and therefore destroyed last, after the local pointers to
        // its objects have been released.
        session host;
        auto model = fake_data_model::make();
        host.set_data_model(model);
        auto variable = com_ptr<DDVariable>(object_of<DDVariable>(host.create_item("bias", item_kind::variable).get()));
        host.registry().add(*variable.get());
        // An action list that refers back into the registry, an installed type description, a view.
        auto actions = make_object<DDItemRefList>(host.context());
        auto method_ref = make_object<DDItemRef>(host.context());
        actions->Add(method_ref.get(), 0, 0);
        variable->SetPostEditActions(actions.get());
        com_ptr<IDDItem> view;
        variable->Item(view.put());
        host.registry().Add(view.get());
        host.command_list().Add(variable->ref(), 0, 0);
        // The one reference that outlives the block; declared outside, it alone keeps the variable
        // alive once the session has gone.
        kept = com_ptr<IDDVariable>(variable.get());
        EXPECT_GT(live_objects(), before);
    }
    // An object kept past its session still works (its context lives on, emptied).
    EXPECT_EQ(kept->SetLabel(text("still here").get()), S_OK);
    platform::variant value;
    EXPECT_EQ(kept->Value(value.put()), S_OK);
    EXPECT_EQ(value.type(), VT_EMPTY);
    // This must come before the final count, because the kept variable is still alive until here.
    // If objects still held each other in a circle, the count would stay above the starting
    // figure.
    kept = nullptr;
    EXPECT_EQ(live_objects(), before);
}

}  // namespace
}  // namespace refhost_test

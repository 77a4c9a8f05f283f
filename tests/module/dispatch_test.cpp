// Compute requests through the loaded library for names the module does not know, the items
// it has none of (edit displays, write-as-one relations), validity read back from the object,
// method bodies, compiler attributes, and the argument checks.
#include "module_fixture.h"

#include <functional>

namespace module_test {
namespace {

using namespace refhost;
using host::item_kind;

// What a compute operation did with the object it was handed.
struct compute_outcome {
    // E_FAIL and the cleared flags are what a test sees if the call never ran, so a skipped call
    // can't pass for an S_OK answer.
    HRESULT hr = E_FAIL;
    bool answered_the_same_object = false;
    bool answered_null = false;
    bool obj_left_in_place = false;
};

using compute_call = std::function<compute_outcome(IDDDataModel&, IKernel*, IComponentModel*, BSTR*, IUnknown* obj)>;

// Wraps an operation so that calls on different interfaces fit one table. Item is deduced from the
// member pointer: IDDVariable for ComputeVarAttrs, plain IUnknown for ComputeEditDisplayAttrs. The
// wrapper queries the object for that interface, makes the call and reduces the returned pointers
// to flags.
template <class Item>
compute_call call_of(HRESULT (IDDDataModel::*operation)(IKernel*, IComponentModel*, BSTR*, Item**, Item**)) {
    return [operation](IDDDataModel& model, IKernel* kernel, IComponentModel* component_model, BSTR* name, IUnknown* obj) {
        com_ptr<Item> item;
        // Without an object item stays empty, but &in is still a valid address, so the operation
        // meets a null object and not a null argument.
        if (obj) item = com_ptr<IUnknown>(obj).query<Item>();
        Item* in = item.get();
        // Starting from null would make a result that was never written look like a null answer;
        // this value can't be mistaken for one.
        Item* out = reinterpret_cast<Item*>(0x1);
        compute_outcome outcome;
        outcome.hr = (model.*operation)(kernel, component_model, name, &in, &out);
        // The object is passed by address, so the operation could replace it; the pointer must
        // still be the one handed in.
        outcome.obj_left_in_place = in == item.get();
        if (SUCCEEDED(outcome.hr)) {
            auto result = com_ptr<Item>::attach(out);
            // An empty result doesn't count as the same object, even when none was handed in: null
            // in and null out sets answered_null alone.
            outcome.answered_the_same_object = result && result == item;
            outcome.answered_null = !result;
        }
        return outcome;
    };
}

struct compute_case {
    const char* operation;
    item_kind kind;
    compute_call call;
    const char* wrong_case;  // an item name of the device with its case changed
};

std::vector<compute_case> compute_cases() {
    return {
        {"ComputeVarAttrs", item_kind::variable, call_of(&IDDDataModel::ComputeVarAttrs), "Measured_Temp"},
        {"ComputeVarType", item_kind::variable, call_of(&IDDDataModel::ComputeVarType), "MEASURED_UNIT"},
        {"ComputeCmdAttrs", item_kind::command, call_of(&IDDDataModel::ComputeCmdAttrs), "Read_pv"},
        {"ComputeMenuAttrs", item_kind::menu, call_of(&IDDDataModel::ComputeMenuAttrs), "Root_menu"},
        {"ComputeMethodAttrs", item_kind::method, call_of(&IDDDataModel::ComputeMethodAttrs), "method_preset"},
        {"ComputeRefreshSpecifier", item_kind::refresh_relation, call_of(&IDDDataModel::ComputeRefreshSpecifier), "Sensor_change"},
        {"ComputeUnitSpecifier", item_kind::unit_relation, call_of(&IDDDataModel::ComputeUnitSpecifier), "Measured_unit_relation"},
        {"ComputeArrayAttrs", item_kind::array, call_of(&IDDDataModel::ComputeArrayAttrs), "Variable_array_val"},
        {"ComputeCollectionAttrs", item_kind::collection, call_of(&IDDDataModel::ComputeCollectionAttrs), "dtmdata"},
    };
}

class dispatch : public loaded_module_test {};

// Nine operations meet six names each, 54 calls in all, and then a null name and a null object. An
// unknown name is no error: the answer is S_OK with the same object, so the caller can go on with
// what it had.
TEST_F(dispatch, names_the_module_does_not_know_leave_the_object_alone_without_any_host_call) {
    for (const auto& c : compute_cases()) {
        // No trimming, no case folding, no prefix matching.
        for (const char* unknown : {"", "no_such_item", c.wrong_case, " measured_temp", "measured_temp\t", "read_pv_"}) {
            // Created before the tracing starts, so calls made while building the object can't
            // appear in entries.
            com_ptr<IUnknown> obj = host.create_item(unknown, c.kind);
            platform::bstr name = text(unknown);
            compute_outcome outcome;
            // Kernel and ComponentModel are real here, so an empty trace means that the module had
            // something to call and didn't.
            auto entries = traced([&] { outcome = c.call(*model.get(), &host.kernel(), &host.component_model(), name.address(), obj.get()); });
            EXPECT_EQ(outcome.hr, S_OK) << c.operation << " '" << unknown << "'";
            EXPECT_TRUE(outcome.answered_the_same_object) << c.operation << " '" << unknown << "'";
            EXPECT_TRUE(outcome.obj_left_in_place) << c.operation;
            EXPECT_TRUE(entries.empty()) << c.operation << " '" << unknown << "' made " << entries.size() << " host calls";
        }
        // A null name is the empty string; a null object comes back null.
        com_ptr<IUnknown> obj = host.create_item("x", c.kind);
        // The argument is a valid address that holds a null BSTR. A null address is a different
        // case, refused with E_POINTER.
        BSTR null_name = nullptr;
        EXPECT_TRUE(c.call(*model.get(), &host.kernel(), &host.component_model(), &null_name, obj.get()).answered_the_same_object)
            << c.operation;
        platform::bstr name = text("no_such_item");
        compute_outcome outcome = c.call(*model.get(), &host.kernel(), &host.component_model(), name.address(), nullptr);
        EXPECT_EQ(outcome.hr, S_OK) << c.operation;
        EXPECT_TRUE(outcome.answered_null) << c.operation;
    }
}

TEST_F(dispatch, edit_displays_and_write_as_one_relations_hand_back_any_object_for_any_name) {
    const compute_call calls[] = {call_of(&IDDDataModel::ComputeEditDisplayAttrs), call_of(&IDDDataModel::ComputeWriteAsOneSpecifier)};
    for (const auto& call : calls)
        for (const char* name_text : {"measured_temp", "root_menu", "", "anything"}) {
            // The object is a variable whatever the name says, so "root_menu" also shows that name
            // and object needn't fit together.
            com_ptr<IUnknown> obj = host.create_item("measured_temp", item_kind::variable);
            platform::bstr name = text(name_text);
            compute_outcome outcome;
            // Kernel and ComponentModel are null, so the answer has to come from the other
            // arguments alone.
            auto entries = traced([&] { outcome = call(*model.get(), nullptr, nullptr, name.address(), obj.get()); });
            EXPECT_EQ(outcome.hr, S_OK) << name_text;
            EXPECT_TRUE(outcome.answered_the_same_object) << name_text;
            EXPECT_TRUE(entries.empty()) << name_text;
        }
}

TEST_F(dispatch, compute_requests_refuse_null_argument_pointers) {
    com_ptr<IDDVariable> variable = host.create_item("measured_temp", item_kind::variable).query<IDDVariable>();
    IDDVariable* obj = variable.get();
    IDDVariable* result = nullptr;
    platform::bstr name = text("measured_temp");
    // One pointer is null per call and the others are valid, so each E_POINTER can be traced to a
    // single argument.
    EXPECT_EQ(model->ComputeVarAttrs(&host.kernel(), &host.component_model(), nullptr, &obj, &result), E_POINTER);
    EXPECT_EQ(model->ComputeVarAttrs(&host.kernel(), &host.component_model(), name.address(), nullptr, &result), E_POINTER);
    EXPECT_EQ(model->ComputeVarAttrs(&host.kernel(), &host.component_model(), name.address(), &obj, nullptr), E_POINTER);
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(take_error_info().present);
    IUnknown* unknown = variable.get();
    // This operation accepts a null kernel and ComponentModel, so the refusal comes from the
    // missing result pointer.
    EXPECT_EQ(model->ComputeEditDisplayAttrs(nullptr, nullptr, name.address(), &unknown, nullptr), E_POINTER);
}

// ---- validity

struct validity_case {
    const char* operation;
    item_kind kind;
    std::function<HRESULT(IDDDataModel&, session&, BSTR*, IUnknown*, VARIANT_BOOL*)> call;
    std::function<void(IUnknown*, bool)> set_validity;
    const char* validity_call;
};

std::vector<validity_case> validity_cases() {
    return {
        {"ComputeVarValidity", item_kind::variable,
         [](IDDDataModel& model, session& host, BSTR* name, IUnknown* obj, VARIANT_BOOL* result) {
             IDDVariable* variable = com_ptr<IUnknown>(obj).query<IDDVariable>().get();
             return model.ComputeVarValidity(&host.kernel(), &host.component_model(), name, &variable, result);
         },
         [](IUnknown* obj, bool valid) { object_of<DDVariable>(obj)->validity.set(valid); }, "DDVariable.Validity"},
        {"ComputeMethodValidity", item_kind::method,
         [](IDDDataModel& model, session& host, BSTR* name, IUnknown* obj, VARIANT_BOOL* result) {
             IDDMethod* method = com_ptr<IUnknown>(obj).query<IDDMethod>().get();
             return model.ComputeMethodValidity(&host.kernel(), &host.component_model(), name, &method, result);
         },
         [](IUnknown* obj, bool valid) { object_of<DDMethod>(obj)->validity.set(valid); }, "DDMethod.Validity"},
    };
}

// For an unknown name the module falls back on the object's own Validity. Both values are tried,
// because a fixed answer of either kind would pass with one of them.
TEST_F(dispatch, validity_of_an_unknown_name_is_the_validity_the_object_already_has) {
    for (const auto& c : validity_cases())
        for (bool valid : {true, false})
            for (const char* unknown : {"", "Measured_Temp", "method_preset", "no_such_item"}) {
                com_ptr<IUnknown> obj = host.create_item(unknown, c.kind);
                c.set_validity(obj.get(), valid);
                platform::bstr name = text(unknown);
                // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was
                // never written can't match.
                VARIANT_BOOL answer = 7;
                HRESULT hr = E_FAIL;
                auto entries = traced([&] { hr = c.call(*model.get(), host, name.address(), obj.get(), &answer); });
                EXPECT_EQ(hr, S_OK) << c.operation;
                EXPECT_EQ(answer, valid ? VARIANT_TRUE : VARIANT_FALSE) << c.operation << " '" << unknown << "'";
                EXPECT_EQ(calls_of(entries), std::vector<std::string>{c.validity_call}) << "read back once, nothing set";
            }
}

TEST_F(dispatch, a_failing_validity_read_is_the_result_of_the_request) {
    // The top bit makes this a failure code; the cast is needed because the unsigned constant
    // doesn't fit a signed 32-bit HRESULT.
    constexpr HRESULT injected = static_cast<HRESULT>(0x8004BEEFu);
    for (const auto& c : validity_cases()) {
        com_ptr<IUnknown> obj = host.create_item("x", c.kind);
        platform::bstr name = text("no_such_item");
        VARIANT_BOOL answer = 7;
        // Armed after the object exists, so that the call it hits is the read of Validity and not
        // part of the setup.
        host.trace().fail_call(1, injected);
        EXPECT_EQ(c.call(*model.get(), host, name.address(), obj.get(), &answer), injected) << c.operation;
        EXPECT_EQ(answer, 7) << c.operation << ": the result is filled only on success";
        EXPECT_NE(take_error_info().description.find("injected failure"), std::string::npos) << c.operation;
    }
}

// The other compute requests hand a null object back with S_OK. Here an unknown name leads to a
// read from the object, so a missing one has to be an error, and the answer stays unwritten.
TEST_F(dispatch, validity_needs_an_object_to_read_it_from) {
    platform::bstr name = text("no_such_item");
    IDDVariable* variable = nullptr;
    IDDMethod* method = nullptr;
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(model->ComputeVarValidity(&host.kernel(), &host.component_model(), name.address(), &variable, &answer), E_POINTER);
    EXPECT_EQ(model->ComputeMethodValidity(&host.kernel(), &host.component_model(), name.address(), &method, &answer), E_POINTER);
    EXPECT_EQ(answer, 7);
}

// ---- method bodies

TEST_F(dispatch, bodies_of_unknown_methods_do_nothing_and_leave_in_abort_alone) {
    // 5 is neither of the two standard values; tidying it to VARIANT_TRUE (-1) would show up as a
    // change of the flag.
    for (VARIANT_BOOL in_abort : {VARIANT_TRUE, VARIANT_FALSE, VARIANT_BOOL(5)})
        for (const char* unknown : {"", "method_preset", "METHOD_RESETINDICATORS", "no_such_method"}) {
            // The object is named Method_Preset while one of the requests says method_preset: the
            // body is chosen by the name argument, not by the name of the object.
            com_ptr<IUnknown> obj = host.create_item("Method_Preset", item_kind::method);
            IUnknown* raw = obj.get();
            platform::bstr name = text(unknown);
            // Keeps the pointer and not the text, so swapping the name for an equal copy would
            // also count as a change.
            BSTR name_before = name.get();
            VARIANT_BOOL flag = in_abort;
            HRESULT hr = E_FAIL;
            auto entries = traced([&] { hr = model->ExecuteMethodBody(&host.kernel(), &host.component_model(), name.address(), &raw, &flag); });
            EXPECT_EQ(hr, S_OK) << unknown;
            EXPECT_EQ(flag, in_abort) << unknown;
            EXPECT_EQ(raw, obj.get());
            EXPECT_EQ(name.get(), name_before);
            EXPECT_TRUE(entries.empty()) << unknown;
        }
    platform::bstr name = text("x");
    IUnknown* raw = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(model->ExecuteMethodBody(&host.kernel(), &host.component_model(), name.address(), &raw, nullptr), E_POINTER);
    EXPECT_EQ(model->ExecuteMethodBody(&host.kernel(), &host.component_model(), nullptr, &raw, &flag), E_POINTER);
}

// ---- compiler attributes

TEST_F(dispatch, compiler_attributes_are_a_new_empty_collection_every_time) {
    // Both are held at the same time, since a released collection's address could be used again
    // and make two separate ones look the same.
    com_ptr<IKeyedCollection> first, second;
    ASSERT_EQ(model->GetCompilerAttrs(first.put()), S_OK);
    ASSERT_EQ(model->GetCompilerAttrs(second.put()), S_OK);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());

    LONG count = -1;
    ASSERT_EQ(first->Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    platform::variant item = platform::variant::from_i4(1), key, before, after;
    ASSERT_EQ(first->Add(item.address(), key.address(), before.address(), after.address()), S_OK);
    ASSERT_EQ(second->Count(&count), S_OK);
    EXPECT_EQ(count, 0) << "the collections share nothing";
    EXPECT_EQ(model->GetCompilerAttrs(nullptr), E_POINTER);
}

// ---- the object itself

TEST_F(dispatch, data_model_answers_its_interfaces_and_supports_error_info) {
    com_ptr<IUnknown> unknown = model.query<IUnknown>();
    com_ptr<_DDDataModel> own = model.query<_DDDataModel>();
    com_ptr<ISupportErrorInfo> errors = model.query<ISupportErrorInfo>();
    // By the rules of COM, two interfaces belong to one object exactly when their IUnknown
    // pointers are equal, so the comparison goes through IUnknown and not through the interface
    // pointers themselves.
    EXPECT_EQ(own.query<IUnknown>().get(), unknown.get());
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(platform::iid_of<IDDDataModel>()), S_OK);
    // S_FALSE is a success code that means no, so the exact values are compared; SUCCEEDED
    // couldn't tell the two answers apart.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(platform::iid_of<IKernelInformation>()), S_FALSE);
    EXPECT_FALSE(model.try_query<IKernelInformation>());
}

}  // namespace
}  // namespace module_test

// The host-call trace (what is recorded, in which order, with which arguments and results) and
// fault injection (the n-th call fails with the chosen HRESULT and changes nothing).
#include <gtest/gtest.h>

#include "refhost/trace_json.h"
#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;

class host_trace : public ::testing::Test {
protected:
    void SetUp() override { host.trace().set_tracing(true); }
    template <class T>
    com_ptr<T> make() {
        return make_object<T>(host.context());
    }
    const std::vector<trace_entry>& entries() const { return host.trace().entries(); }

    session host;
};

TEST_F(host_trace, records_class_op_arguments_and_results_in_call_order) {
    auto variable = make<DDVariable>();
    auto ref = make<DDItemRef>();
    ref->Init(text("bias").get(), 0);
    IDDItemRef* given = ref.get();
    variable->SetRef(&given);
    variable->SetLabel(text("Bias|de|Versatz").get());
    variable->SetHandling(1, VARIANT_TRUE);
    VARIANT_BOOL valid = 0;
    variable->Validity(&valid);
    com_ptr<IDDTypeSpec> type_spec;
    variable->TypeSpec(type_spec.put());
    type_spec->SetMinValue(0, platform::variant::from_i2(-5).get());
    type_spec->SetSize(2);

    auto data_items = make<DDDataItemList>();
    auto item = make<DDDataItem>();
    LONG before = 1, after = 0;
    IDDDataItem* given_item = item.get();
    data_items->Add(&given_item, &before, &after);

    const std::vector<std::pair<std::string, std::string>> expected_calls = {
        {"DDItemRef", "Init"},        {"DDVariable", "SetRef"},   {"DDVariable", "SetLabel"},  {"DDVariable", "SetHandling"},
        {"DDVariable", "Validity"},   {"DDVariable", "TypeSpec"}, {"DDTypeSpec", "SetMinValue"}, {"DDTypeSpec", "SetSize"},
        {"DDDataItemList", "Add"}};
    ASSERT_EQ(entries().size(), expected_calls.size());
    for (std::size_t i = 0; i < expected_calls.size(); ++i) {
        EXPECT_EQ(entries()[i].class_name, expected_calls[i].first) << i;
        EXPECT_EQ(entries()[i].op, expected_calls[i].second) << i;
        EXPECT_EQ(entries()[i].hr, S_OK) << i;
    }
    EXPECT_EQ(entries()[0].args, (std::vector<trace_value>{"bias", i32(0)}));
    EXPECT_EQ(entries()[1].args, (std::vector<trace_value>{ref_value("bias", 0)}));
    EXPECT_EQ(entries()[2].args, (std::vector<trace_value>{"Bias|de|Versatz"}));
    EXPECT_EQ(entries()[3].args, (std::vector<trace_value>{i32(1), true}));
    EXPECT_EQ(entries()[4].result, trace_value(true));
    EXPECT_EQ(entries()[5].result, object_value("DDTypeSpec"));
    EXPECT_EQ(entries()[6].args, (std::vector<trace_value>{i32(0), trace_variant{VT_I2, std::int64_t{-5}}}));
    EXPECT_EQ(entries()[7].args, (std::vector<trace_value>{i16(2)}));
    EXPECT_EQ(entries()[8].args, (std::vector<trace_value>{object_value("DDDataItem"), i32(1), i32(0)}));
    EXPECT_TRUE(entries()[2].result.is_nothing());
}

TEST_F(host_trace, off_records_nothing_but_still_counts_calls) {
    host.trace().set_tracing(false);
    auto variable = make<DDVariable>();
    std::uint64_t before = host.trace().calls();
    variable->SetLabel(text("x").get());
    variable->SetHelp(text("y").get());
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(host.trace().calls(), before + 2);
}

TEST_F(host_trace, calls_made_while_a_call_runs_follow_it) {
    // Resolving a variable that was never computed computes it through the module, whose calls
    // come after the ResolveVariable entry, which gets its result when it returns.
    auto model = fake_data_model::make();
    model->compute = [](const char*, IKernel*, const std::string&, IUnknown* object) {
        com_ptr<IDDVariable> variable = com_ptr<IUnknown>(object).query<IDDVariable>();
        return variable->SetLabel(text("computed").get());
    };
    host.set_data_model(model);
    auto variable = com_ptr<DDVariable>(object_of<DDVariable>(host.create_item("sensor_type", kind_variable).get()));
    host.registry().add(*variable.get());

    auto ref = make<DDItemRef>();
    ref->Init(text("sensor_type").get(), kind_variable);
    host.trace().clear();
    com_ptr<IDDVariable> resolved;
    ASSERT_EQ(host.kernel().ResolveVariable(ref.get(), resolved.put()), S_OK);

    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(entries()[0].op, "ResolveVariable");
    EXPECT_EQ(entries()[0].args, (std::vector<trace_value>{ref_value("sensor_type", 0)}));
    EXPECT_EQ(entries()[0].result, object_value("DDVariable"));
    EXPECT_EQ(entries()[1].op, "SetLabel");
}

// ---- fault injection

struct fault_case {
    const char* title;
    friend void PrintTo(const fault_case& c, std::ostream* out) { *out << c.title; }
    std::uint64_t n;
    HRESULT hr;
    const char* failing_op;
};

class fault_injection : public host_trace, public ::testing::WithParamInterface<fault_case> {};

TEST_P(fault_injection, the_nth_call_fails_alone_and_changes_nothing) {
    const fault_case& c = GetParam();
    auto variable = make<DDVariable>();
    host.trace().fail_call(c.n, c.hr);

    std::vector<HRESULT> results = {variable->SetLabel(text("label").get()), variable->SetHelp(text("help").get()),
                                    variable->SetValidity(VARIANT_FALSE), variable->SetConstantUnit(text("mA").get())};
    const std::vector<std::string> ops = {"SetLabel", "SetHelp", "SetValidity", "SetConstantUnit"};
    for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(results[i], ops[i] == c.failing_op ? c.hr : S_OK) << ops[i];

    EXPECT_EQ(variable->label.touched(), std::string(c.failing_op) != "SetLabel");
    EXPECT_EQ(variable->help.touched(), std::string(c.failing_op) != "SetHelp");
    EXPECT_EQ(variable->validity.touched(), std::string(c.failing_op) != "SetValidity");
    EXPECT_EQ(variable->validity.get(), std::string(c.failing_op) == "SetValidity");
    EXPECT_EQ(variable->constant_unit.touched(), std::string(c.failing_op) != "SetConstantUnit");
    EXPECT_FALSE(host.trace().armed());

    ASSERT_EQ(entries().size(), 4u);
    EXPECT_EQ(entries()[c.n - 1].hr, c.hr);
    EXPECT_EQ(entries()[c.n - 1].op, c.failing_op);
}

INSTANTIATE_TEST_SUITE_P(cases, fault_injection,
                         ::testing::Values(fault_case{"first", 1, E_FAIL, "SetLabel"},
                                           fault_case{"third_access_denied", 3, E_ACCESSDENIED, "SetValidity"},
                                           fault_case{"last_out_of_memory", 4, E_OUTOFMEMORY, "SetConstantUnit"}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(host_trace, an_injected_failure_leaves_error_info_naming_class_and_operation) {
    auto list = make<DDItemRefList>();
    auto ref = make<DDItemRef>();
    host.trace().fail_call(1, E_ACCESSDENIED);
    EXPECT_EQ(list->Add(ref.get(), 0, 0), E_ACCESSDENIED);
    error_text info = take_error_info();
    EXPECT_EQ(info.source, "refhost");
    EXPECT_NE(info.description.find("DDItemRefList.Add"), std::string::npos) << info.description;
    EXPECT_TRUE(list->entries.empty());
    // A getter that fails hands nothing out.
    com_ptr<IDDTypeSpec> type_spec;
    auto variable = make<DDVariable>();
    host.trace().fail_call(1, E_FAIL);
    EXPECT_EQ(variable->TypeSpec(type_spec.put()), E_FAIL);
    EXPECT_FALSE(type_spec);
}

TEST_F(host_trace, arming_refuses_call_zero_and_success_codes) {
    EXPECT_THROW(host.trace().fail_call(0, E_FAIL), std::invalid_argument);
    EXPECT_THROW(host.trace().fail_call(1, S_FALSE), std::invalid_argument);
    EXPECT_FALSE(host.trace().armed());
}

// ---- JSON forms

TEST(trace_json, values_take_the_forms_the_tool_prints) {
    struct json_case {
        trace_value value;
        const char* json;
    };
    const json_case cases[] = {
        {trace_value{}, "null"},
        {true, "true"},
        {i16(-3), "-3"},
        {u8(255), "255"},
        {trace_real{0.5, 64}, "0.5"},
        {"txt", "\"txt\""},
        {ref_value("pv", 9), R"({"ref":{"kind":9,"name":"pv"}})"},
        {object_value("DDTypeSpec"), R"({"object":"DDTypeSpec"})"},
        {trace_bytes{{1, 2}}, R"({"ByteString":[1,2]})"},
        {trace_variant{VT_I2, std::int64_t{5}}, R"({"I2":5})"},
        {trace_variant{VT_R8, 2.5}, R"({"R8":2.5})"},
        {trace_variant{VT_BSTR, std::string("a")}, R"({"BSTR":"a"})"},
        {trace_variant{VT_EMPTY, {}}, R"({"EMPTY":null})"},
        {trace_variant{VT_UNKNOWN, trace_bytes{{7}}}, R"({"ByteString":[7]})"},
    };
    for (const json_case& c : cases) EXPECT_EQ(nlohmann::json(c.value).dump(), c.json);

    trace_entry failed{"DDVariable", "SetLabel", {"x"}, {}, E_FAIL};
    EXPECT_EQ(nlohmann::json(failed).dump(), R"({"args":["x"],"class":"DDVariable","hr":"0x80004005","op":"SetLabel","result":null})");
}

TEST(trace_json, variants_are_described_through_references_and_with_objects) {
    session host;
    auto bytes = make_object<DDByteString>(host.context());
    bytes->SetLength(2);
    bytes->SetByte(0, 0x51);
    platform::variant holding = platform::variant::from_unknown(bytes->unknown());
    EXPECT_EQ(describe_variant(holding.get()), trace_value(trace_variant{VT_UNKNOWN, trace_bytes{{0x51, 0}}}));

    SHORT number = 12;
    VARIANT by_reference;
    VariantInit(&by_reference);
    by_reference.vt = VT_I2 | VT_BYREF;
    by_reference.piVal = &number;
    EXPECT_EQ(variant_json(by_reference).dump(), R"({"I2":12})");
}

}  // namespace
}  // namespace refhost_test

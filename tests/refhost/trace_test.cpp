// The host-call trace (what is recorded, in which order, with which arguments and results) and
// fault injection (the n-th call fails with the chosen HRESULT and changes nothing).
#include <gtest/gtest.h>

#include "refhost/trace_json.h"
#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;
using host::item_kind;

// Objects made in a session report their calls to that session's trace, which both records entries
// and counts calls; the fixtures here switch tracing on and the tests read the entries back in
// order. nested_trace adds a data model whose computation calls back into the host, so entries get
// a depth, and fault_injection repeats one call sequence with a different call armed to fail.
// Setup calls are traced and counted too, so they have to come before the trace is cleared, a
// count is read or a failure is armed. The closing tests turn single values, a whole entry and
// VARIANTs into JSON text.
class host_trace : public ::testing::Test {
protected:
    void SetUp() override { host.trace().set_tracing(true); }
    template <class T>
    com_ptr<T> make() {
        return make_object<T>(host.context());
    }
    // Hands out a reference, not a copy, so it shows calls made after it was taken;
    // computed_temperature takes the entries out instead, where two runs are compared.
    const std::vector<trace_entry>& entries() const { return host.trace().entries(); }

    session host;
};

// Making the objects leaves no entries: the first one expected is the Init call, although two
// objects exist by then.
TEST_F(host_trace, records_class_op_arguments_and_results_in_call_order) {
    auto variable = make<DDVariable>();
    auto ref = make<DDItemRef>();
    ref->Init(text("bias").get(), 0);
    // SetRef takes the address of an interface pointer, which needs a named variable of exactly
    // that type. The trace shows the reference behind it, as name and kind: ("bias", 0).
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
    // Passed by address, yet the trace holds the values pointed to, 1 and 0, as the second and
    // third argument of Add.
    LONG before = 1, after = 0;
    IDDDataItem* given_item = item.get();
    data_items->Add(&given_item, &before, &after);

    const std::vector<std::pair<std::string, std::string>> expected_calls = {
        {"DDItemRef", "Init"},        {"DDVariable", "SetRef"},   {"DDVariable", "SetLabel"},  {"DDVariable", "SetHandling"},
        {"DDVariable", "Validity"},   {"DDVariable", "TypeSpec"}, {"DDTypeSpec", "SetMinValue"}, {"DDTypeSpec", "SetSize"},
        {"DDDataItemList", "Add"}};
    // An ASSERT, since the checks below index the entries up to 8 and must not run on a shorter
    // list.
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
    // For a getter the out parameter is recorded as the result, not among the arguments. SetLabel
    // hands nothing out, so its result further down is "nothing".
    EXPECT_EQ(entries()[4].result, trace_value(true));
    EXPECT_EQ(entries()[5].result, object_value("DDTypeSpec"));
    // The VARIANT keeps its type in the trace: a 16-bit -5 is expected as VT_I2 with the number
    // -5, not as a bare integer.
    EXPECT_EQ(entries()[6].args, (std::vector<trace_value>{i32(0), trace_variant{VT_I2, std::int64_t{-5}}}));
    EXPECT_EQ(entries()[7].args, (std::vector<trace_value>{i16(2)}));
    EXPECT_EQ(entries()[8].args, (std::vector<trace_value>{object_value("DDDataItem"), i32(1), i32(0)}));
    EXPECT_TRUE(entries()[2].result.is_nothing());
    // The receiver is named by its item once it is bound to one.
    EXPECT_EQ(entries()[1].receiver, "DDVariable");
    EXPECT_EQ(entries()[2].receiver, "DDVariable(bias)");
    EXPECT_EQ(entries()[6].receiver, "DDTypeSpec");
    for (const trace_entry& entry : entries()) EXPECT_EQ(entry.depth, 0u) << entry.op;
}

TEST_F(host_trace, off_records_nothing_but_still_counts_calls) {
    host.trace().set_tracing(false);
    auto variable = make<DDVariable>();
    // The baseline is read after the object is made, so that only the two setters below fall into
    // the difference.
    std::uint64_t before = host.trace().calls();
    variable->SetLabel(text("x").get());
    variable->SetHelp(text("y").get());
    EXPECT_TRUE(entries().empty());
    // Counting goes on with the trace off. The count therefore cannot be replaced by the number of
    // entries.
    EXPECT_EQ(host.trace().calls(), before + 2);
}

// ---- nested computations

// measured_temp's computation reads measured_unit, whose first resolve computes it through the
// module (two calls of its own): the calls of measured_unit are nested one level down.
class nested_trace : public host_trace {
protected:
    void SetUp() override {
        // The override replaces the base version, so it has to be called here; without it tracing
        // would stay off and the entries empty.
        host_trace::SetUp();
        // Runs when an item is computed and picks its calls by the item's name. It captures the
        // fixture, so it sees unit_ref as filled further down in this set-up, not as it is when
        // the lambda is stored.
        model->compute = [this](const char*, IKernel* kernel, const std::string& name, IUnknown* object) -> HRESULT {
            com_ptr<IDDVariable> variable = com_ptr<IUnknown>(object).query<IDDVariable>();
            if (name == "measured_unit") {
                HRESULT hr = variable->SetLabel(text("Unit").get());
                return FAILED(hr) ? hr : variable->SetHelp(text("Unit of the measured value").get());
            }
            // Each failed call ends the computation at once with its own HRESULT. The test with
            // the armed failure depends on that: no entry may follow the failed one.
            if (HRESULT hr = variable->SetLabel(text("Temperature").get()); FAILED(hr)) return hr;
            // Hides the fixture's member of the same name. This one is an interface pointer filled
            // by the resolve; the member is the object itself, which the tests inspect.
            com_ptr<IDDVariable> unit;
            if (HRESULT hr = kernel->ResolveVariable(unit_ref.get(), unit.put()); FAILED(hr)) return hr;
            platform::variant value;
            if (HRESULT hr = unit->Value(value.put()); FAILED(hr)) return hr;
            return variable->SetConstantUnit(text(value.type() == VT_BSTR ? "named" : "coded").get());
        };
        host.set_data_model(model);
        unit = com_ptr<DDVariable>(object_of<DDVariable>(host.create_item("measured_unit", item_kind::variable).get()));
        // Registered so that ResolveVariable reaches this very object; the tests can then see on
        // the member whether the resolve has computed it.
        host.registry().add(*unit.get());
        unit_ref = make<DDItemRef>();
        unit_ref->Init(text("measured_unit").get(), host::code_of(item_kind::variable));
        temperature = com_ptr<DDVariable>(object_of<DDVariable>(host.create_item("measured_temp", item_kind::variable).get()));
        // Comes last because the Init above is a traced call as well; the runs are to start with
        // an empty trace.
        host.trace().clear();
    }
    // Computes measured_temp with the trace on: its entries and the own calls counted.
    std::pair<std::vector<trace_entry>, std::uint64_t> computed_temperature() {
        std::uint64_t before = host.trace().calls();
        host.compute(*temperature.get());
        // Taking the entries out empties the trace, so a second run returns its own entries and
        // not those of both. If the computation throws, this is not reached and the entries stay
        // in the trace.
        return {host.trace().take_entries(), host.trace().calls() - before};
    }
    // Puts an entry into one comparable string, for example "1 DDVariable(measured_unit).SetHelp"
    // for a call nested one level down.
    static std::vector<std::string> calls_of(const std::vector<trace_entry>& entries) {
        std::vector<std::string> calls;
        for (const trace_entry& entry : entries) calls.push_back(std::to_string(entry.depth) + " " + entry.receiver + "." + entry.op);
        return calls;
    }

    com_ptr<fake_data_model> model = fake_data_model::make();
    com_ptr<DDVariable> unit, temperature;
    com_ptr<DDItemRef> unit_ref;
};

TEST_F(nested_trace, nested_calls_carry_their_depth_and_receiver_when_nested_tracing_is_on) {
    host.trace().set_nested_tracing(true);
    auto [entries, own_calls] = computed_temperature();
    EXPECT_EQ(calls_of(entries), (std::vector<std::string>{"0 DDVariable(measured_temp).SetLabel", "0 Kernel.ResolveVariable",
                                                           "1 DDVariable(measured_unit).SetLabel", "1 DDVariable(measured_unit).SetHelp",
                                                           "0 DDVariable(measured_unit).Value", "0 DDVariable(measured_temp).SetConstantUnit"}));
    // The resolve gets its result when it returns, after the calls nested in it.
    EXPECT_EQ(entries[1].result, object_value("DDVariable"));
    // Six entries but four counted calls: SetLabel, ResolveVariable, Value and SetConstantUnit.
    // The two at depth 1 are recorded without being counted.
    EXPECT_EQ(own_calls, 4u);
    EXPECT_TRUE(unit->computed);
}

// Nested tracing is left off here, so the calls that compute measured_unit show up neither in the
// entries nor in the count. A call number thus means the same call in both runs.
TEST_F(nested_trace, trace_and_count_are_the_same_whether_the_items_read_were_computed_before_or_not) {
    auto [first, first_count] = computed_temperature();  // computes measured_unit on the way
    ASSERT_TRUE(unit->computed);
    auto [second, second_count] = computed_temperature();  // measured_unit is computed already
    EXPECT_EQ(calls_of(first), calls_of(second));
    EXPECT_EQ(calls_of(first), (std::vector<std::string>{"0 DDVariable(measured_temp).SetLabel", "0 Kernel.ResolveVariable",
                                                         "0 DDVariable(measured_unit).Value", "0 DDVariable(measured_temp).SetConstantUnit"}));
    EXPECT_EQ(first_count, 4u);
    EXPECT_EQ(second_count, 4u);
}

TEST_F(nested_trace, the_nth_call_is_the_computations_own_and_fails_it_part_way) {
    for (bool computed_before : {false, true}) {
        SCOPED_TRACE(computed_before ? "measured_unit computed before" : "measured_unit computed on its first resolve");
        // Done before the trace is cleared and the failure armed, because computing measured_unit
        // makes calls of its own that would otherwise use up call numbers.
        if (computed_before) host.compute(*unit.get());
        host.trace().clear();
        // Call 1 is SetLabel, 2 ResolveVariable, 3 Value. If nested calls counted, the first pass
        // would fail at measured_unit's SetLabel inside the resolve instead.
        host.trace().fail_call(3, E_ACCESSDENIED);
        try {
            computed_temperature();
            // Reached only if nothing was thrown; a failed HRESULT from the computation is
            // expected to come out of host.compute as an exception with the same code.
            FAIL() << "the third call was to fail the computation";
        } catch (const platform::hresult_error& failure) {
            EXPECT_EQ(failure.code(), E_ACCESSDENIED);
        }
        // An armed failure is used up by the call it hits, so later calls run normally until
        // another one is armed.
        EXPECT_FALSE(host.trace().armed());
        const std::vector<trace_entry>& traced = entries();
        ASSERT_EQ(traced.size(), 3u);
        EXPECT_EQ(traced[2].receiver + "." + traced[2].op, "DDVariable(measured_unit).Value");
        EXPECT_EQ(traced[2].hr, E_ACCESSDENIED);
        // What was set before the failure stays set; nothing after it happened.
        EXPECT_EQ(temperature->label.get(), "Temperature");
        EXPECT_FALSE(temperature->constant_unit.touched());
        EXPECT_FALSE(temperature->computed);
        // The resolve was call 2 and had finished before the failure, so measured_unit stays
        // computed while measured_temp does not count as such.
        EXPECT_TRUE(unit->computed);
    }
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

    // A braced list is evaluated from left to right, so the calls get the numbers 1 to 4 in the
    // order written. As arguments of an ordinary function call their order would be open.
    std::vector<HRESULT> results = {variable->SetLabel(text("label").get()), variable->SetHelp(text("help").get()),
                                    variable->SetValidity(VARIANT_FALSE), variable->SetConstantUnit(text("mA").get())};
    const std::vector<std::string> ops = {"SetLabel", "SetHelp", "SetValidity", "SetConstantUnit"};
    // The calls after the failed one must succeed again: with n = 3, SetConstantUnit as call 4
    // returns S_OK.
    for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(results[i], ops[i] == c.failing_op ? c.hr : S_OK) << ops[i];

    EXPECT_EQ(variable->label.touched(), std::string(c.failing_op) != "SetLabel");
    EXPECT_EQ(variable->help.touched(), std::string(c.failing_op) != "SetHelp");
    EXPECT_EQ(variable->validity.touched(), std::string(c.failing_op) != "SetValidity");
    // The value is true without a set and the call would make it false. It therefore remains true
    // just in the case where SetValidity is the one that fails.
    EXPECT_EQ(variable->validity.get(), std::string(c.failing_op) == "SetValidity");
    EXPECT_EQ(variable->constant_unit.touched(), std::string(c.failing_op) != "SetConstantUnit");
    EXPECT_FALSE(host.trace().armed());

    ASSERT_EQ(entries().size(), 4u);
    // Call numbers start at 1 and entries at 0, so call 3 is entry 2. The failed call is recorded
    // too, with the injected code.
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
    // Taken straight after the failing call, before another call can leave different error
    // information.
    error_text info = take_error_info();
    EXPECT_EQ(info.source, "refhost");
    EXPECT_NE(info.description.find("DDItemRefList.Add"), std::string::npos) << info.description;
    EXPECT_TRUE(list->entries.empty());
    // A getter that fails hands nothing out.
    com_ptr<IDDTypeSpec> type_spec;
    auto variable = make<DDVariable>();
    // The number counts from the moment of arming: 1 means the TypeSpec call below, although Add
    // has been called before it.
    host.trace().fail_call(1, E_FAIL);
    EXPECT_EQ(variable->TypeSpec(type_spec.put()), E_FAIL);
    EXPECT_FALSE(type_spec);
}

TEST_F(host_trace, arming_refuses_call_zero_and_success_codes) {
    EXPECT_THROW(host.trace().fail_call(0, E_FAIL), std::invalid_argument);
    // S_FALSE is a success code (not negative), so a call returning it would not count as failed.
    // A refused request also leaves nothing armed.
    EXPECT_THROW(host.trace().fail_call(1, S_FALSE), std::invalid_argument);
    EXPECT_FALSE(host.trace().armed());
}

// ---- JSON forms

TEST(trace_json, values_take_the_forms_the_tool_prints) {
    struct json_case {
        trace_value value;
        const char* json;
    };
    // The expected texts have their keys in alphabetical order, as nlohmann::json sorts them:
    // "kind" comes before "name" whatever the order of insertion.
    const json_case cases[] = {
        {trace_value{}, "null"},
        {true, "true"},
        {raw_boolean(VARIANT_FALSE), "false"},
        {raw_boolean(1), "1"},  // a raw value that is no Boolean shows as what it was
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
        {trace_variant{VT_BOOL, trace_boolean{VARIANT_TRUE}}, R"({"BOOL":true})"},
        {trace_variant{VT_BOOL, trace_boolean{2}}, R"({"BOOL":2})"},
        {trace_variant{VT_UNKNOWN, trace_bytes{{7}}}, R"({"ByteString":[7]})"},
    };
    for (const json_case& c : cases) EXPECT_EQ(nlohmann::json(c.value).dump(), c.json);

    // The empty braces are the result and print as null. E_FAIL appears as the hexadecimal text
    // 0x80004005, not as a negative number.
    trace_entry failed{"DDVariable", "SetLabel", {"x"}, {}, E_FAIL, "DDVariable(bias)", 1};
    EXPECT_EQ(nlohmann::json(failed).dump(),
              R"json({"args":["x"],"class":"DDVariable","depth":1,"hr":"0x80004005","op":"SetLabel","receiver":"DDVariable(bias)","result":null})json");
}

TEST(trace_json, variants_are_described_through_references_and_with_objects) {
    session host;
    auto bytes = make_object<DDByteString>(host.context());
    // Two bytes long, but only byte 0 is written, so byte 1 is expected to read 0. The description
    // goes into the object and shows its content instead of its class.
    bytes->SetLength(2);
    bytes->SetByte(0, 0x51);
    platform::variant holding = platform::variant::from_unknown(bytes->unknown());
    EXPECT_EQ(describe_variant(holding.get()), trace_value(trace_variant{VT_UNKNOWN, trace_bytes{{0x51, 0}}}));

    SHORT number = 12;
    VARIANT by_reference;
    VariantInit(&by_reference);
    // The VARIANT only points at number, which has to outlive it. The printed form follows the
    // pointer and drops the by-reference flag: I2 with 12.
    by_reference.vt = VT_I2 | VT_BYREF;
    by_reference.piVal = &number;
    EXPECT_EQ(variant_json(by_reference).dump(), R"({"I2":12})");
}

}  // namespace
}  // namespace refhost_test

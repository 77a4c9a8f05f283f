// The dispatch written over a kind description, driven with a kind of the test's own whose rows
// the test chooses (a row with both procedures, one with neither): who is called, with what, and
// when not.
#include "module_fixture.h"

#include "module/frame/dispatch.h"

namespace module_test {
namespace {

using namespace refhost;

// What the procedures of the test kind saw.
struct seen_call {
    // A string literal, compared by content with EXPECT_STREQ. The other members are plain
    // pointers without ownership, kept only to compare addresses with what the test passed in.
    const char* procedure;
    IKernel* kernel;
    IComponentModel* component_model;
    IDDVariable* obj;
};
// The procedures are free functions without state of their own, so their record has to live at
// namespace scope. The fixture empties it before each test.
std::vector<seen_call> seen;

// Records the call before touching the host, so the entry exists even when SetLabel fails.
// platform::check turns a failing result into the hresult_error that the last test catches.
void describe(const qrv::call_context& context, IDDVariable* obj) {
    seen.push_back({"describe", context.kernel, context.component_model, obj});
    platform::bstr label(OLESTR("described"));
    platform::check(obj->SetLabel(label.get()), "DDVariable.SetLabel");
}
// Sets the validity to false because the tests set it to true beforehand; the change can then only
// come from here.
void invalidate(const qrv::call_context& context, IDDVariable* obj) {
    seen.push_back({"invalidate", context.kernel, context.component_model, obj});
    platform::check(obj->SetValidity(VARIANT_FALSE), "DDVariable.SetValidity");
}

using namespace qrv::text_literals;

// Both procedures default to null, so a row names only those it has. A null procedure is a valid
// state and means that dispatch has nothing to call.
struct test_row {
    qrv::text name;
    qrv::item_procedure<IDDVariable> attributes = nullptr;
    qrv::item_procedure<IDDVariable> validity = nullptr;
};

// Supplies the types, constants and rows that the dispatch templates ask of a kind, for items of
// type IDDVariable.
struct test_kind {
    using row = test_row;
    using item = IDDVariable;
    static constexpr host::item_kind kind = host::item_kind::variable;
    static constexpr const CLSID& host_class = CLSID_DDVariable;
    static constexpr qrv::announcement announced_in = qrv::announcement::none;
    static std::span<const row> rows() {
        // Static storage is required: the returned span only points at the rows and would dangle
        // if the array were an ordinary local.
        static constexpr test_row rows[] = {
            {.name = "described"_t, .attributes = describe, .validity = invalidate},
            {.name = "without_procedures"_t},
        };
        return rows;
    }
};
// Reports a missing or mistyped member here at compile time, instead of somewhere inside the
// dispatch templates.
static_assert(qrv::item_kind_description<test_kind>);

class item_dispatch : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite and so before any session member is
    // constructed.
    static void SetUpTestSuite() { register_host_classes(); }
    void SetUp() override { seen.clear(); }

    // The object is always created under the name \"described\", whichever row a test then asks
    // for: dispatch receives the name as a separate argument and picks the row by that.
    com_ptr<IDDVariable> variable() { return host.create_item("described", host::item_kind::variable).query<IDDVariable>(); }
    // Points into the fixture's session, so a context must not outlive the test.
    qrv::call_context context() { return {&host.kernel(), &host.component_model()}; }

    session host;
};

// Checks both ends: the record shows that kernel, component model and object arrive unchanged, and
// the label shows that the procedure's work reached the host's object.
TEST_F(item_dispatch, the_procedure_of_the_named_row_fills_the_object_it_is_handed) {
    com_ptr<IDDVariable> obj = variable();
    qrv::compute_attributes<test_kind>(context(), OLESTR("described"), obj.get());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_STREQ(seen[0].procedure, "describe");
    EXPECT_EQ(seen[0].kernel, &host.kernel());
    EXPECT_EQ(seen[0].component_model, &host.component_model());
    EXPECT_EQ(seen[0].obj, obj.get());
    EXPECT_EQ(object_of<DDVariable>(obj.get())->label.get(), "described");
}

TEST_F(item_dispatch, validity_is_read_back_after_the_validity_procedure) {
    com_ptr<IDDVariable> obj = variable();
    // Starts from true, so that the false returned below must come from the procedure and be read
    // back from the object.
    object_of<DDVariable>(obj.get())->validity.set(true);
    EXPECT_EQ(qrv::compute_validity<test_kind>(context(), OLESTR("described"), obj.get()), VARIANT_FALSE);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_STREQ(seen[0].procedure, "invalidate");

    // Has to be set again, because the invalidate procedure left the object false. The row without
    // a procedure then returns the value the object already has.
    object_of<DDVariable>(obj.get())->validity.set(true);
    EXPECT_EQ(qrv::compute_validity<test_kind>(context(), OLESTR("without_procedures"), obj.get()), VARIANT_TRUE);
    // Still the one entry from the first request.
    EXPECT_EQ(seen.size(), 1u);
}

// \"Described\" differs from a real row only in its first letter, which shows that names are
// matched with case.
TEST_F(item_dispatch, rows_without_procedure_and_unknown_names_call_nothing) {
    com_ptr<IDDVariable> obj = variable();
    for (olestring_view name : {olestring_view(OLESTR("without_procedures")), olestring_view(OLESTR("Described")),
                                olestring_view(OLESTR(""))}) {
        host.trace().set_tracing(true);
        qrv::compute_attributes<test_kind>(context(), name, obj.get());
        // Null pointers are accepted here because there is no procedure to call. The same pointers
        // with a row that has one raise E_POINTER, as the next test shows.
        qrv::compute_attributes<test_kind>({nullptr, nullptr}, name, nullptr);
        host.trace().set_tracing(false);
        EXPECT_TRUE(host.trace().take_entries().empty());
    }
    EXPECT_TRUE(seen.empty());
}

TEST_F(item_dispatch, a_procedure_is_not_called_without_kernel_component_model_or_object) {
    com_ptr<IDDVariable> obj = variable();
    // Each entry lacks exactly one of the three, so each check is exercised by itself.
    const std::pair<qrv::call_context, IDDVariable*> incomplete[] = {
        {{nullptr, &host.component_model()}, obj.get()},
        {{&host.kernel(), nullptr}, obj.get()},
        {context(), nullptr},
    };
    // The binding named context hides the fixture's function of that name inside the loop.
    for (const auto& [context, object] : incomplete) {
        try {
            qrv::compute_attributes<test_kind>(context, OLESTR("described"), object);
            // Reached only if nothing was thrown; without it a silent return would pass the test.
            ADD_FAILURE() << "no failure";
        } catch (const platform::hresult_error& failure) {
            EXPECT_EQ(failure.code(), E_POINTER);
        }
    }
    // The refusal comes before the procedure runs, so not even a record is left.
    EXPECT_TRUE(seen.empty());
}

TEST_F(item_dispatch, a_failing_host_call_in_a_procedure_ends_the_request_with_its_hresult) {
    constexpr HRESULT injected = static_cast<HRESULT>(0x8004CAFEu);
    com_ptr<IDDVariable> obj = variable();
    // Set after the object was created, so that the first call counted is the SetLabel inside the
    // procedure and not one made for the creation.
    host.trace().fail_call(1, injected);
    try {
        qrv::compute_attributes<test_kind>(context(), OLESTR("described"), obj.get());
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), injected);
        // The text starts from the name that the procedure gave to platform::check, so the failure
        // tells which host call went wrong and not only its code.
        EXPECT_NE(std::string(failure.what()).find("DDVariable.SetLabel failed"), std::string::npos) << failure.what();
        EXPECT_NE(failure.error_info(), nullptr) << "the host's error info travels with the failure";
    }
}

}  // namespace
}  // namespace module_test

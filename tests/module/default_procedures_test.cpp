// The flag resets that item procedures run first, called directly on reference-host objects (the
// module's procedures are linked into this test for that).
#include "module_fixture.h"

#include "module/methods/method_flags.h"
#include "module/variables/flag_resets.h"

namespace module_test {
namespace {

using namespace refhost;

// Each test records the host calls a reset makes and compares them with an expected list of index
// and value pairs, then checks the object's own flags. The trace proves order and number of calls,
// which the end state alone could not. A last test makes one call fail and checks how far the
// reset got and what the exception carries.
class default_procedures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { register_host_classes(); }

    // Tracing is on just while the body runs, so objects should be created and preset before this
    // call to keep their setup out of the returned entries.
    template <class Body>
    std::vector<trace_entry> traced(Body&& body) {
        host.trace().set_tracing(true);
        body();
        host.trace().set_tracing(false);
        return host.trace().take_entries();
    }
    // Index and value of each call, checking that every call is `call`.
    static std::vector<std::pair<trace_value, trace_value>> sets_of(const std::vector<trace_entry>& entries, const std::string& call) {
        std::vector<std::pair<trace_value, trace_value>> sets;
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.class_name + "." + entry.op, call);
            EXPECT_EQ(entry.args.size(), 2u);
            // EXPECT_EQ does not stop the function, so the size is tested again before the two
            // arguments are indexed.
            if (entry.args.size() == 2) sets.emplace_back(entry.args[0], entry.args[1]);
        }
        return sets;
    }
    // For example, all_false(2) gives (0, false), (1, false), which states both the count and the
    // ascending order.
    static std::vector<std::pair<trace_value, trace_value>> all_false(int count) {
        std::vector<std::pair<trace_value, trace_value>> sets;
        for (int index = 0; index < count; ++index) sets.emplace_back(i32(index), false);
        return sets;
    }

    session host;
};

TEST_F(default_procedures, clear_class_flags_sets_the_13_flags_false_in_ascending_order) {
    auto flags = make_object<DDVariableClassFlags>(host.context());
    // Starting from true makes the final check meaningful: a flag the reset skipped would still be
    // true.
    flags->flags.fill(true);
    auto entries = traced([&] { qrv::clear_class_flags(flags.get()); });
    EXPECT_EQ(sets_of(entries, "DDVariableClassFlags.Set"), all_false(13));
    for (bool flag : flags->flags) EXPECT_FALSE(flag);
}

TEST_F(default_procedures, clear_method_class_flags_sets_the_11_flags_false_in_ascending_order) {
    auto flags = make_object<DDMethodClassFlags>(host.context());
    flags->flags.fill(true);
    auto entries = traced([&] { qrv::clear_method_class_flags(flags.get()); });
    EXPECT_EQ(sets_of(entries, "DDMethodClassFlags.Set"), all_false(11));
    for (bool flag : flags->flags) EXPECT_FALSE(flag);
}

TEST_F(default_procedures, clear_handling_flags_clears_write_then_read) {
    auto variable = make_object<DDVariable>(host.context());
    auto entries = traced([&] { qrv::clear_handling_flags(variable.get()); });
    EXPECT_EQ(sets_of(entries, "DDVariable.SetHandling"), all_false(2));
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{false, false}));
}

TEST_F(default_procedures, a_failing_set_stops_the_reset_and_carries_the_host_failure) {
    constexpr HRESULT injected = static_cast<HRESULT>(0x8004F00Du);
    auto flags = make_object<DDVariableClassFlags>(host.context());
    flags->flags.fill(true);
    // The fifth call is the one for index 4, so indexes 0 to 3 are already false and 4 to 12 must
    // still be true.
    host.trace().fail_call(5, injected);
    try {
        qrv::clear_class_flags(flags.get());
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), injected);
        EXPECT_NE(failure.error_info(), nullptr) << "the host's error info travels with the failure";
    }
    for (int index = 0; index < 13; ++index) EXPECT_EQ(flags->flags[index], index >= 4) << index;
}

}  // namespace
}  // namespace module_test

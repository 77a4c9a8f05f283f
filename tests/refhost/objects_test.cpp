// The host objects on their own: list positions, set-versus-untouched attributes, the getters
// that hand back what was set, the item view, and the checks that setters make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;
using host::item_kind;

// GoogleTest builds a new fixture for each test, so each one starts with its own session. The
// helpers are public because the boolean_operations() table calls make() through a host_objects
// reference from outside the class.
class host_objects : public ::testing::Test {
public:
    template <class T>
    com_ptr<T> make() {
        // The object is tied to this fixture's session through its context. Objects made here can
        // therefore be passed to each other's setters, and calls on them can be looked up in
        // host.trace().
        return make_object<T>(host.context());
    }
    com_ptr<DDItemRef> ref(const char* name, item_kind kind = item_kind::variable) {
        auto made = make<DDItemRef>();
        // EXPECT is used and not ASSERT because ASSERT returns without a value, which does not
        // compile in a function that returns a com_ptr. A failed Init is reported, and the test
        // goes on.
        EXPECT_EQ(made->Init(text(name).get(), host::code_of(kind)), S_OK);
        return made;
    }
    // Turns the entries into plain strings in list order, so that one comparison checks content,
    // order and count together and a failure prints readable names.
    static std::vector<std::string> names(const std::vector<com_ptr<DDItemRef>>& entries) {
        std::vector<std::string> result;
        for (const auto& entry : entries) result.push_back(entry->name.get());
        return result;
    }

    // Locals of a test body are released before the fixture is destroyed, so the session outlives
    // the objects that a test makes and holds in its own variables.
    session host;
};

// ---- positions of Add(…, Before, After)

struct position_case {
    const char* title;
    // GoogleTest finds this friend through its argument type and prints the title for a failing
    // case. Without it the parameter would be shown as raw bytes.
    friend void PrintTo(const position_case& c, std::ostream* out) { *out << c.title; }
    // The cases are written as brace lists without field names, so the order of these fields is
    // the order of the values there: title, present, before, after, expected.
    std::vector<const char*> present;
    LONG before, after;
    std::vector<std::string> expected;
};

// host_objects is already a test fixture, so WithParamInterface adds just GetParam() to it.
// Deriving from TestWithParam as well would bring in a second ::testing::Test base.
class list_positions : public host_objects, public ::testing::WithParamInterface<position_case> {};

TEST_P(list_positions, insert_where_before_and_after_say) {
    const position_case& c = GetParam();
    auto list = make<DDItemRefList>();
    // The com_ptr from ref() is a temporary that is gone after this statement. names() reads the
    // entries later, so the list has to hold its own reference to each one.
    for (const char* name : c.present) ASSERT_EQ(list->Add(ref(name).get(), 0, 0), S_OK);
    ASSERT_EQ(list->Add(ref("new").get(), c.before, c.after), S_OK);
    EXPECT_EQ(names(list->entries), c.expected);
}

// Positions count from 1, and 0 means "not given"; with both at 0 the entry goes to the end.
// Before may be one past the last entry: with a and b present, 3 gives a, b, new. After = 1 puts
// the entry second, the same place as Before = 2. The titles become parts of the test names, so
// they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, list_positions,
    ::testing::Values(position_case{"append_to_empty", {}, 0, 0, {"new"}},
                      position_case{"front_of_empty", {}, 1, 0, {"new"}},
                      position_case{"append", {"a", "b"}, 0, 0, {"a", "b", "new"}},
                      position_case{"front", {"a", "b"}, 1, 0, {"new", "a", "b"}},
                      position_case{"before_second", {"a", "b", "c"}, 2, 0, {"a", "new", "b", "c"}},
                      position_case{"before_past_last", {"a", "b"}, 3, 0, {"a", "b", "new"}},
                      position_case{"after_first", {"a", "b", "c"}, 0, 1, {"a", "new", "b", "c"}},
                      position_case{"after_last", {"a", "b"}, 0, 2, {"a", "b", "new"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(host_objects, positions_outside_the_list_fail_and_leave_it_unchanged) {
    auto list = make<DDItemRefList>();
    ASSERT_EQ(list->Add(ref("a").get(), 0, 0), S_OK);
    // With one entry, Before may be 1 or 2 and After may be 1. The pairs are one step too far on
    // each side (3 and 2), a negative on each side, and both positions at once, which is refused
    // although each would be valid alone.
    for (auto [before, after] : {std::pair<LONG, LONG>{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1, 1}}) {
        EXPECT_EQ(list->Add(ref("x").get(), before, after), E_INVALIDARG) << before << "," << after;
        // The HRESULT alone does not say which position was wrong, so each refusal must leave an
        // error description as well.
        EXPECT_FALSE(take_error_info().description.empty());
    }
    // All five refused entries were named x, so a single one inserted before its check would show
    // up here.
    EXPECT_EQ(names(list->entries), std::vector<std::string>{"a"});
}

TEST_F(host_objects, lists_with_positions_by_reference_build_front_first_in_reverse) {
    // The module adds command data items with Before = 1, last wire item first.
    auto items = make<DDDataItemList>();
    std::vector<com_ptr<DDDataItem>> made;
    // Each item goes to the front: mask 3 gives 3, then mask 2 gives 2, 3, then mask 1 gives 1, 2,
    // 3. Adding in reverse thus ends in ascending order.
    for (LONG mask : {3, 2, 1}) {
        auto item = make<DDDataItem>();
        item->SetMask(mask);
        // This Add takes the address of the interface pointer and of both positions, so all three
        // need named variables. The given pointer is borrowed from item and adds no reference.
        LONG before = 1, after = 0;
        IDDDataItem* given = item.get();
        ASSERT_EQ(items->Add(&given, &before, &after), S_OK);
        made.push_back(item);
    }
    // ASSERT and not EXPECT, because the next lines index up to entry 2 and would read past the
    // end of a shorter list.
    ASSERT_EQ(items->entries.size(), 3u);
    EXPECT_EQ(items->entries[0]->mask.get(), 1);
    EXPECT_EQ(items->entries[2]->mask.get(), 3);

    // Missing positions count as 0 (append).
    auto menu_items = make<DDMenuItemList>();
    auto first = make<DDMenuItem>(), second = make<DDMenuItem>();
    IDDMenuItem* given_first = first.get();
    IDDMenuItem* given_second = second.get();
    ASSERT_EQ(menu_items->Add(&given_first, nullptr, nullptr), S_OK);
    ASSERT_EQ(menu_items->Add(&given_second, nullptr, nullptr), S_OK);
    // The second item at index 1 shows an append. Had the null positions been taken as Before = 1,
    // it would stand at index 0.
    EXPECT_EQ(menu_items->entries[1], second);
}

TEST_F(host_objects, ref_list_hands_out_entries_by_one_based_position) {
    auto list = make<DDItemRefList>();
    auto a = ref("a"), b = ref("b");
    list->Add(a.get(), 0, 0);
    list->Add(b.get(), 0, 0);
    LONG count = 0;
    ASSERT_EQ(list->Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    com_ptr<IDDItemRef> second;
    ASSERT_EQ(list->Item(2, second.put()), S_OK);
    // Both sides are compared as IDDItemRef pointers. The cast matters because an object with
    // several bases can have a different address for each interface.
    EXPECT_EQ(second.get(), static_cast<IDDItemRef*>(b.get()));
    // With two entries the valid positions are 1 and 2, so 0 and 3 are the nearest misses. 0 also
    // catches a getter that counts from zero.
    EXPECT_EQ(list->Item(0, second.put()), DISP_E_BADINDEX);
    EXPECT_EQ(list->Item(3, second.put()), DISP_E_BADINDEX);
}

// ---- never set versus set to the initial value

TEST_F(host_objects, a_new_variable_has_initial_values_that_count_as_never_set) {
    auto variable = make<DDVariable>();
    EXPECT_FALSE(variable->label.touched());
    EXPECT_EQ(variable->label.get(), "");
    // Validity and both handling flags start as true and not as false, so their value cannot tell
    // whether they were set; touched() carries that information.
    EXPECT_TRUE(variable->validity.get());
    EXPECT_FALSE(variable->validity.touched());
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{true, true}));
    EXPECT_FALSE(variable->handling.touched());
    EXPECT_FALSE(variable->class_flags->touched);
    EXPECT_FALSE(variable->type_spec.touched());
    // The type spec exists from the start although it counts as never set. ASSERT stops the test
    // before the next line would dereference a null pointer.
    ASSERT_TRUE(variable->type_spec.get());
    EXPECT_FALSE(variable->type_spec.get()->type_code.touched());
    EXPECT_FALSE(variable->post_edit_actions.touched());

    // Each setter now gets the value that the attribute already has, so nothing but the touched
    // state can change. A setter that skipped equal values would fail the checks below.
    ASSERT_EQ(variable->SetLabel(text("").get()), S_OK);
    ASSERT_EQ(variable->SetValidity(VARIANT_TRUE), S_OK);
    ASSERT_EQ(variable->SetHandling(0, VARIANT_TRUE), S_OK);
    ASSERT_EQ(variable->class_flags->Set(3, VARIANT_FALSE), S_OK);
    ASSERT_EQ(variable->type_spec.get()->SetTypeCode(0), S_OK);
    EXPECT_TRUE(variable->label.touched());
    EXPECT_EQ(variable->label.get(), "");
    EXPECT_TRUE(variable->validity.touched());
    EXPECT_TRUE(variable->handling.touched());
    EXPECT_TRUE(variable->class_flags->touched);
    // Setting flag 3 to false leaves all 13 flags false, as in a new object. The touched mark is
    // thus the one visible difference.
    EXPECT_EQ(variable->class_flags->flags, (std::array<bool, 13>{}));
    EXPECT_TRUE(variable->type_spec.get()->type_code.touched());
}

TEST_F(host_objects, handling_and_class_flags_store_each_index) {
    auto variable = make<DDVariable>();
    // The write flag is index 0 and the read flag index 1, as the results show: clearing write
    // gives false, true, and clearing read after it gives false, false. The second call must leave
    // the first flag alone.
    variable->SetHandling(host::code_of(host::handling::write), VARIANT_FALSE);
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{false, true}));
    variable->SetHandling(host::code_of(host::handling::read), VARIANT_FALSE);
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{false, false}));
    EXPECT_EQ(variable->SetHandling(2, VARIANT_TRUE), E_INVALIDARG);

    // A variable has 13 class flags, so 12 is the last valid index and 13 the first refused one.
    // The check of -1 covers a range test that looks at the upper end alone.
    variable->class_flags->Set(12, VARIANT_TRUE);
    EXPECT_TRUE(variable->class_flags->flags[12]);
    EXPECT_EQ(variable->class_flags->Set(13, VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(variable->class_flags->Set(-1, VARIANT_TRUE), E_INVALIDARG);

    auto method = make<DDMethod>();
    // The class flags of a method take their index by address, unlike those of a variable, and
    // have a smaller range: 8 is accepted and 11 refused. Nothing here fixes the answer for 9 and
    // 10.
    LONG index = 8;
    EXPECT_EQ(method->class_flags->Set(&index, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(method->class_flags->flags[8]);
    index = 11;
    EXPECT_EQ(method->class_flags->Set(&index, VARIANT_TRUE), E_INVALIDARG);
}

// ---- Booleans: VARIANT_TRUE (-1) and VARIANT_FALSE (0) only

// One host operation that takes a Boolean, on a new object: its HRESULT for the raw value, and
// what the object holds afterwards (nothing: the operation stored nothing).
struct boolean_operation {
    const char* name;
    // The fixture is passed in at the call, so the table needs no session of its own. An empty
    // optional is kept apart from false because "refused" and "stored false" are different
    // results.
    std::function<std::pair<HRESULT, std::optional<bool>>(host_objects&, VARIANT_BOOL)> run;
};

// A VT_BOOL variant with any raw value.
VARIANT boolean_variant(VARIANT_BOOL raw) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    // The raw value is written straight into the union. Passing it through a C++ bool would turn 2
    // into 1 and hide the very values under test.
    value.boolVal = raw;
    return value;
}

// Each entry makes a new object on every run, so a refused value cannot appear stored because an
// earlier run left something behind. After the setter, the lambdas read the object's fields
// directly and make no further interface call, which keeps the setter's entry last in the trace.
std::vector<boolean_operation> boolean_operations() {
    using result = std::pair<HRESULT, std::optional<bool>>;
    // The value argument is evaluated even when touched is false. Callers that look in a map or
    // list therefore test for the entry again before reading it: after a refusal they pass false,
    // false and get an empty optional.
    auto held = [](bool touched, bool value) { return touched ? std::optional<bool>(value) : std::nullopt; };
    // The lambdas capture by copy because the returned vector, and held with it, is used after
    // this function has ended.
    return {
        {"DDVariableClassFlags.Set", [=](host_objects& f, VARIANT_BOOL raw) {
             auto flags = f.make<DDVariableClassFlags>();
             HRESULT hr = flags->Set(3, raw);
             return result{hr, held(flags->touched, flags->flags[3])};
         }},
        {"DDOutputClass.Set", [=](host_objects& f, VARIANT_BOOL raw) {
             // Here each flag has its own touched state, while DDVariableClassFlags above keeps
             // one for the whole set.
             auto output = f.make<DDOutputClass>();
             HRESULT hr = output->Set(1, raw);
             return result{hr, held(output->flags[1].touched(), output->flags[1].get())};
         }},
        {"DDStatusClass.Set", [=](host_objects& f, VARIANT_BOOL raw) {
             auto status = f.make<DDStatusClass>();
             HRESULT hr = status->Set(5, raw);
             // The status flags are kept in a map, so "never set" shows as a missing key. A
             // refused call must not create the key either.
             auto found = status->flags.find(5);
             return result{hr, held(found != status->flags.end(), found != status->flags.end() && found->second)};
         }},
        {"DDVariable.SetHandling", [=](host_objects& f, VARIANT_BOOL raw) {
             auto variable = f.make<DDVariable>();
             HRESULT hr = variable->SetHandling(host::code_of(host::handling::write), raw);
             // Handling has one touched state for both flags and starts as true, true. Without the
             // touched check, a refused call would look like a stored true.
             return result{hr, held(variable->handling.touched(), variable->handling.get()[0])};
         }},
        {"DDVariable.SetValidity", [=](host_objects& f, VARIANT_BOOL raw) {
             auto variable = f.make<DDVariable>();
             HRESULT hr = variable->SetValidity(raw);
             return result{hr, held(variable->validity.touched(), variable->validity.get())};
         }},
        {"DDDataItem.SetInfoFlag", [=](host_objects& f, VARIANT_BOOL raw) {
             auto item = f.make<DDDataItem>();
             HRESULT hr = item->SetInfoFlag(raw);
             return result{hr, held(item->info_flag.touched(), item->info_flag.get())};
         }},
        {"DDDataItem.SetIndexFlag", [=](host_objects& f, VARIANT_BOOL raw) {
             auto item = f.make<DDDataItem>();
             HRESULT hr = item->SetIndexFlag(raw);
             return result{hr, held(item->index_flag.touched(), item->index_flag.get())};
         }},
        {"DDMenuItem.SetQualifier", [=](host_objects& f, VARIANT_BOOL raw) {
             auto item = f.make<DDMenuItem>();
             // The index is passed by address, so it needs a variable that lives through the call.
             LONG index = 2;
             HRESULT hr = item->SetQualifier(&index, raw);
             auto found = item->qualifiers.find(2);
             return result{hr, held(found != item->qualifiers.end(), found != item->qualifiers.end() && found->second)};
         }},
        {"DDMethodClassFlags.Set", [=](host_objects& f, VARIANT_BOOL raw) {
             auto flags = f.make<DDMethodClassFlags>();
             LONG index = 4;
             HRESULT hr = flags->Set(&index, raw);
             return result{hr, held(flags->touched, flags->flags[4])};
         }},
        {"DDDataItem.SetConstant", [=](host_objects& f, VARIANT_BOOL raw) {
             auto item = f.make<DDDataItem>();
             HRESULT hr = item->SetConstant(boolean_variant(raw));
             // boolVal is compared with VARIANT_TRUE, so a true result means exactly -1 is stored.
             // A non-zero value kept in some other form would read as false.
             return result{hr, held(item->constant.touched(), item->constant->get().boolVal == VARIANT_TRUE)};
         }},
        {"DDDataItem.SetConstant by reference", [=](host_objects& f, VARIANT_BOOL raw) {
             auto item = f.make<DDDataItem>();
             // The variant points at this local instead of holding the value. The object must
             // follow the pointer and store a plain VT_BOOL, because boolVal of a variant that is
             // still by reference would read bytes of the address.
             VARIANT_BOOL stored = raw;
             VARIANT by_reference;
             VariantInit(&by_reference);
             by_reference.vt = VT_BOOL | VT_BYREF;
             by_reference.pboolVal = &stored;
             HRESULT hr = item->SetConstant(by_reference);
             return result{hr, held(item->constant.touched(), item->constant->get().boolVal == VARIANT_TRUE)};
         }},
        {"DDTypeSpec.SetMinValue", [=](host_objects& f, VARIANT_BOOL raw) {
             auto type = f.make<DDTypeSpec>();
             HRESULT hr = type->SetMinValue(0, boolean_variant(raw));
             // Limits are stored per range index, so the lookup uses the same 0 that was passed to
             // the setter.
             auto found = type->min_values.find(0);
             return result{hr, held(found != type->min_values.end(), found != type->min_values.end() && found->second.get().boolVal == VARIANT_TRUE)};
         }},
        {"DDTypeSpec.SetMaxValue", [=](host_objects& f, VARIANT_BOOL raw) {
             auto type = f.make<DDTypeSpec>();
             HRESULT hr = type->SetMaxValue(0, boolean_variant(raw));
             auto found = type->max_values.find(0);
             return result{hr, held(found != type->max_values.end(), found != type->max_values.end() && found->second.get().boolVal == VARIANT_TRUE)};
         }},
        {"DDTypeSpec.SetScalingFactor", [=](host_objects& f, VARIANT_BOOL raw) {
             auto type = f.make<DDTypeSpec>();
             HRESULT hr = type->SetScalingFactor(boolean_variant(raw));
             return result{hr, held(type->scaling_factor.touched(), type->scaling_factor->get().boolVal == VARIANT_TRUE)};
         }},
        {"DDIndexValueList.Add", [=](host_objects& f, VARIANT_BOOL raw) {
             auto list = f.make<DDIndexValueList>();
             HRESULT hr = list->Add(boolean_variant(raw));
             // The list is new, so a refused value must leave it empty and an accepted one is
             // entry 0. The empty test comes first to keep entries[0] from being read in an empty
             // list.
             return result{hr, held(!list->entries.empty(), !list->entries.empty() && list->entries[0].get().boolVal == VARIANT_TRUE)};
         }},
    };
}

// Whether a recorded argument is that raw Boolean, alone or in a variant.
bool holds_raw(const trace_value& argument, VARIANT_BOOL raw) {
    // The raw number is compared and not its truth value: 1 and 2 are both true in C++, and the
    // trace has to tell them apart.
    if (const auto* boolean = argument.get_if<trace_boolean>()) return boolean->raw == raw;
    if (const auto* variant = argument.get_if<trace_variant>()) {
        const auto* boolean = std::get_if<trace_boolean>(&variant->content);
        // The by-reference SetConstant is checked through here as well. If its argument is
        // recorded as a variant, the type must read VT_BOOL without the VT_BYREF bit.
        return variant->type == VT_BOOL && boolean && boolean->raw == raw;
    }
    return false;
}

TEST_F(host_objects, booleans_are_taken_only_as_minus_one_or_zero_and_traced_raw) {
    struct raw_case {
        VARIANT_BOOL raw;
        std::optional<bool> stored;  // nothing: refused
    };
    // Besides the two legal values, the list has small numbers on both sides and the two ends of
    // the signed 16-bit range, 32767 and -32768. A setter that tests for non-zero would accept all
    // five refused values.
    const raw_case raws[] = {
        {VARIANT_TRUE, true}, {VARIANT_FALSE, false},
        {1, std::nullopt},  // what C++ `true` converts to
        {2, std::nullopt},    {-2, std::nullopt}, {0x7FFF, std::nullopt}, {static_cast<VARIANT_BOOL>(-32768), std::nullopt},
    };
    // Tracing has to be on before the first operation, because the checks below take the last
    // entry and back() needs at least one.
    host.trace().set_tracing(true);
    for (const boolean_operation& operation : boolean_operations()) {
        for (const raw_case& c : raws) {
            SCOPED_TRACE(std::string(operation.name) + " with " + std::to_string(c.raw));
            // The trace and the pending error are dropped before each round, so neither a recorded
            // call nor an error text from the previous value can satisfy the checks.
            host.trace().clear();
            take_error_info();
            auto [hr, stored] = operation.run(*this, c.raw);
            // The expected HRESULT follows from the stored column: a value there means S_OK, an
            // empty one E_INVALIDARG. For 2 the test thus expects E_INVALIDARG, nothing stored and
            // "2" in the error text.
            EXPECT_EQ(hr, c.stored ? S_OK : E_INVALIDARG);
            EXPECT_EQ(stored, c.stored);
            if (!c.stored) {
                EXPECT_NE(take_error_info().description.find(std::to_string(c.raw)), std::string::npos);
            }
            // The setter is the last interface call of each operation, so its entry is at the
            // back. Refused calls must be recorded too, with their failing HRESULT and the value
            // as it was given.
            const trace_entry& call = host.trace().entries().back();
            EXPECT_EQ(call.hr, hr);
            EXPECT_TRUE(std::any_of(call.args.begin(), call.args.end(), [&](const trace_value& arg) { return holds_raw(arg, c.raw); }));
        }
    }
}

// ---- getters return what was set

TEST_F(host_objects, set_type_spec_replaces_the_description_that_type_spec_returns) {
    auto variable = make<DDVariable>();
    com_ptr<IDDTypeSpec> initial;
    ASSERT_EQ(variable->TypeSpec(initial.put()), S_OK);
    // The first get() reads the attribute and gives a com_ptr, the second gives the raw pointer.
    // The getter must hand out that same object and not a copy, since callers fill it in place.
    EXPECT_EQ(initial.get(), static_cast<IDDTypeSpec*>(variable->type_spec.get().get()));

    auto replacement = make<DDTypeSpec>();
    ASSERT_EQ(variable->SetTypeSpec(replacement.get()), S_OK);
    com_ptr<IDDTypeSpec> now;
    ASSERT_EQ(variable->TypeSpec(now.put()), S_OK);
    // The same address shows that the given object itself was installed. Copying its content into
    // the initial one would fail here.
    EXPECT_EQ(now.get(), static_cast<IDDTypeSpec*>(replacement.get()));
    EXPECT_TRUE(variable->type_spec.touched());
}

TEST_F(host_objects, enum_value_finds_the_entry_by_value_and_fails_for_a_missing_one) {
    auto type_spec = make<DDTypeSpec>();
    // The values are added out of order so that key and position differ: key 1 is the second
    // entry, and key 2 the third.
    for (LONG value : {4, 1, 2}) {
        auto entry = make<DDEnumValue>();
        entry->SetValue(value);
        entry->SetDescription(text(("bit " + std::to_string(value)).c_str()).get());
        ASSERT_EQ(type_spec->AddEnumValue(value, entry.get()), S_OK);
    }
    com_ptr<IDDEnumValue> found;
    ASSERT_EQ(type_spec->EnumValue(2, found.put()), S_OK);
    platform::bstr description;
    ASSERT_EQ(found->Description(description.put()), S_OK);
    EXPECT_EQ(platform::to_utf8(description.view()), "bit 2");

    // There are three entries, so a lookup by one-based position would succeed for 3. As a value
    // it is missing, and the call fails with the value in its error text.
    EXPECT_EQ(type_spec->EnumValue(3, found.put()), DISP_E_BADINDEX);
    EXPECT_NE(take_error_info().description.find("3"), std::string::npos);
    EXPECT_EQ(type_spec->enum_values.size(), 3u);
    // The first entry still has key 4, so the entries keep the order in which they were added and
    // are not sorted by value.
    EXPECT_EQ(type_spec->enum_values[0].key, 4);
}

TEST_F(host_objects, limits_replace_per_range_index_and_keep_their_variant_type) {
    auto type_spec = make<DDTypeSpec>();
    // The second call for range 0 replaces both value and type: a 16-bit 5 becomes a double -1.5,
    // and one entry remains. The maximum stays VT_I4 beside it, so limits are not converted to a
    // common type. The variants passed in are temporaries, so the object must store its own
    // copies.
    type_spec->SetMinValue(0, platform::variant::from_i2(5).get());
    type_spec->SetMinValue(0, platform::variant::from_r8(-1.5).get());
    type_spec->SetMaxValue(0, platform::variant::from_i4(16777215).get());
    ASSERT_EQ(type_spec->min_values.size(), 1u);
    EXPECT_EQ(type_spec->min_values.at(0).type(), VT_R8);
    EXPECT_EQ(type_spec->min_values.at(0).get().dblVal, -1.5);
    EXPECT_EQ(type_spec->max_values.at(0).type(), VT_I4);
}

TEST_F(host_objects, owned_objects_come_with_their_owner_and_getters_return_the_installed_ones) {
    auto command = make<DDHartCommand>();
    com_ptr<IDDTransactionList> transactions;
    ASSERT_EQ(command->Transactions(transactions.put()), S_OK);
    // The transaction list is there without any setter call, unlike the response codes below,
    // which start as null.
    EXPECT_EQ(transactions.get(), static_cast<IDDTransactionList*>(command->transactions.get()));

    com_ptr<IDDResponseCodeList> codes;
    ASSERT_EQ(command->ResponseCodes(codes.put()), S_OK);
    EXPECT_FALSE(codes);  // none installed yet
    auto first = make<DDResponseCodeList>(), second = make<DDResponseCodeList>();
    command->SetResponseCodes(first.get());
    command->SetResponseCodes(second.get());
    ASSERT_EQ(command->ResponseCodes(codes.put()), S_OK);
    // The second call replaces the first list; the two are not merged.
    EXPECT_EQ(codes.get(), static_cast<IDDResponseCodeList*>(second.get()));

    auto bit = make<DDBitEnumValue>();
    auto status = make<DDStatusClass>();
    bit->SetStatusClass(status.get());
    com_ptr<IDDStatusClass> installed;
    ASSERT_EQ(bit->StatusClass(installed.put()), S_OK);
    EXPECT_EQ(installed.get(), static_cast<IDDStatusClass*>(status.get()));
    ASSERT_EQ(bit->SetStatusClass(nullptr), S_OK);  // "nothing" is a value too
    // Null is what the attribute held before, so touched() is the sign that the call happened.
    // Here null succeeds, while the list's Add and SetRef answer it with E_POINTER.
    EXPECT_TRUE(bit->status_class.touched());
    EXPECT_FALSE(bit->status_class.get());
}

TEST_F(host_objects, setters_take_only_objects_of_this_host) {
    auto variable = make<DDVariable>();
    auto foreign = fake_data_model::make();  // some other object
    // The pointer is really an IUnknown of another class, forced into the parameter type. The
    // setter must find out that it does not know the object before it calls an IDDTypeSpec method
    // on it.
    EXPECT_EQ(variable->SetTypeSpec(reinterpret_cast<IDDTypeSpec*>(static_cast<IUnknown*>(foreign.get()))), E_INVALIDARG);
    EXPECT_FALSE(variable->type_spec.touched());
    auto list = make<DDItemRefList>();
    // A null entry gets E_POINTER, which keeps it apart from the E_INVALIDARG for an object that
    // is not of this host.
    EXPECT_EQ(list->Add(nullptr, 0, 0), E_POINTER);
    auto item = make<DDDataItem>();
    LONG kind = 2;
    EXPECT_EQ(item->SetKind(&kind), E_INVALIDARG);
    EXPECT_FALSE(item->kind.touched());
}

TEST_F(host_objects, byte_string_keeps_bytes_and_checks_every_index) {
    auto bytes = make<DDByteString>();
    ASSERT_EQ(bytes->SetLength(3), S_OK);
    ASSERT_EQ(bytes->SetByte(2, 0x41), S_OK);
    // Growing fills the new bytes with zero, so the two that were not written read as 0. Indexes
    // count from 0 here, unlike the list positions: length 3 allows 0 to 2, and 3 is refused
    // below.
    EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t>{0, 0, 0x41}));
    BYTE value = 0;
    EXPECT_EQ(bytes->Byte(2, &value), S_OK);
    EXPECT_EQ(value, 0x41);
    EXPECT_EQ(bytes->SetByte(3, 1), DISP_E_BADINDEX);
    EXPECT_EQ(bytes->Byte(-1, &value), DISP_E_BADINDEX);
    EXPECT_EQ(bytes->SetLength(-1), E_INVALIDARG);
    EXPECT_EQ(bytes->SetLength(DDByteString::max_length + 1), E_INVALIDARG);
    // Shrinking from 3 to 1 is allowed. The two refused lengths before it must not keep a later
    // valid one from working.
    ASSERT_EQ(bytes->SetLength(1), S_OK);
    LONG length = 0;
    bytes->Length(&length);
    EXPECT_EQ(length, 1);
}

// ---- nulls a real host may hand out

// A getter's HRESULT, and whether it wrote null to its out-parameter (a getter that leaves the
// out-parameter alone does not count as answering null).
template <class Interface, class Getter>
std::pair<HRESULT, bool> null_answer(Getter getter) {
    // A marker that is neither null nor a real object, aligned so that it is a plausible pointer
    // value. It is compared but not dereferenced; starting from null would make "wrote null" and
    // "wrote nothing" look alike.
    Interface* const untouched = reinterpret_cast<Interface*>(alignof(Interface));
    Interface* result = untouched;
    HRESULT hr = getter(&result);
    // This return must come before the com_ptr is made, which would otherwise call Release on the
    // marker address.
    if (result == untouched) return {hr, false};
    // attach takes over the reference that the getter handed out, so an unexpected object is
    // released here and the failing test does not leak it.
    com_ptr<Interface> owned = com_ptr<Interface>::attach(result);
    return {hr, !owned};
}

// Getters of an object-valued attribute called before its setter answer success with null.
TEST_F(host_objects, getters_before_their_setter_answer_success_with_null) {
    // Each lambda keeps its object in a local for the length of the call. The generic parameter r
    // takes its type from the interface named in null_answer, so a getter with a different
    // out-parameter type does not compile.
    const std::pair<const char*, std::function<std::pair<HRESULT, bool>()>> getters[] = {
        {"DDArray.Elements", [&] { auto o = make<DDArray>(); return null_answer<IDDArrayElementList>([&](auto r) { return o->Elements(r); }); }},
        {"DDItemCollection.Members",
         [&] { auto o = make<DDItemCollection>(); return null_answer<IDDItemCollectionMemberList>([&](auto r) { return o->Members(r); }); }},
        {"DDMenu.Items", [&] { auto o = make<DDMenu>(); return null_answer<IDDMenuItemList>([&](auto r) { return o->Items(r); }); }},
        {"DDUnitRelation.Dependents", [&] { auto o = make<DDUnitRelation>(); return null_answer<IDDItemRefSet>([&](auto r) { return o->Dependents(r); }); }},
        {"DDRefreshRelation.Refreshed", [&] { auto o = make<DDRefreshRelation>(); return null_answer<IDDItemRefSet>([&](auto r) { return o->Refreshed(r); }); }},
        {"DDRefreshRelation.Triggers", [&] { auto o = make<DDRefreshRelation>(); return null_answer<IDDItemRefSet>([&](auto r) { return o->Triggers(r); }); }},
        {"DDTypeSpec.IndexedArray", [&] { auto o = make<DDTypeSpec>(); return null_answer<IDDArray>([&](auto r) { return o->IndexedArray(r); }); }},
        {"DDTypeSpec.IndexValues", [&] { auto o = make<DDTypeSpec>(); return null_answer<IDDIndexValueList>([&](auto r) { return o->IndexValues(r); }); }},
        {"DDStatusClass.OutputClasses",
         [&] { auto o = make<DDStatusClass>(); return null_answer<IDDOutputClassList>([&](auto r) { return o->OutputClasses(r); }); }},
        {"DDBitEnumValue.StatusClass", [&] { auto o = make<DDBitEnumValue>(); return null_answer<IDDStatusClass>([&](auto r) { return o->StatusClass(r); }); }},
        {"DDHartCommand.ResponseCodes",
         [&] { auto o = make<DDHartCommand>(); return null_answer<IDDResponseCodeList>([&](auto r) { return o->ResponseCodes(r); }); }},
        {"DDTransaction.Request", [&] { auto o = make<DDTransaction>(); return null_answer<IDDDataItemList>([&](auto r) { return o->Request(r); }); }},
        {"DDTransaction.Reply", [&] { auto o = make<DDTransaction>(); return null_answer<IDDDataItemList>([&](auto r) { return o->Reply(r); }); }},
        {"DDItem.Ref before SetRef", [&] {
             com_ptr<IDDItem> view;
             // The variable is a temporary and its com_ptr is gone after this statement. The view
             // alone has to keep the item alive for the Ref call that follows.
             make<DDVariable>()->Item(view.put());
             return null_answer<IDDItemRef>([&](auto r) { return view->Ref(r); });
         }},
    };
    // The expected pair is success and "null was written", so a getter that returns S_OK but
    // leaves its out-parameter alone fails.
    for (const auto& [name, getter] : getters) EXPECT_EQ(getter(), std::make_pair(S_OK, true)) << name;
}

// A view converts only to its own item kind; every other As* answers success with null.
TEST_F(host_objects, item_views_of_every_kind_answer_the_other_conversions_with_null) {
    using answer = std::pair<HRESULT, bool>;
    const std::pair<item_kind, std::function<answer(IDDItem&)>> conversions[] = {
        {item_kind::variable, [](IDDItem& v) { return null_answer<IDDVariable>([&](auto r) { return v.AsVariable(r); }); }},
        {item_kind::array, [](IDDItem& v) { return null_answer<IDDArray>([&](auto r) { return v.AsArray(r); }); }},
        {item_kind::collection, [](IDDItem& v) { return null_answer<IDDItemCollection>([&](auto r) { return v.AsCollection(r); }); }},
        {item_kind::method, [](IDDItem& v) { return null_answer<IDDMethod>([&](auto r) { return v.AsMethod(r); }); }},
    };
    // Eight kinds meet four conversions, which makes 32 checks. For the command, menu and two
    // relation kinds all four conversions must give null.
    for (item_kind kind : {item_kind::variable, item_kind::command, item_kind::menu, item_kind::method, item_kind::refresh_relation,
                           item_kind::unit_relation, item_kind::array, item_kind::collection}) {
        com_ptr<IDDItem> view = host.create_item("x", kind).query<IDDItem>();
        // The second expected value is "null was written". For an array view it is false for
        // AsArray and true for the other three.
        for (const auto& [own_kind, convert] : conversions)
            EXPECT_EQ(convert(*view.get()), std::make_pair(S_OK, own_kind != kind)) << "kind " << host::code_of(kind);
    }
}

// ---- the item view

TEST_F(host_objects, item_view_gives_the_reference_and_the_item_only_as_its_own_kind) {
    auto variable = make<DDVariable>();
    auto bound = ref("measured_temp");
    IDDItemRef* given = bound.get();
    ASSERT_EQ(variable->SetRef(&given), S_OK);
    com_ptr<IDDItem> view;
    ASSERT_EQ(variable->Item(view.put()), S_OK);

    com_ptr<IDDItemRef> got_ref;
    ASSERT_EQ(view->Ref(got_ref.put()), S_OK);
    EXPECT_EQ(got_ref.get(), static_cast<IDDItemRef*>(bound.get()));

    com_ptr<IDDVariable> as_variable;
    ASSERT_EQ(view->AsVariable(as_variable.put()), S_OK);
    // The conversion leads back to the very object that the view came from, not to a new wrapper
    // around it.
    EXPECT_EQ(as_variable.get(), static_cast<IDDVariable*>(variable.get()));
    com_ptr<IDDArray> as_array;
    ASSERT_EQ(view->AsArray(as_array.put()), S_OK);
    EXPECT_FALSE(as_array);
    com_ptr<IDDMethod> as_method;
    ASSERT_EQ(view->AsMethod(as_method.put()), S_OK);
    EXPECT_FALSE(as_method);

    // The view shares the item's identity, and the item answers for its view.
    EXPECT_EQ(view.query<IUnknown>().get(), variable->unknown());
    // object_of must find the implementation from the view's pointer too, so that a setter given a
    // view can recognise the host's object behind it.
    EXPECT_EQ(object_of<DDVariable>(view.get()), variable.get());
    EXPECT_TRUE(com_ptr<IDDVariable>(variable.get()).try_query<IDDItem>());
    // The counter-check: a type spec is not an item, so asking it for the item view must give
    // nothing.
    EXPECT_FALSE(com_ptr<IDDTypeSpec>(variable->type_spec.get().get()).try_query<IDDItem>());
}

TEST_F(host_objects, set_ref_needs_a_reference_of_this_host) {
    auto menu = make<DDMenu>();
    // There are two ways to pass null: an address that holds a null pointer, and no address at
    // all. The setter has to check the outer pointer before it reads the inner one.
    IDDItemRef* none = nullptr;
    EXPECT_EQ(menu->SetRef(&none), E_POINTER);
    EXPECT_EQ(menu->SetRef(nullptr), E_POINTER);
    // Neither refused call may have installed anything, so the menu still has no reference.
    EXPECT_EQ(menu->ref(), nullptr);
    auto bound = ref("root_menu", item_kind::menu);
    IDDItemRef* given = bound.get();
    ASSERT_EQ(menu->SetRef(&given), S_OK);
    // The menu was given no name of its own; it answers with the name that the reference got in
    // Init.
    EXPECT_EQ(menu->name(), "root_menu");
}

}  // namespace
}  // namespace refhost_test

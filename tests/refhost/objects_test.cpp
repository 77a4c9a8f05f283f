// The host objects on their own: list positions, set-versus-untouched attributes, the getters
// that hand back what was set, the item view, and the checks that setters make.
#include <gtest/gtest.h>

#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;
using host::item_kind;

class host_objects : public ::testing::Test {
protected:
    template <class T>
    com_ptr<T> make() {
        return make_object<T>(host.context());
    }
    com_ptr<DDItemRef> ref(const char* name, item_kind kind = item_kind::variable) {
        auto made = make<DDItemRef>();
        EXPECT_EQ(made->Init(text(name).get(), host::code_of(kind)), S_OK);
        return made;
    }
    static std::vector<std::string> names(const std::vector<com_ptr<DDItemRef>>& entries) {
        std::vector<std::string> result;
        for (const auto& entry : entries) result.push_back(entry->name.get());
        return result;
    }

    session host;
};

// ---- positions of Add(…, Before, After)

struct position_case {
    const char* title;
    friend void PrintTo(const position_case& c, std::ostream* out) { *out << c.title; }
    std::vector<const char*> present;
    LONG before, after;
    std::vector<std::string> expected;
};

class list_positions : public host_objects, public ::testing::WithParamInterface<position_case> {};

TEST_P(list_positions, insert_where_before_and_after_say) {
    const position_case& c = GetParam();
    auto list = make<DDItemRefList>();
    for (const char* name : c.present) ASSERT_EQ(list->Add(ref(name).get(), 0, 0), S_OK);
    ASSERT_EQ(list->Add(ref("new").get(), c.before, c.after), S_OK);
    EXPECT_EQ(names(list->entries), c.expected);
}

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
    for (auto [before, after] : {std::pair<LONG, LONG>{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1, 1}}) {
        EXPECT_EQ(list->Add(ref("x").get(), before, after), E_INVALIDARG) << before << "," << after;
        EXPECT_FALSE(take_error_info().description.empty());
    }
    EXPECT_EQ(names(list->entries), std::vector<std::string>{"a"});
}

TEST_F(host_objects, lists_with_positions_by_reference_build_front_first_in_reverse) {
    // The module adds command data items with Before = 1, last wire item first.
    auto items = make<DDDataItemList>();
    std::vector<com_ptr<DDDataItem>> made;
    for (LONG mask : {3, 2, 1}) {
        auto item = make<DDDataItem>();
        item->SetMask(mask);
        LONG before = 1, after = 0;
        IDDDataItem* given = item.get();
        ASSERT_EQ(items->Add(&given, &before, &after), S_OK);
        made.push_back(item);
    }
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
    EXPECT_EQ(second.get(), static_cast<IDDItemRef*>(b.get()));
    EXPECT_EQ(list->Item(0, second.put()), DISP_E_BADINDEX);
    EXPECT_EQ(list->Item(3, second.put()), DISP_E_BADINDEX);
}

// ---- never set versus set to the initial value

TEST_F(host_objects, a_new_variable_has_initial_values_that_count_as_never_set) {
    auto variable = make<DDVariable>();
    EXPECT_FALSE(variable->label.touched());
    EXPECT_EQ(variable->label.get(), "");
    EXPECT_TRUE(variable->validity.get());
    EXPECT_FALSE(variable->validity.touched());
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{true, true}));
    EXPECT_FALSE(variable->handling.touched());
    EXPECT_FALSE(variable->class_flags->touched);
    EXPECT_FALSE(variable->type_spec.touched());
    ASSERT_TRUE(variable->type_spec.get());
    EXPECT_FALSE(variable->type_spec.get()->type_code.touched());
    EXPECT_FALSE(variable->post_edit_actions.touched());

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
    EXPECT_EQ(variable->class_flags->flags, (std::array<bool, 13>{}));
    EXPECT_TRUE(variable->type_spec.get()->type_code.touched());
}

TEST_F(host_objects, handling_and_class_flags_store_each_index) {
    auto variable = make<DDVariable>();
    variable->SetHandling(host::code_of(host::handling::write), VARIANT_FALSE);
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{false, true}));
    variable->SetHandling(host::code_of(host::handling::read), VARIANT_FALSE);
    EXPECT_EQ(variable->handling.get(), (std::array<bool, 2>{false, false}));
    EXPECT_EQ(variable->SetHandling(2, VARIANT_TRUE), E_INVALIDARG);

    variable->class_flags->Set(12, VARIANT_TRUE);
    EXPECT_TRUE(variable->class_flags->flags[12]);
    EXPECT_EQ(variable->class_flags->Set(13, VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(variable->class_flags->Set(-1, VARIANT_TRUE), E_INVALIDARG);

    auto method = make<DDMethod>();
    LONG index = 8;
    EXPECT_EQ(method->class_flags->Set(&index, VARIANT_TRUE), S_OK);
    EXPECT_TRUE(method->class_flags->flags[8]);
    index = 11;
    EXPECT_EQ(method->class_flags->Set(&index, VARIANT_TRUE), E_INVALIDARG);
}

// ---- getters return what was set

TEST_F(host_objects, set_type_spec_replaces_the_description_that_type_spec_returns) {
    auto variable = make<DDVariable>();
    com_ptr<IDDTypeSpec> initial;
    ASSERT_EQ(variable->TypeSpec(initial.put()), S_OK);
    EXPECT_EQ(initial.get(), static_cast<IDDTypeSpec*>(variable->type_spec.get().get()));

    auto replacement = make<DDTypeSpec>();
    ASSERT_EQ(variable->SetTypeSpec(replacement.get()), S_OK);
    com_ptr<IDDTypeSpec> now;
    ASSERT_EQ(variable->TypeSpec(now.put()), S_OK);
    EXPECT_EQ(now.get(), static_cast<IDDTypeSpec*>(replacement.get()));
    EXPECT_TRUE(variable->type_spec.touched());
}

TEST_F(host_objects, enum_value_finds_the_entry_by_value_and_fails_for_a_missing_one) {
    auto type_spec = make<DDTypeSpec>();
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

    EXPECT_EQ(type_spec->EnumValue(3, found.put()), DISP_E_BADINDEX);
    EXPECT_NE(take_error_info().description.find("3"), std::string::npos);
    EXPECT_EQ(type_spec->enum_values.size(), 3u);
    EXPECT_EQ(type_spec->enum_values[0].key, 4);
}

TEST_F(host_objects, limits_replace_per_range_index_and_keep_their_variant_type) {
    auto type_spec = make<DDTypeSpec>();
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
    EXPECT_EQ(transactions.get(), static_cast<IDDTransactionList*>(command->transactions.get()));

    com_ptr<IDDResponseCodeList> codes;
    ASSERT_EQ(command->ResponseCodes(codes.put()), S_OK);
    EXPECT_FALSE(codes);  // none installed yet
    auto first = make<DDResponseCodeList>(), second = make<DDResponseCodeList>();
    command->SetResponseCodes(first.get());
    command->SetResponseCodes(second.get());
    ASSERT_EQ(command->ResponseCodes(codes.put()), S_OK);
    EXPECT_EQ(codes.get(), static_cast<IDDResponseCodeList*>(second.get()));

    auto bit = make<DDBitEnumValue>();
    auto status = make<DDStatusClass>();
    bit->SetStatusClass(status.get());
    com_ptr<IDDStatusClass> installed;
    ASSERT_EQ(bit->StatusClass(installed.put()), S_OK);
    EXPECT_EQ(installed.get(), static_cast<IDDStatusClass*>(status.get()));
    ASSERT_EQ(bit->SetStatusClass(nullptr), S_OK);  // "nothing" is a value too
    EXPECT_TRUE(bit->status_class.touched());
    EXPECT_FALSE(bit->status_class.get());
}

TEST_F(host_objects, setters_take_only_objects_of_this_host) {
    auto variable = make<DDVariable>();
    auto foreign = fake_data_model::make();  // some other object
    EXPECT_EQ(variable->SetTypeSpec(reinterpret_cast<IDDTypeSpec*>(static_cast<IUnknown*>(foreign.get()))), E_INVALIDARG);
    EXPECT_FALSE(variable->type_spec.touched());
    auto list = make<DDItemRefList>();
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
    EXPECT_EQ(bytes->bytes, (std::vector<std::uint8_t>{0, 0, 0x41}));
    BYTE value = 0;
    EXPECT_EQ(bytes->Byte(2, &value), S_OK);
    EXPECT_EQ(value, 0x41);
    EXPECT_EQ(bytes->SetByte(3, 1), DISP_E_BADINDEX);
    EXPECT_EQ(bytes->Byte(-1, &value), DISP_E_BADINDEX);
    EXPECT_EQ(bytes->SetLength(-1), E_INVALIDARG);
    EXPECT_EQ(bytes->SetLength(DDByteString::max_length + 1), E_INVALIDARG);
    ASSERT_EQ(bytes->SetLength(1), S_OK);
    LONG length = 0;
    bytes->Length(&length);
    EXPECT_EQ(length, 1);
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
    EXPECT_EQ(as_variable.get(), static_cast<IDDVariable*>(variable.get()));
    com_ptr<IDDArray> as_array;
    ASSERT_EQ(view->AsArray(as_array.put()), S_OK);
    EXPECT_FALSE(as_array);
    com_ptr<IDDMethod> as_method;
    ASSERT_EQ(view->AsMethod(as_method.put()), S_OK);
    EXPECT_FALSE(as_method);

    // The view shares the item's identity, and the item answers for its view.
    EXPECT_EQ(view.query<IUnknown>().get(), variable->unknown());
    EXPECT_EQ(object_of<DDVariable>(view.get()), variable.get());
    EXPECT_TRUE(com_ptr<IDDVariable>(variable.get()).try_query<IDDItem>());
    EXPECT_FALSE(com_ptr<IDDTypeSpec>(variable->type_spec.get().get()).try_query<IDDItem>());
}

TEST_F(host_objects, set_ref_needs_a_reference_of_this_host) {
    auto menu = make<DDMenu>();
    IDDItemRef* none = nullptr;
    EXPECT_EQ(menu->SetRef(&none), E_POINTER);
    EXPECT_EQ(menu->SetRef(nullptr), E_POINTER);
    EXPECT_EQ(menu->ref(), nullptr);
    auto bound = ref("root_menu", item_kind::menu);
    IDDItemRef* given = bound.get();
    ASSERT_EQ(menu->SetRef(&given), S_OK);
    EXPECT_EQ(menu->name(), "root_menu");
}

}  // namespace
}  // namespace refhost_test

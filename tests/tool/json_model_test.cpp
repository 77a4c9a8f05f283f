// The JSON forms of the device model, on host objects filled by hand: variants, attributes left
// out until set, the forms of every item kind, and the HART byte counts of command data.
#include <gtest/gtest.h>

#include "tests/tool/model_fixture.h"
#include "host_operations/json_model.h"

namespace {

using host_operations::json;
using namespace refhost;

// These tests fill host objects by hand, hand them to the JSON converters of host_operations and
// compare the result with a literal. Objects come from the fixture's item, make, ref and variable,
// attributes are set one by one, and the converter then reads the finished object. Comparing whole
// documents makes a surplus key fail just like a missing one, which is how the tests tell an unset
// attribute from one set to an empty or zero value. The command_layout suite varies a reply's data
// items and looks at the byte counts, with a name lookup standing in for the variables' types.
class json_model : public tool_test::host_objects {};

TEST_F(json_model, variants_name_their_type) {
    struct variant_case {
        platform::variant value;
        json form;
    };
    // The R4 case of 0.1f is the delicate one: widened plainly to a double it would be
    // 0.10000000149011612, so equality with 0.1 demands the short decimal form of the float. An
    // empty variant still yields its tag, with null as the value, and the wide string comes out as
    // UTF-8.
    const std::vector<variant_case> cases{
        {platform::variant::from_i2(5), {{"I2", 5}}},
        {platform::variant::from_i4(16777215), {{"I4", 16777215}}},
        {platform::variant::from_r4(1.5f), {{"R4", 1.5}}},
        {platform::variant::from_r4(0.1f), {{"R4", 0.1}}},
        {platform::variant::from_r8(73.14999999999998), {{"R8", 73.14999999999998}}},
        {platform::variant::from_ui1(3), {{"UI1", 3}}},
        {platform::variant::from_bool(true), {{"BOOL", true}}},
        {platform::variant::from_string(OLESTR("Ger\u00e4t")), {{"BSTR", "Ger\xc3\xa4t"}}},
        {platform::variant(), {{"EMPTY", nullptr}}},
    };
    // The dump in the message names the failing case, since the cases carry no title.
    for (const variant_case& c : cases) EXPECT_EQ(host_operations::variant_json(c.value.get()), c.form) << c.form.dump();
    // The printed form reads back to the same double.
    json printed = json::parse(host_operations::json_text(host_operations::variant_json(platform::variant::from_r8(73.14999999999998).get())));
    EXPECT_EQ(printed["R8"].get<double>(), 73.14999999999998);
}

// Whole numbers keep a fraction, 25.0 and not 25, so the reader still gets a floating-point
// number. Very large values switch to an exponent with a sign, as in 1e+21.
TEST(json_text, prints_doubles_in_their_shortest_round_trip_form) {
    // 190.2235649546828 is one that a general-purpose printer writes with 17 digits.
    for (auto [number, text] : {std::pair{190.2235649546828, "190.2235649546828"}, std::pair{73.14999999999998, "73.14999999999998"},
                                std::pair{25.0, "25.0"}, std::pair{-200.0, "-200.0"}, std::pair{1e21, "1e+21"}, std::pair{0.1, "0.1"}}) {
        std::string printed = host_operations::json_text(json{{"R8", number}});
        // The exact text is compared, so the two-space indent and the missing newline at the end
        // are part of the expectation.
        EXPECT_EQ(printed, std::string("{\n  \"R8\": ") + text + "\n}") << text;
        EXPECT_EQ(json::parse(printed)["R8"].get<double>(), number) << text;
    }
    // Empty containers stay on one line while a filled list puts every element on its own. The
    // inner braces of "c" make an array because their first element is a number, not a name and
    // value pair. The letter outside ASCII is written as it is, without an escape.
    EXPECT_EQ(host_operations::json_text(json{{"a", json::array()}, {"b", json::object()}, {"c", {1, "x\u00e4"}}}),
              "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1,\n    \"x\u00e4\"\n  ]\n}");
}

TEST_F(json_model, variable_carries_only_what_was_set_even_at_initial_values) {
    // The three keys are there without any attribute being set: validity_request comes from the
    // computed_variable itself, where the fixture's default is true.
    host_operations::computed_variable untouched = variable("measured_temp");
    EXPECT_EQ(host_operations::variable_json(untouched), (json{{"name", "measured_temp"}, {"kind", 0}, {"validity_request", true}}));

    // Passing false shows that validity_request is written in both states and does not depend on
    // the validity attribute, which is set to true below.
    host_operations::computed_variable initial = variable("bias", false);
    // An empty text counts as set, so the label key must appear with "" as its value.
    initial.attrs->label.set("");
    initial.attrs->validity.set(true);
    initial.attrs->handling.set({true, true});
    // Class flags are an array with one touched mark for the whole. Touched with no flag raised
    // gives an empty list, while the untouched variable above has no class_flags key.
    initial.attrs->class_flags->touched = true;
    EXPECT_EQ(host_operations::variable_json(initial), (json{{"name", "bias"},
                                                    {"kind", 0},
                                                    {"label", ""},
                                                    {"class_flags", json::array()},
                                                    {"handling", {{"read", true}, {"write", true}}},
                                                    {"validity", true},
                                                    {"validity_request", false}}));
}

TEST_F(json_model, variable_with_every_attribute) {
    host_operations::computed_variable computed = variable("measured_unit");
    // A reference to the object that computed holds, so the settings below are what variable_json
    // sees.
    DDVariable& v = *computed.attrs.get();
    v.label.set("Unit|de|Einheit");
    v.help.set("Help");
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape
    // would swallow it and no longer mean the single byte b0.
    v.constant_unit.set("\xc2\xb0" "C");
    // The JSON lists the indexes of the raised flags, so raising 8 and 9 gives [8, 9].
    v.class_flags->flags[8] = v.class_flags->flags[9] = true;
    v.class_flags->touched = true;
    // The order of the pair is write, then read: {false, true} is expected below as read true and
    // write false. Swapping the two would go unnoticed in the test above, where both are true.
    v.handling.set({false, true});
    v.validity.set(false);
    auto post_edit = make<DDItemRefList>();
    // Post-edit actions are written as bare names in list order; the kind of each reference does
    // not reach the JSON.
    post_edit->entries = {ref("reset_offset_to_default", host::item_kind::method), ref("reset_measured_unit", host::item_kind::method)};
    v.post_edit_actions.set(post_edit);

    // A new variable already has a type description to fill, so none is created here. As long as
    // nothing in it is set, the JSON has no "type" key, as the untouched variable shows.
    DDTypeSpec& type = *v.type_spec->get();
    type.type_code.set(4);
    type.size.set(1);
    // Scaling and limits keep their variant type, so a minimum of I2 and a maximum of R8 can stand
    // side by side in one type.
    type.scaling_factor.set(platform::variant::from_i2(1));
    type.display_format.set("%G");
    // Index 0 is the range that becomes "min" and "max".
    type.min_values[0] = platform::variant::from_i2(-200);
    type.max_values[0] = platform::variant::from_r8(73.14999999999998);
    type.min_values[1] = platform::variant::from_i2(7);  // another range: not part of the model
    type.max_enum_value.set(108);
    auto degree = make<DDEnumValue>();
    degree->value.set(32);
    degree->description.set("degC");
    // Set to empty on purpose: the enum entry must show "help" with "", whereas the bit entries
    // below, whose help is not set, have no such key.
    degree->help.set("");
    type.enum_values.push_back({32, degree});
    auto plain_bit = make<DDBitEnumValue>();
    plain_bit->value.set(1);
    plain_bit->description.set("Primary variable out of limits");
    // A null status class that was set is written as null. Leaving out this call would be a
    // different state, an attribute that is not set.
    plain_bit->status_class.set(nullptr);
    auto status = make<DDStatusClass>();
    // Each pair is a flag index and its state. Index 0 is recorded as false and must therefore be
    // missing from the result, which lists 5 and 13.
    status->flags = {{0, false}, {5, true}, {13, true}};
    auto outputs = make<DDOutputClassList>();
    auto output = make<DDOutputClass>();
    output->kind.set(2);
    // Flag 1 of the output class stays unset, yet the result is [true, false]: these flags form a
    // fixed pair of booleans in which unset reads as false.
    output->flags[0].set(true);
    outputs->entries.push_back(output);
    status->output_classes.set(outputs);
    // This bit has no description, so its entry goes from "mask" straight to "status_class".
    auto status_bit = make<DDBitEnumValue>();
    status_bit->value.set(128);
    status_bit->status_class.set(status);
    type.max_bit_enum_value.set(128);
    type.bit_enum_values = {{1, plain_bit}, {128, status_bit}};
    // The array is attached as an object, but the JSON names it and does not include its contents.
    type.indexed_array.set(item<DDArray>("variable_array_val", host::item_kind::array));
    auto indexes = make<DDIndexValueList>();
    // Index values lose their variant type: the result is [1, 153], not a list of {"I2": ...}
    // objects.
    indexes->entries.push_back(platform::variant::from_i2(1));
    indexes->entries.push_back(platform::variant::from_i2(153));
    type.index_values.set(indexes);

    // In these literals a list of name and value pairs becomes an object, and one more pair of
    // braces around it makes an array. That is why "enums", with a single entry, has three opening
    // braces; dropping one would compare against an object.
    EXPECT_EQ(host_operations::variable_json(computed),
              (json{{"name", "measured_unit"},
                    {"kind", 0},
                    {"label", "Unit|de|Einheit"},
                    {"help", "Help"},
                    {"constant_unit", "\xc2\xb0" "C"},
                    {"class_flags", {8, 9}},
                    {"handling", {{"read", true}, {"write", false}}},
                    {"validity", false},
                    {"validity_request", true},
                    {"type",
                     {{"code", 4},
                      {"size", 1},
                      {"scaling", {{"I2", 1}}},
                      {"display", "%G"},
                      {"min", {{"I2", -200}}},
                      {"max", {{"R8", 73.14999999999998}}},
                      {"max_enum", 108},
                      {"enums", {{{"value", 32}, {"description", "degC"}, {"help", ""}}}},
                      {"max_bit", 128},
                      {"bits",
                       {{{"mask", 1}, {"description", "Primary variable out of limits"}, {"status_class", nullptr}},
                        {{"mask", 128},
                         {"status_class", {{"flags", {5, 13}}, {"outputs", {{{"kind", 2}, {"flags", {true, false}}}}}}}}}},
                      {"indexed_array", "variable_array_val"},
                      {"index_values", {1, 153}}}},
                    {"post_edit", {"reset_offset_to_default", "reset_measured_unit"}}}));
}

// Replacing the type description counts as setting it, even with an empty one, unlike the
// description a new variable starts with.
TEST_F(json_model, replaced_but_empty_type_description_is_present) {
    host_operations::computed_variable computed = variable("bias");
    computed.attrs->type_spec.set(make<DDTypeSpec>());
    // A missing key would be read as null by this access, and null differs from an empty object,
    // so the comparison also proves that the key is there.
    EXPECT_EQ(host_operations::variable_json(computed)["type"], json::object());
}

// A reply list of data items for the byte-count cases.
struct wire_item {
    // A constant becomes an item of kind 0, the other two become kind 1. With no_reference the
    // reference is set to null, as opposed to not being set.
    enum { constant, reference, no_reference } what;
    std::string variable;  // for references
    LONG mask = 0;
};

struct layout_case {
    // Used in failure messages and, through identifier(), as the test's name. Two titles must not
    // shrink to the same name, because googletest wants parameter names to be unique.
    const char* what;
    // googletest finds this function by the argument's type and prints the title; without it a
    // parameter would show up as raw bytes.
    friend void PrintTo(const layout_case& c, std::ostream* out) { *out << c.what; }
    std::vector<wire_item> items;
    int bytes;
};

// The fixture base already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class command_layout : public tool_test::host_objects, public testing::WithParamInterface<layout_case> {
protected:
    // Builds the list in the order given, which matters because whether masked items share a byte
    // depends on their neighbours.
    com_ptr<DDDataItemList> items_of(const std::vector<wire_item>& wire) {
        auto list = make<DDDataItemList>();
        for (const wire_item& entry : wire) {
            auto item = make<DDDataItem>();
            item->kind.set(entry.what == wire_item::constant ? 0 : 1);
            // The variant is a two-byte integer, yet the case "a constant" expects one byte: the
            // count does not follow the variant's width.
            if (entry.what == wire_item::constant) item->constant.set(platform::variant::from_i2(254));
            if (entry.what == wire_item::reference) item->reference.set(ref(entry.variable, host::item_kind::variable));
            if (entry.what == wire_item::no_reference) item->reference.set(nullptr);
            // Set for every item, constants included; 0, the default of wire_item, means the item
            // takes its bytes whole.
            item->mask.set(entry.mask);
            list->entries.push_back(item);
        }
        return list;
    }
    // Static, so that it can be passed as the plain lookup function command_json takes. It answers
    // with a type code and a size; names not in the table get the same default as "untyped".
    static host_operations::variable_type type_of(std::string_view name) {
        // "float" has code 0 and size 0 and must count 4 bytes, while "untyped" must count 0, so a
        // default variable_type has to stay distinguishable from {0, 0}. For the packed types the
        // size is in characters: 32 of them take 24 bytes. The transparent comparator lets a
        // string_view be looked up without making a string.
        static const std::map<std::string, host_operations::variable_type, std::less<>> types{
            {"float", {0, 0}},      {"u8", {3, 1}},          {"u24", {3, 3}},         {"enum8", {4, 1}},      {"bits8", {5, 1}},
            {"i16", {2, 2}},        {"index", {6, 1}},        {"ascii8", {7, 8}},      {"packed8", {8, 8}},    {"packed32", {8, 32}},
            {"date", {11, 3}},      {"untyped", {}}};
        auto found = types.find(name);
        return found == types.end() ? host_operations::variable_type{} : found->second;
    }
};

TEST_P(command_layout, counts_the_bytes_of_the_data) {
    auto command = item<DDHartCommand>("read_unique_identifier", host::item_kind::command);
    auto transaction = make<DDTransaction>();
    // An empty request next to the filled reply shows that the two sizes are counted apart:
    // request_size must be 0 in every case.
    transaction->request.set(make<DDDataItemList>());
    transaction->reply.set(items_of(GetParam().items));
    // The command already owns its transaction list, so the transaction is appended and no list is
    // set.
    command->transactions->entries.push_back(transaction);
    json model = host_operations::command_json(*command.get(), type_of);
    EXPECT_EQ(model["transactions"][0]["reply_size"], GetParam().bytes) << GetParam().what;
    EXPECT_EQ(model["transactions"][0]["request_size"], 0);
}

using w = wire_item;
// Packed text takes six bits a character, so 8 characters are 48 bits or 6 bytes. Masks 248 and 7
// have no bit in common and share one byte; 248 twice overlaps and needs two. An unmasked item
// between 248 and 7 ends the sharing, which gives 1 + 1 + 1 = 3. A null reference adds nothing. In
// the command 0 reply nine single bytes come first, the masked pair adds one for 10, bits8 makes
// 11 and u24 brings it to 14.
INSTANTIATE_TEST_SUITE_P(
    cases, command_layout,
    testing::Values(layout_case{"nothing", {}, 0}, layout_case{"a constant", {{w::constant, ""}}, 1},
                    layout_case{"FLOAT", {{w::reference, "float"}}, 4}, layout_case{"3-byte unsigned", {{w::reference, "u24"}}, 3},
                    layout_case{"INTEGER, ENUMERATED, BIT_ENUMERATED, INDEX", {{w::reference, "i16"}, {w::reference, "enum8"}, {w::reference, "bits8"}, {w::reference, "index"}}, 5},
                    layout_case{"ASCII", {{w::reference, "ascii8"}}, 8}, layout_case{"PACKED_ASCII 8", {{w::reference, "packed8"}}, 6},
                    layout_case{"PACKED_ASCII 32", {{w::reference, "packed32"}}, 24}, layout_case{"DATE", {{w::reference, "date"}}, 3},
                    layout_case{"masks sharing a byte", {{w::reference, "u8", 248}, {w::reference, "u8", 7}}, 1},
                    layout_case{"overlapping masks", {{w::reference, "u8", 248}, {w::reference, "u8", 248}}, 2},
                    layout_case{"masks apart", {{w::reference, "u8", 248}, {w::reference, "u8"}, {w::reference, "u8", 7}}, 3},
                    layout_case{"no reference", {{w::no_reference, ""}, {w::reference, "float"}}, 4},
                    layout_case{"variable without a type", {{w::reference, "untyped"}}, 0},
                    layout_case{"command 0 reply",
                                {{w::reference, "enum8"}, {w::reference, "bits8"}, {w::constant, ""}, {w::reference, "enum8"},
                                 {w::reference, "enum8"}, {w::reference, "u8"}, {w::reference, "u8"}, {w::reference, "u8"},
                                 {w::reference, "u8"}, {w::reference, "u8", 248}, {w::reference, "enum8", 7}, {w::reference, "bits8"},
                                 {w::reference, "u24"}},
                                14}),
    [](const auto& info) { return tool_test::identifier(info.param.what); });

TEST_F(json_model, command_forms) {
    // Although the command owns a transaction list from the start, an empty one is left out of the
    // JSON, as are the number and operation that were not set.
    auto untouched = item<DDHartCommand>("read_pv", host::item_kind::command);
    EXPECT_EQ(host_operations::command_json(*untouched.get(), [](std::string_view) { return host_operations::variable_type{}; }),
              (json{{"name", "read_pv"}, {"kind", 1}}));

    auto command = item<DDHartCommand>("read_unit_parameter", host::item_kind::command);
    command->number.set(144);
    command->operation.set(0);
    auto request = make<DDDataItemList>();
    auto index = make<DDDataItem>();
    index->kind.set(1);
    index->reference.set(ref("variable_array_index", host::item_kind::variable));
    // An explicit 0 here and no mask at all on the next item both come out as "mask": 0. The
    // constant item gets no mask key.
    index->mask.set(0);
    // The two flags appear as "info" and "index" here; the other items do not set them and lack
    // the keys.
    index->info_flag.set(true);
    index->index_flag.set(true);
    auto failed = make<DDDataItem>();
    failed->kind.set(1);
    // The item stays in the request with "ref": null, so a reader still sees its place in the
    // list.
    failed->reference.set(nullptr);
    auto constant = make<DDDataItem>();
    constant->kind.set(0);
    constant->constant.set(platform::variant::from_i2(254));
    request->entries = {index, failed, constant};
    auto transaction = make<DDTransaction>();
    transaction->number.set(0);
    // The reply is not set, so there is no "reply" key, but reply_size is still written, as 0.
    transaction->request.set(request);
    command->transactions->entries.push_back(transaction);
    auto codes = make<DDResponseCodeList>();
    auto code = make<DDResponseCode>();
    code->code.set(5);
    code->type.set(3);
    code->description.set("Too few data bytes received");
    code->help.set("");
    codes->entries.push_back(code);
    command->response_codes.set(codes);

    // The lookup gives code 6 and size 1 for any name: the index item counts 1, the null reference
    // 0 and the constant 1, hence a request_size of 2.
    EXPECT_EQ(host_operations::command_json(*command.get(), [](std::string_view) { return host_operations::variable_type{6, 1}; }),
              (json{{"name", "read_unit_parameter"},
                    {"kind", 1},
                    {"number", 144},
                    {"operation", 0},
                    {"transactions",
                     {{{"number", 0},
                       {"request",
                        {{{"kind", 1}, {"ref", {{"name", "variable_array_index"}, {"kind", 0}}}, {"mask", 0}, {"info", true}, {"index", true}},
                         {{"kind", 1}, {"ref", nullptr}, {"mask", 0}},
                         {{"kind", 0}, {"constant", {{"I2", 254}}}}}},
                       {"request_size", 2},
                       {"reply_size", 0}}}},
                    {"response_codes", {{{"code", 5}, {"type", 3}, {"description", "Too few data bytes received"}, {"help", ""}}}}}));
}

// One block for each item kind, independent of the others. Watch how references differ: menu
// items, array elements and collection members carry name and kind, relations the bare name.
TEST_F(json_model, presentation_relation_and_method_forms) {
    auto menu = item<DDMenu>("service_menu", host::item_kind::menu);
    EXPECT_EQ(host_operations::menu_json(*menu.get()), (json{{"name", "service_menu"}, {"kind", 2}}));
    menu->label.set("Service|de|Service");
    auto entries = make<DDMenuItemList>();
    auto plain = make<DDMenuItem>();
    plain->item_ref.set(ref("diagnostic_code", host::item_kind::variable));
    auto qualified = make<DDMenuItem>();
    qualified->item_ref.set(ref("min_indicator", host::item_kind::variable));
    // Pairs of index and state, of which the raised ones are listed, so the result is [1]. The
    // plain entry sets none and still gets an empty list.
    qualified->qualifiers = {{0, false}, {1, true}};
    entries->entries = {plain, qualified};
    menu->items.set(entries);
    EXPECT_EQ(host_operations::menu_json(*menu.get()),
              (json{{"name", "service_menu"},
                    {"kind", 2},
                    {"label", "Service|de|Service"},
                    {"items",
                     {{{"ref", {{"name", "diagnostic_code"}, {"kind", 0}}}, {"qualifiers", json::array()}},
                      {{"ref", {{"name", "min_indicator"}, {"kind", 0}}}, {"qualifiers", {1}}}}}}));

    // The second member is validity_request, as in computed_variable, and it is written although
    // validity itself is not set.
    host_operations::computed_method method{item<DDMethod>("__XDL__post_download", host::item_kind::method), true};
    method.attrs->label.set("");
    method.attrs->class_flags->flags[8] = true;
    method.attrs->class_flags->touched = true;
    EXPECT_EQ(host_operations::method_json(method),
              (json{{"name", "__XDL__post_download"}, {"kind", 4}, {"label", ""}, {"class_flags", {8}}, {"validity_request", true}}));

    auto unit = item<DDUnitRelation>("unit_ohm_relation", host::item_kind::unit_relation);
    // The unit variable is reduced to its name under "unit", and the dependents to a list of
    // names.
    unit->unit_variable.set(ref("unit_ohm", host::item_kind::variable));
    auto dependents = make<DDItemRefSet>();
    dependents->entries = {ref("rtd_value_2_wire", host::item_kind::variable)};
    unit->dependents.set(dependents);
    EXPECT_EQ(host_operations::unit_relation_json(*unit.get()),
              (json{{"name", "unit_ohm_relation"}, {"kind", 6}, {"unit", "unit_ohm"}, {"dependents", {"rtd_value_2_wire"}}}));

    auto refresh = item<DDRefreshRelation>("sim_mode_refresh", host::item_kind::refresh_relation);
    // Two separate sets, filled with different names so that swapping triggers and refreshed would
    // fail the test.
    auto triggers = make<DDItemRefSet>(), refreshed = make<DDItemRefSet>();
    triggers->entries = {ref("simulation_mode", host::item_kind::variable)};
    refreshed->entries = {ref("simulation_value", host::item_kind::variable)};
    refresh->triggers.set(triggers);
    refresh->refreshed.set(refreshed);
    EXPECT_EQ(host_operations::refresh_relation_json(*refresh.get()),
              (json{{"name", "sim_mode_refresh"}, {"kind", 5}, {"triggers", {"simulation_mode"}}, {"refreshed", {"simulation_value"}}}));

    auto array = item<DDArray>("dynamic_variables", host::item_kind::array);
    auto elements = make<DDArrayElementList>();
    auto element = make<DDArrayElement>();
    element->index.set(1);
    // The element points to a collection here, so its reference says kind 9 inside an item of kind
    // 8.
    element->item_ref.set(ref("pv", host::item_kind::collection));
    // The description must come through character for character, with its bars and dots.
    element->description.set("PV|kt|.b.PV.e.");
    element->help.set("");
    elements->entries = {element};
    array->elements.set(elements);
    EXPECT_EQ(host_operations::array_json(*array.get()),
              (json{{"name", "dynamic_variables"},
                    {"kind", 8},
                    {"elements", {{{"index", 1}, {"ref", {{"name", "pv"}, {"kind", 9}}}, {"description", "PV|kt|.b.PV.e."}, {"help", ""}}}}}));

    auto collection = item<DDItemCollection>("DTMData", host::item_kind::collection);
    auto members = make<DDItemCollectionMemberList>();
    auto member = make<DDItemCollectionMember>();
    // The member has a name of its own, "TAG", next to the name of the item it refers to, "tag";
    // both are kept.
    member->name.set("TAG");
    member->item_ref.set(ref("tag", host::item_kind::variable));
    member->description.set("");
    members->entries = {member};
    collection->members.set(members);
    EXPECT_EQ(host_operations::collection_json(*collection.get()),
              (json{{"name", "DTMData"},
                    {"kind", 9},
                    {"members", {{{"name", "TAG"}, {"ref", {{"name", "tag"}, {"kind", 0}}}, {"description", ""}}}}}));
}

TEST_F(json_model, trace_entries_in_the_contract_form) {
    std::vector<trace_entry> entries(2);
    // The empty result becomes null instead of being left out, and S_OK has no counterpart in the
    // JSON. Of the arguments, the plain integer stays a bare number while the variant carries its
    // type.
    entries[0] = {"DDTypeSpec", "SetMinValue", {i32(0), trace_variant{VT_I2, std::int64_t{-200}}}, {}, S_OK, "DDTypeSpec", 0};
    // Covers the argument forms that need a wrapper: a reference with name and kind, bytes as a
    // list of numbers under "ByteString", and an object by its class name alone.
    entries[1] = {"DDBuiltinCall", "CallBuiltin", {i32(3001), ref_value("tag", 0), trace_bytes{{0x51, 0x52}}, object_value("DDTypeSpec")},
                  trace_value(true), S_OK, "DDBuiltinCall", 1};
    EXPECT_EQ(host_operations::trace_json(entries),
              (json{{{"class", "DDTypeSpec"}, {"op", "SetMinValue"}, {"args", {0, {{"I2", -200}}}}, {"result", nullptr}, {"depth", 0},
                     {"receiver", "DDTypeSpec"}},
                    {{"class", "DDBuiltinCall"},
                     {"op", "CallBuiltin"},
                     {"args", {3001, {{"ref", {{"name", "tag"}, {"kind", 0}}}}, {{"ByteString", {0x51, 0x52}}}, {{"object", "DDTypeSpec"}}}},
                     {"result", true},
                     {"depth", 1},
                     {"receiver", "DDBuiltinCall"}}}));
}

}  // namespace

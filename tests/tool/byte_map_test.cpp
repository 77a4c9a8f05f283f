// The byte map that `show` prints for a command's request and reply, from data-item lists filled
// by hand as the module fills them.
#include <sstream>

#include "tests/tool/model_fixture.h"
#include "tests/tool/program_run.h"
#include "host_operations/byte_map.h"

namespace {

using namespace refhost;
using hart::command_data::variable_type;

// Most checks here build a data-item list in memory, lay it out with the small type table below
// and compare the printed map as one string, so offsets, sizes and column widths are all pinned.
// The last test runs the program itself and looks for fragments of its output, which brings in the
// lists the module computes. Throughout, an item that cannot be placed keeps its row, and the byte
// total counts only what is really laid out.
class byte_map : public tool_test::host_objects {
protected:
    // A mask of 0 means that the item has no mask: it takes whole bytes and its Mask column stays
    // blank.
    com_ptr<DDDataItem> reference(const std::string& name, LONG mask = 0) {
        auto item = make<DDDataItem>();
        item->kind.set(host::code_of(host::data_item_kind::reference));
        item->reference.set(ref(name, host::item_kind::variable));
        item->mask.set(mask);
        return item;
    }
    com_ptr<DDDataItem> constant(SHORT value) {
        auto item = make<DDDataItem>();
        item->kind.set(host::code_of(host::data_item_kind::constant));
        item->constant.set(platform::variant::from_i2(value));
        return item;
    }
    // The flag beside the layout tells a list that is absent from one that is empty, since both
    // lay out to no bytes.
    std::string map_of(const char* message, const DDDataItemList* list) {
        std::ostringstream out;
        host_operations::print_byte_map(message, list != nullptr, hart_layout::make_layout(list, types), "    ", out);
        return out.str();
    }
    static variable_type types(std::string_view name) {
        using host::type_code;
        // The number beside each type is its size as declared, which is not always bytes: the 8 of
        // the packed text counts characters. The transparent comparison lets a string_view be
        // looked up without building a string.
        static const std::map<std::string, variable_type, std::less<>> known{
            {"response_code", {host::code_of(type_code::enumerated), 1}},
            {"device_status", {host::code_of(type_code::bit_enumerated), 1}},
            {"hardware_revision", {host::code_of(type_code::unsigned_integer), 1}},
            {"physical_signaling_code", {host::code_of(type_code::enumerated), 1}},
            {"device_id", {host::code_of(type_code::unsigned_integer), 3}},
            {"tag", {host::code_of(type_code::packed_ascii), 8}},
            {"variable_array_index", {host::code_of(type_code::index), 1}},
            {"nul_unit", {host::code_of(type_code::enumerated), 1}},
            {"output_current", {host::code_of(type_code::float_), 0}},
        };
        auto found = known.find(name);
        // An unknown name yields a default type, which the map reports as a variable that has no
        // type.
        return found == known.end() ? variable_type{} : found->second;
    }
};

TEST_F(byte_map, lists_every_item_with_its_bytes_mask_and_qualifiers) {
    auto reply = make<DDDataItemList>();
    // Masks 248 (0xF8) and 7 (0x07) cover separate bits and together fill one byte, so both items
    // sit at byte 3 and the offset advances once. The sum is 1 + 1 + 1 + 1 + 6 + 3 = 13.
    reply->entries = {reference("response_code"), reference("device_status"), constant(254), reference("hardware_revision", 248),
                      reference("physical_signaling_code", 7), reference("tag"), reference("device_id")};
    // Eight packed characters of 6 bits make 48 bits, so the tag takes 6 bytes, 4 to 9, and the
    // device id starts at 10. Columns are as wide as their longest cell, and a row ends at its
    // last filled cell without trailing blanks.
    EXPECT_EQ(map_of("Reply", reply.get()),
              "    Reply: 13 bytes\n"
              "      Byte   Size  Item                     Type                        Mask             Qualifiers\n"
              "      0      1     response_code            ENUMERATED\n"
              "      1      1     device_status            BIT_ENUMERATED\n"
              "      2      1     constant 254\n"
              "      3      1     hardware_revision        UNSIGNED_INTEGER            0xF8 (bits 7-3)\n"
              "      3      1     physical_signaling_code  ENUMERATED                  0x07 (bits 2-0)\n"
              "      4-9    6     tag                      PACKED_ASCII, 8 characters\n"
              "      10-12  3     device_id                UNSIGNED_INTEGER\n");

    // Command 145's request when the parameter number selects no element: the parameter item has
    // no reference and takes no byte.
    auto request = make<DDDataItemList>();
    // The two flags are independent: this item carries both and shows "info, index", while the
    // unit after it carries only the first.
    auto index = reference("variable_array_index");
    index->info_flag.set(true);
    index->index_flag.set(true);
    auto unit = reference("nul_unit");
    unit->info_flag.set(true);
    auto parameter = make<DDDataItem>();
    parameter->kind.set(host::code_of(host::data_item_kind::reference));
    parameter->reference.set(nullptr);
    // The index takes byte 0 and the unit byte 1. The item without a reference and the unknown
    // variable take none, so both show "-" and size 0. The masked float cannot carry a value but
    // still occupies byte 2, which makes the total 3.
    request->entries = {index, unit, parameter, reference("not_a_variable"), reference("output_current", 1)};
    EXPECT_EQ(map_of("Request", request.get()),
              "    Request: 3 bytes\n"
              "      Byte  Size  Item                  Type        Mask          Qualifiers\n"
              "      0     1     variable_array_index  INDEX                     info, index\n"
              "      1     1     nul_unit              ENUMERATED                info\n"
              "      -     0     (no reference)\n"
              "      -     0     not_a_variable                                  (cannot carry a value: the variable has no type)\n"
              "      2     1     output_current        FLOAT       0x01 (bit 0)  (cannot carry a value: a mask cannot carry a FLOAT value)\n");
}

TEST_F(byte_map, says_when_a_message_has_no_data_or_no_list) {
    auto empty = make<DDDataItemList>();
    // A list with no entries is a valid message without data; a null pointer, below, means that no
    // list was set at all.
    EXPECT_EQ(map_of("Request", empty.get()), "    Request: no data\n");
    EXPECT_EQ(map_of("Request", nullptr), "    Request: not set\n");
}

// show prints the map of the command as the module computes it, for the parameter selected then.
TEST(show_command, prints_the_byte_map_of_a_command) {
    tool_test::program_result shown = tool_test::run_qrv410({"show", "read_unique_identifier"});
    // Stops the test here if the program failed, since the text checks below would only add noise
    // to its error output.
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("    Reply: 14 bytes\n"), std::string::npos) << shown.out;
    // Only a fragment is compared, so the rows before it may change freely. Its offsets still
    // depend on them: the shared byte 9, the flags at 10 and the id at 11 to 13 fit the total of
    // 14.
    EXPECT_NE(shown.out.find("      9      1     hardware_revision        UNSIGNED_INTEGER  0xF8 (bits 7-3)\n"
                             "      9      1     physical_signaling_code  ENUMERATED        0x07 (bits 2-0)\n"
                             "      10     1     device_flags             BIT_ENUMERATED\n"
                             "      11-13  3     device_id                UNSIGNED_INTEGER\n"),
              std::string::npos)
        << shown.out;

    // An index that selects no array element (a data set may hold one): no reference to lay out.
    tool_test::scratch_dir dir;
    const std::string file = (dir / "values.json").string();
    // The file holds just this one value, which is all the test needs to make the module compute
    // the command for an index without an element.
    tool_test::write_file(file, R"({"variable_array_index": 6})");
    shown = tool_test::run_qrv410({"show", "write_unit_parameter", "--dataset", file});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Only the index takes a byte. The two items that depend on it have lost their references and
    // take none, yet the first of them keeps its "info" qualifier, because flags belong to the
    // item and not to the variable.
    EXPECT_NE(shown.out.find("    Request: 1 byte\n"
                             "      Byte  Size  Item                  Type   Mask  Qualifiers\n"
                             "      0     1     variable_array_index  INDEX        info, index\n"
                             "      -     0     (no reference)                     info\n"
                             "      -     0     (no reference)\n"),
              std::string::npos)
        << shown.out;
}

}  // namespace

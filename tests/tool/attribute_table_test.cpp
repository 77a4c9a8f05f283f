// The attribute tables that the JSON and the readable forms walk: rows that both forms can
// render, and the readable form of items the module left incomplete.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "refhost/loaded_module.h"
#include "host_operations/attribute_table.h"

namespace {

using namespace refhost;

// The first half checks the tables themselves, row by row, without any item: what a row offers to
// a form must come with the function that renders it. The second half fills items by hand on a
// live session, passes them with their table through the readable form into a string, and compares
// the whole text. That pins down how unset values, empty lists and missing references look, as
// well as the column spacing.
template <class Item>
void expect_renderable(const char* host_class, host_operations::attribute_table<Item> table) {
    // Adds the class name to every failure below, since the same checks run for eight tables.
    SCOPED_TRACE(host_class);
    EXPECT_FALSE(table.empty());
    std::set<std::string> keys, labels;
    std::set<int> places;
    for (const host_operations::attribute_row<Item>& row : table) {
        EXPECT_TRUE(row.key || row.label) << "a row that neither form shows";
        // A row may serve one form only: a null key keeps it out of the JSON checks and a null
        // label out of the readable ones.
        if (row.key) {
            EXPECT_TRUE(keys.insert(row.key).second) << "JSON key " << row.key << " twice";
            EXPECT_NE(row.json_value, nullptr) << row.key;
        }
        if (row.label) {
            EXPECT_TRUE(labels.insert(row.label).second) << "label " << row.label << " twice";
            EXPECT_NE(row.text, nullptr) << row.label;
            // A set, so rows with an equal place collapse into one entry and the sizes can be
            // compared afterwards.
            places.insert(row.text_place);
        }
    }
    // A class whose readable order is its own places every readable row.
    if (places.size() > 1) {
        // If all rows hold the same place there is one entry and the check is skipped. Once places
        // differ, each label needs its own: labels at 1, 2 and 2 give two places for three labels
        // and fail.
        EXPECT_EQ(places.size(), labels.size()) << "readable rows that share a place";
    }
}

TEST(attribute_tables, give_each_attribute_one_key_one_label_and_both_forms) {
    expect_renderable("DDVariable", host_operations::variable_attributes());
    expect_renderable("DDHartCommand", host_operations::command_attributes());
    expect_renderable("DDMenu", host_operations::menu_attributes());
    expect_renderable("DDMethod", host_operations::method_attributes());
    expect_renderable("DDUnitRelation", host_operations::unit_relation_attributes());
    expect_renderable("DDRefreshRelation", host_operations::refresh_relation_attributes());
    expect_renderable("DDArray", host_operations::array_attributes());
    expect_renderable("DDItemCollection", host_operations::collection_attributes());
}

// Hand-filled items on the session of the loaded module, read through its presenter.
class readable_items : public testing::Test {
protected:
    // The module is looked for in the directory of the program under test. The host is declared
    // before the presenter because the presenter is built on it.
    readable_items()
        : host_((std::filesystem::path(QRV410_PROGRAM).parent_path() / module_file_name()).string(), factory_data_set()), view_(host_, "en") {}

    // The session creates the item as it would for the module, but hands it back as a plain
    // interface. Going on to the implementing class lets a test set attributes directly.
    template <class Item>
    com_ptr<Item> item(const std::string& name, host::item_kind kind) {
        com_ptr<IUnknown> object = host_.session().create_item(name, kind);
        return com_ptr<Item>(object_of<Item>(object.get()));
    }
    template <class T>
    com_ptr<T> make() {
        // List and entry objects have no name or kind, so they are made directly, in the same
        // context as the session's items.
        return make_object<T>(host_.session().context());
    }
    template <class Item>
    std::string readable(host_operations::attribute_table<Item> table, const Item& item) {
        std::ostringstream out;
        host_operations::readable_form form(view_, out);
        host_operations::attributes_text(form, table, item);
        return out.str();
    }

    host_operations::device_host host_;
    host_operations::presenter view_;
};

TEST_F(readable_items, say_when_the_module_set_nothing) {
    com_ptr<DDMenu> menu = item<DDMenu>("menu_a", host::item_kind::menu);
    EXPECT_EQ(readable(host_operations::menu_attributes(), *menu.get()), "  (the module set no attributes)\n");
    // An empty list that was set differs from one never set: the row now appears, with "(none)" as
    // its value, and the notice about missing attributes goes.
    menu->items.set(make<DDMenuItemList>());
    EXPECT_EQ(readable(host_operations::menu_attributes(), *menu.get()), "  Entries  (none)\n");
}

TEST_F(readable_items, show_response_codes_below_a_command_without_transactions) {
    com_ptr<DDHartCommand> command = item<DDHartCommand>("command_a", host::item_kind::command);
    com_ptr<DDResponseCode> code = make<DDResponseCode>();
    code->code.set(5);
    code->type.set(host::code_of(host::response_type::data_entry_error));
    code->description.set("Too few data bytes received");
    com_ptr<DDResponseCodeList> codes = make<DDResponseCodeList>();
    codes->entries.push_back(code);
    command->response_codes.set(codes);
    // Knows no variable and returns a default type for every name. The command has no transactions
    // here, so no data item depends on a real answer.
    const host_operations::type_lookup no_types = [](std::string_view) { return host_operations::variable_type{}; };
    // Response codes do not count as a set attribute: the notice still appears, and the codes
    // follow it in a section of their own.
    EXPECT_EQ(readable(host_operations::command_attributes(), host_operations::typed_command{*command.get(), no_types}),
              "  (the module set no attributes)\n"
              "  Response codes\n"
              "    5  data-entry error  Too few data bytes received\n");
    // One set attribute is enough to replace the notice, while the response code section stays
    // exactly as it was.
    command->number.set(99);
    EXPECT_EQ(readable(host_operations::command_attributes(), host_operations::typed_command{*command.get(), no_types}),
              "  Number  99\n"
              "  Response codes\n"
              "    5  data-entry error  Too few data bytes received\n");
}

TEST_F(readable_items, list_entries_under_one_label) {
    com_ptr<DDItemCollection> collection = item<DDItemCollection>("collection_a", host::item_kind::collection);
    collection->label.set("Pair");
    com_ptr<DDItemCollectionMemberList> members = make<DDItemCollectionMemberList>();
    // The order of insertion is the order of the lines. No member gets a reference, so each shows
    // the placeholder, and "first" is padded to the width of "second" to keep the columns aligned.
    for (const char* name : {"first", "second"}) {
        com_ptr<DDItemCollectionMember> member = make<DDItemCollectionMember>();
        member->name.set(name);
        member->description.set(std::string("The ") + name);
        members->entries.push_back(member);
    }
    collection->members.set(members);
    EXPECT_EQ(readable(host_operations::collection_attributes(), *collection.get()),
              "  Label    Pair\n"
              "  Members  first   (no reference)  The first\n"
              "           second  (no reference)  The second\n");
}

}  // namespace

// Finding item procedures by name: exact UTF-16 comparison over the module's real tables (the
// lookup is linked into this test, since a known name without a procedure shows nothing through
// the exports).
#include <gtest/gtest.h>

#include <span>

#include "module/commands/command_table.h"
#include "module/frame/name_lookup.h"
#include "module/methods/method_table.h"
#include "module/variables/variable_table.h"

namespace module_test {
namespace {

// A lookup answers only rows whose name equals the query exactly (another row of a table may
// happen to have the changed name: "physical_signaling_code" is a prefix of "..._codes").
template <class Entry>
void expect_only_exact(const qrv::name_lookup<Entry>& lookup, olestring_view query, const char* kind) {
    if (const Entry* found = lookup.find(query)) {
        EXPECT_EQ(qrv::name_view(found->name), query) << kind;
    }
}

template <class Entry>
void expect_exact_lookup(std::span<const Entry> table, const char* kind) {
    qrv::name_lookup<Entry> lookup(table);
    for (const Entry& entry : table) {
        const olestring_view name = qrv::name_view(entry.name);
        EXPECT_EQ(lookup.find(name), &entry) << kind;
        olestring swapped(name);
        for (auto& c : swapped) {
            if (c >= u'a' && c <= u'z') c = static_cast<OLECHAR>(c - u'a' + u'A');
            else if (c >= u'A' && c <= u'Z') c = static_cast<OLECHAR>(c - u'A' + u'a');
        }
        expect_only_exact(lookup, swapped, kind);
        expect_only_exact(lookup, olestring(name) + OLESTR(" "), kind);
        expect_only_exact(lookup, name.substr(0, name.size() - 1), kind);
        expect_only_exact(lookup, name.substr(1), kind);
    }
    EXPECT_EQ(lookup.find(OLESTR("")), nullptr) << kind;
    EXPECT_EQ(lookup.find(OLESTR("Measured_Temp")), nullptr) << kind;
}

TEST(name_lookup, finds_each_row_of_the_item_tables_by_its_exact_name_only) {
    expect_exact_lookup(qrv::variable_kind::rows(), "variables");
    expect_exact_lookup(qrv::command_kind::rows(), "commands");
    expect_exact_lookup(qrv::method_kind::rows(), "methods");
}

TEST(name_lookup, the_first_row_of_a_name_wins_as_in_an_ordered_search) {
    struct row {
        olestring_view name;
        int id;
    };
    const row rows[] = {{OLESTR("a"), 1}, {OLESTR("b"), 2}, {OLESTR("a"), 3}};
    qrv::name_lookup<row> lookup{std::span<const row>(rows)};
    ASSERT_NE(lookup.find(OLESTR("a")), nullptr);
    EXPECT_EQ(lookup.find(OLESTR("a"))->id, 1);
    EXPECT_EQ(lookup.find(OLESTR("b"))->id, 2);
}

}  // namespace
}  // namespace module_test

// Transfers of values by request: what a request needs and which values a message moves (from its
// layout), and the choice of requests for the variables a host wants: a request that alone carries
// a variable is taken, then the one carrying the most still missing; each chosen once, in
// candidate order; what no request carries is named.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hart/request_plan.h"

namespace {

using hart::device_request;
using hart::command_data::data_item;

// What a data item of a message stands for.
enum class role { value, info, index, constant, untyped, unreferenced };
// The defaults suit the rows in which only the role and the name matter; the others give their
// type and size.
struct item_row {
    role what;
    std::string name;
    host::type_code type = host::type_code::integer;
    int size = 1;
};
// Turns the short rows into the data items that make_layout takes, in the same order, which is the
// order on the wire.
std::vector<data_item> items_of(const std::vector<item_row>& rows) {
    std::vector<data_item> items;
    for (const item_row& row : rows) {
        data_item& item = items.emplace_back();
        item.constant = row.what == role::constant;
        // Constants and unreferenced items both lack a reference; the constant flag above is what
        // tells them apart.
        item.has_reference = !item.constant && row.what != role::unreferenced;
        item.name = row.name;
        // An untyped item keeps its reference but no type code, which gives a field that has a
        // name and still cannot be used.
        if (item.has_reference && row.what != role::untyped) item.type_code = host::code_of(row.type);
        item.size = row.size;
        item.info = row.what == role::info;
        item.index = row.what == role::index;
    }
    return items;
}
// The item flag alone marks it as an index. The name is the one the cases expect back as the index
// variable.
const item_row array_index{role::index, "variable_array_index", host::type_code::index};

TEST(request_plan, what_a_request_needs_and_whether_it_serves_a_read_or_a_write) {
    struct inputs_case {
        const char* title;
        std::vector<item_row> request;
        // The name inputs_of should find; empty when no item is an index.
        std::string index_variable;
        bool needs_data;
        bool serves_read;
    };
    // A request needs data as soon as one item is neither a constant nor an index. In command 145
    // the index is still reported, but the values beside it make the request unfit for a read.
    const std::vector<inputs_case> cases = {
        {"no data: a plain read", {}, "", false, true},
        {"constants are no data", {{role::constant, ""}, {role::constant, ""}}, "", false, true},
        {"an index alone (command 144) selects, it is no data", {array_index}, "variable_array_index", false, true},
        {"a tag to search by (command 11): a search, not a read", {{role::value, "tag", host::type_code::packed_ascii, 8}}, "", true, false},
        {"an index with the values it writes (command 145)", {array_index, {role::value, "lower", host::type_code::float_, 4}, {role::info, "unit"}}, "variable_array_index", true, false},
        {"an information item is data too", {{role::info, "unit"}}, "", true, false},
    };
    for (const inputs_case& c : cases) {
        SCOPED_TRACE(c.title);
        const hart::request_inputs inputs = hart::inputs_of(hart::command_data::make_layout(items_of(c.request)));
        EXPECT_EQ(inputs.index_variable, c.index_variable);
        EXPECT_EQ(inputs.needs_data, c.needs_data);
        // In these cases a request serves a read exactly when it needs no data, since a read has
        // no values to fill in.
        EXPECT_EQ(hart::serves_transfer(host::command_operation::read, inputs), c.serves_read);
        // Every write serves a write; a command that acts serves neither.
        EXPECT_TRUE(hart::serves_transfer(host::command_operation::write, inputs));
        EXPECT_FALSE(hart::serves_transfer(host::command_operation::command, inputs));
    }
}

// The message's layout is walked in wire order, and a value is kept at the first place it appears:
// b, a, b gives b, a.
TEST(request_plan, a_message_moves_its_usable_values_each_once_without_status_bytes_index_or_information) {
    struct carried_case {
        const char* title;
        std::vector<item_row> message;
        // Given by the caller, apart from any index flag in the message. A reply may repeat the
        // index as a plain value, and then only the name shows that it is no result.
        std::string index_variable;
        std::vector<std::string> carried;
    };
    // The third case passes no index variable and the fourth has no item flagged as an index, so
    // each of the two ways to leave an index out is tried alone.
    const std::vector<carried_case> cases = {
        {"the status bytes of a reply stay out", {{role::value, "response_code"}, {role::value, "device_status"}, {role::value, "pv", host::type_code::float_, 4}}, "", {"pv"}},
        {"wire order, a value sent twice counted once", {{role::value, "b"}, {role::value, "a"}, {role::value, "b"}}, "", {"b", "a"}},
        {"information, index items and constants stay out",
         {{role::constant, ""}, array_index, {role::info, "unit"}, {role::value, "lower", host::type_code::float_, 4}},
         "",
         {"lower"}},
        {"the index variable stays out also where it is no index item", {{role::value, "variable_array_index"}, {role::value, "p"}}, "variable_array_index", {"p"}},
        {"an unusable field moves nothing: no type, no reference", {{role::untyped, "lost"}, {role::unreferenced, ""}, {role::value, "kept"}}, "", {"kept"}},
        {"nothing to move", {}, "", {}},
    };
    for (const carried_case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(hart::carried_values(hart::command_data::make_layout(items_of(c.message)), c.index_variable), c.carried);
    }
}

// The index variable is named only when an index is given, so a request has both or neither. The
// same command with two indexes makes two separate candidates.
device_request request(SHORT command, std::vector<std::string> carries, std::optional<LONG> index = std::nullopt) {
    return {command, index ? "variable_array_index" : "", index, std::move(carries)};
}

TEST(request_plan, chooses_the_fewest_requests_that_carry_the_wanted_variables) {
    struct plan_case {
        const char* title;
        std::vector<device_request> candidates;
        std::vector<std::string> wanted;
        // Positions in the candidates, not command numbers: in the first case 1 stands for command
        // 13.
        std::vector<std::size_t> chosen;
        std::vector<std::string> not_carried;
    };
    // The tie case, step by step: only candidate 0 carries p1, so it is taken first and covers
    // unit as well. Then p2 is missing, which candidates 1 and 3 both carry; each would add one
    // variable, and the earlier one wins. Candidate 2 has nothing left to add. The result is 0 and
    // 1.
    const std::vector<plan_case> cases = {
        {"three variables of one reply: that request once",
         {request(0, {"a", "b"}), request(13, {"tag", "descriptor", "date"})},
         {"tag", "date", "descriptor"},
         {1},
         {}},
        {"the request carrying most wins over several smaller ones",
         {request(1, {"a"}), request(2, {"b"}), request(3, {"a", "b", "c"}), request(4, {"c"})},
         {"a", "b", "c"},
         {2},
         {}},
        {"a variable only one request carries forces it, and the greedy choice does not repeat what it covers",
         // Greedy alone would take 1 (a, b, c) and then still need 2 and 3.
         {request(1, {"a", "b", "c"}), request(2, {"a", "b", "x"}), request(3, {"c", "y"})},
         {"a", "b", "c", "x", "y"},
         {1, 2},
         {}},
        {"on a tie the first candidate; chosen requests come in candidate order",
         {request(144, {"p1", "unit"}, 1), request(144, {"p2", "unit"}, 2), request(3, {"unit"}), request(0, {"p2"})},
         {"p2", "unit", "p1"},
         {0, 1},
         {}},
        {"what no request carries is named once, in the order wanted",
         {request(0, {"a"})},
         {"z", "a", "y", "z"},
         {0},
         {"z", "y"}},
        {"nothing wanted: nothing sent", {request(0, {"a"})}, {}, {}, {}},
        {"no candidates", {}, {"a"}, {}, {"a"}},
    };
    for (const plan_case& c : cases) {
        SCOPED_TRACE(c.title);
        // The wanted list may hold a name twice or names that no candidate carries. Those names
        // end up in not_carried and do not stop the choice for the rest.
        const hart::request_plan plan = hart::plan_requests(c.candidates, c.wanted);
        EXPECT_EQ(plan.chosen, c.chosen);
        // Compared with its order: z before y, as wanted, and z once although it was asked for
        // twice.
        EXPECT_EQ(plan.not_carried, c.not_carried);
    }
}

}  // namespace

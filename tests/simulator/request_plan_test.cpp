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

// Builds an item that refers to a variable and has both a type and a size, the base that the other
// item helpers except `constant` change. The defaults, an integer of one byte, serve rows where
// only the name matters.
data_item value(std::string name, host::type_code type = host::type_code::integer, int size = 1) {
    data_item item;
    item.has_reference = true;
    item.name = std::move(name);
    item.type_code = host::code_of(type);
    item.size = size;
    return item;
}
// Keeps the reference, type and size of a plain value, so a row using it tests the `info` flag
// alone. The flag counts differently by direction: in a request the item is data, in a message it
// is not a carried value.
data_item info(std::string name) {
    data_item item = value(std::move(name));
    item.info = true;
    return item;
}
// Sets both the index type and the `index` flag. `inputs_of` is expected to report this item's
// name as the index variable and not to count the item as data.
data_item index(std::string name) {
    data_item item = value(std::move(name), host::type_code::index);
    item.index = true;
    return item;
}
// Has no reference, name or type set here, just a fixed number, so there is nothing for a host to
// supply or to receive.
data_item constant(LONG number) {
    data_item item;
    item.constant = true;
    item.constant_value = number;
    return item;
}
// Name, reference and size stay as in a usable value, so the missing type must be what keeps the
// item out of the carried values.
data_item untyped(std::string name) {
    data_item item = value(std::move(name));
    item.type_code.reset();
    return item;
}
// The counterpart of `untyped`: the type stays and the reference is gone.
data_item unreferenced() {
    data_item item = value("");
    item.has_reference = false;
    return item;
}

TEST(request_plan, what_a_request_needs_and_whether_it_serves_a_read_or_a_write) {
    struct inputs_case {
        const char* title;
        std::vector<data_item> request;
        std::string index_variable;
        bool needs_data;
        bool serves_read;
    };
    // In these rows a request serves a read exactly when it needs no data. An index does not count
    // as data: alone it still allows a read, but with `unit` beside it the request needs data and
    // no longer serves one.
    const std::vector<inputs_case> cases = {
        {"no data: a plain read", {}, "", false, true},
        {"constants are no data", {constant(0), constant(7)}, "", false, true},
        {"an index alone (command 144) selects, it is no data", {index("variable_array_index")}, "variable_array_index", false, true},
        {"a tag to search by (command 11): a search, not a read", {value("tag", host::type_code::packed_ascii, 8)}, "", true, false},
        {"an index with the values it writes (command 145)", {index("variable_array_index"), value("unit"), info("lower")}, "variable_array_index", true, false},
        {"an information item is data too", {info("unit")}, "", true, false},
    };
    for (const inputs_case& c : cases) {
        SCOPED_TRACE(c.title);
        const hart::request_inputs inputs = hart::inputs_of(hart::command_data::make_layout(c.request));
        EXPECT_EQ(inputs.index_variable, c.index_variable);
        EXPECT_EQ(inputs.needs_data, c.needs_data);
        EXPECT_EQ(hart::serves_transfer(host::command_operation::read, inputs), c.serves_read);
        // Every write serves a write; a command that acts serves neither.
        EXPECT_TRUE(hart::serves_transfer(host::command_operation::write, inputs));
        EXPECT_FALSE(hart::serves_transfer(host::command_operation::command, inputs));
    }
}

TEST(request_plan, a_message_moves_its_usable_values_each_once_without_status_bytes_index_or_information) {
    struct carried_case {
        const char* title;
        std::vector<data_item> message;
        std::string index_variable;
        std::vector<std::string> carried;
    };
    // The status bytes are built as ordinary values, so their names alone set them apart. The
    // index is kept out in two ways: by its flag where the index variable passed is empty, and by
    // its name where the item is a plain value.
    const std::vector<carried_case> cases = {
        {"the status bytes of a reply stay out", {value("response_code"), value("device_status"), value("pv", host::type_code::float_, 4)}, "", {"pv"}},
        {"wire order, a value sent twice counted once", {value("b"), value("a"), value("b")}, "", {"b", "a"}},
        {"information, index items and constants stay out",
         {constant(1), index("variable_array_index"), info("unit"), value("lower", host::type_code::float_, 4)},
         "",
         {"lower"}},
        {"the index variable stays out also where it is no index item", {value("variable_array_index"), value("p")}, "variable_array_index", {"p"}},
        {"an unusable field moves nothing: no type, no reference", {untyped("lost"), unreferenced(), value("kept")}, "", {"kept"}},
        {"nothing to move", {}, "", {}},
    };
    for (const carried_case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(hart::carried_values(hart::command_data::make_layout(c.message), c.index_variable), c.carried);
    }
}

// Giving an index also names the index variable, so one command with two index values makes two
// separate candidates.
device_request request(SHORT command, std::vector<std::string> carries, std::optional<LONG> index = std::nullopt) {
    return {command, index ? "variable_array_index" : "", index, std::move(carries)};
}

TEST(request_plan, chooses_the_fewest_requests_that_carry_the_wanted_variables) {
    struct plan_case {
        const char* title;
        std::vector<device_request> candidates;
        std::vector<std::string> wanted;
        // Positions in `candidates`, not command numbers: {1} in the first row means command 13.
        std::vector<std::size_t> chosen;
        std::vector<std::string> not_carried;
    };
    // In the tie row, p1 is carried by position 0 alone, so that request is taken first and covers
    // unit too. Positions 1 and 3 then each add just p2, and the earlier one wins, giving {0, 1}.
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
        const hart::request_plan plan = hart::plan_requests(c.candidates, c.wanted);
        // Compares whole vectors, so the order of the chosen positions and any repeat count as
        // well as the members.
        EXPECT_EQ(plan.chosen, c.chosen);
        EXPECT_EQ(plan.not_carried, c.not_carried);
    }
}

}  // namespace

// The choice of read requests for the variables a host wants: a request that alone carries a
// variable is taken, then the one carrying the most still missing; each chosen once, in candidate
// order; what no request carries is named.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hart/request_plan.h"

namespace {

using hart::device_request;

device_request request(SHORT command, std::vector<std::string> carries, std::optional<LONG> index = std::nullopt) {
    return {command, index ? "variable_array_index" : "", index, std::move(carries)};
}

TEST(request_plan, chooses_the_fewest_requests_that_carry_the_wanted_variables) {
    struct plan_case {
        const char* title;
        std::vector<device_request> candidates;
        std::vector<std::string> wanted;
        std::vector<std::size_t> chosen;
        std::vector<std::string> not_carried;
    };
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
        EXPECT_EQ(plan.chosen, c.chosen);
        EXPECT_EQ(plan.not_carried, c.not_carried);
    }
}

}  // namespace

// The keyed collection: positions from 1, keys without regard to case, Before/After placement.
#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/keyed_collection.h"
#include "platform/variant.h"

using platform::variant;

namespace {
// The tests build a fresh collection, fill it through add, which wraps plain numbers in VARIANTs,
// and compare the whole order that contents reads back by walking the positions from 1 to Count.
// Refused calls are checked by their exact HRESULT. A failed Item inside contents is reported as a
// test failure, but the walk goes on.
std::vector<LONG> contents(IKeyedCollection* collection) {
    LONG count = 0;
    collection->Count(&count);
    std::vector<LONG> values;
    for (LONG i = 1; i <= count; ++i) {
        variant index = variant::from_i4(i), item;
        EXPECT_EQ(collection->Item(index.address(), item.put()), S_OK);
        values.push_back(item.get().lVal);
    }
    return values;
}
// An argument left out is passed as an empty variant, which means no key or no placement; with
// neither before nor after, the item goes to the end.
HRESULT add(IKeyedCollection* c, LONG value, variant key = {}, variant before = {}, variant after = {}) {
    variant item = variant::from_i4(value);
    return c->Add(item.address(), key.address(), before.address(), after.address());
}
}  // namespace

TEST(keyed_collection, starts_empty_and_each_is_new) {
    auto a = platform::create_keyed_collection();
    auto b = platform::create_keyed_collection();
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(contents(a.get()).empty());
}

TEST(keyed_collection, places_items_before_and_after_positions) {
    auto c = platform::create_keyed_collection();
    ASSERT_EQ(add(c.get(), 10), S_OK);
    ASSERT_EQ(add(c.get(), 30), S_OK);
    ASSERT_EQ(add(c.get(), 5, {}, variant::from_i4(1)), S_OK);
    // Positions count in the list as it stands at the call: 10, 30 has become 5, 10, 30, so After
    // 2 puts 20 behind the 10.
    ASSERT_EQ(add(c.get(), 20, {}, {}, variant::from_i4(2)), S_OK);
    EXPECT_EQ(contents(c.get()), (std::vector<LONG>{5, 10, 20, 30}));
    EXPECT_EQ(add(c.get(), 1, {}, variant::from_i4(9)), DISP_E_BADINDEX);
}

TEST(keyed_collection, finds_and_removes_by_key_without_regard_to_case) {
    auto c = platform::create_keyed_collection();
    ASSERT_EQ(add(c.get(), 1, variant::from_string(OLESTR("Alpha"))), S_OK);
    ASSERT_EQ(add(c.get(), 2, variant::from_string(OLESTR("beta"))), S_OK);
    // ALPHA matches the held Alpha, so the key counts as a duplicate.
    EXPECT_EQ(add(c.get(), 3, variant::from_string(OLESTR("ALPHA"))), E_INVALIDARG);
    variant key = variant::from_string(OLESTR("BETA")), item;
    ASSERT_EQ(c->Item(key.address(), item.put()), S_OK);
    EXPECT_EQ(item.get().lVal, 2);
    ASSERT_EQ(c->Remove(key.address()), S_OK);
    EXPECT_EQ(contents(c.get()), std::vector<LONG>{1});
    EXPECT_EQ(c->Item(key.address(), item.put()), E_INVALIDARG);
    variant zero = variant::from_i4(0);
    // A bad position has another code than an unknown key: 0 lies before the first item.
    EXPECT_EQ(c->Item(zero.address(), item.put()), DISP_E_BADINDEX);
}

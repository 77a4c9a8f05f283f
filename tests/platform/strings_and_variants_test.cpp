// BSTR and VARIANT semantics and their RAII owners.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "test_object.h"

using platform::bstr;
using platform::variant;

// Checks the raw BSTR and VARIANT functions first for layout, null handling, copying and
// conversion, and together with them the owners bstr and variant, which must free or release what
// they hold exactly once. Ownership shows in differing pointers for strings and in the reference
// count of a test_thing for objects. The last tests cover numeric_value, which reads a VARIANT as
// a double or gives no value, and which the conversion table also uses to read its results.
TEST(bstr, holds_length_prefixed_text_with_terminator) {
    const OLECHAR text[] = {u'a', 0, u'b'};
    // The length must be given: SysAllocString would stop at the embedded null and keep one
    // character.
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[1], 0);  // embedded null kept
    EXPECT_EQ(s[3], 0);  // terminator after the counted text
    // The prefix lies in the four bytes before the first character and counts bytes without the
    // terminator: 3 characters of 2 bytes make 6.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(s)[-1], 6u);  // byte-length prefix
    SysFreeString(s);
}

TEST(bstr, null_is_the_empty_string) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    EXPECT_TRUE(bstr().view().empty());
    BSTR blank = SysAllocStringLen(nullptr, 4);  // room for 4 characters, zero-filled
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(blank[0], 0);
    SysFreeString(blank);
}

TEST(bstr, owner_copies_moves_and_detaches) {
    bstr a(OLESTR("Calvex"));
    bstr b = a;
    // Each owner frees its own string, so a copy needs its own allocation; a shared pointer would
    // be freed twice.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b.view(), OLESTR("Calvex"));
    bstr c = std::move(a);
    EXPECT_EQ(a.get(), nullptr);
    // detach gives the string up without freeing it, so raw must go to a new owner, here through
    // attach.
    BSTR raw = c.detach();
    EXPECT_EQ(c.get(), nullptr);
    auto owner = bstr::attach(raw);
    EXPECT_EQ(owner.view(), OLESTR("Calvex"));
}

TEST(variant, copy_duplicates_strings_and_clear_frees_them) {
    variant text = variant::from_string(OLESTR("QRV"));
    variant copy = text;
    EXPECT_NE(copy.get().bstrVal, text.get().bstrVal);
    EXPECT_EQ(platform::bstr_view(copy.get().bstrVal), OLESTR("QRV"));
    // put empties the variant before it hands out the address, so an out parameter never
    // overwrites a string that is still held.
    copy.put();
    EXPECT_EQ(copy.type(), VT_EMPTY);
}

TEST(variant, object_references_are_counted_by_copy_and_clear) {
    bool destroyed = false;
    auto* thing = new test_thing(&destroyed);
    {
        // from_unknown adds a reference and leaves the creator's alone. That one is still there
        // after the block and is released by hand.
        variant holder = variant::from_unknown(thing);
        EXPECT_EQ(thing->references(), 2u);
        variant copy = holder;
        EXPECT_EQ(thing->references(), 3u);
    }
    EXPECT_EQ(thing->references(), 1u);
    thing->Release();
    EXPECT_TRUE(destroyed);
}

TEST(variant, by_reference_copy_takes_the_referenced_value) {
    SHORT value = 42;
    VARIANT reference;
    VariantInit(&reference);
    // With VT_BYREF the VARIANT holds the address of value, not the number. VariantCopyInd follows
    // it and stores a plain VT_I2.
    reference.vt = VT_I2 | VT_BYREF;
    reference.piVal = &value;
    variant copy;
    ASSERT_EQ(VariantCopyInd(copy.put(), &reference), S_OK);
    EXPECT_EQ(copy.type(), VT_I2);
    EXPECT_EQ(copy.get().iVal, 42);
    EXPECT_EQ(VariantClear(&reference), S_OK);  // clearing a reference frees nothing
    EXPECT_EQ(value, 42);
}

TEST(variant, clear_rejects_unknown_types) {
    VARIANT odd;
    VariantInit(&odd);
    odd.vt = 0x0FF0;
    EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
}

// One conversion: source to target must return expected. value is compared only for S_OK, so the 0
// in failing rows is a filler.
struct change_case {
    variant source;
    VARTYPE target;
    HRESULT expected;
    double value;
};

TEST(variant, change_type_rounds_half_to_even_reads_numbers_from_text_and_reports_overflow) {
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Ranges are exact: 4294967295 fits
    // VT_UI4, one more overflows the equally wide VT_UINT. An empty variant converts to 0, but
    // empty text is a type mismatch like any text that is no number. True becomes -1, the value of
    // VARIANT_TRUE, and currency keeps four decimals, so 1.23456 becomes 1.2346.
    const change_case cases[] = {
        {variant::from_r8(2.5), VT_I2, S_OK, 2},
        {variant::from_r8(3.5), VT_I2, S_OK, 4},
        {variant::from_r8(-2.5), VT_I4, S_OK, -2},
        {variant::from_r8(40000.0), VT_I2, DISP_E_OVERFLOW, 0},
        {variant::from_i4(300), VT_UI1, DISP_E_OVERFLOW, 0},
        {variant(), VT_I2, S_OK, 0},
        {variant::from_bool(true), VT_I4, S_OK, -1},
        {variant::from_i2(7), VT_R8, S_OK, 7},
        {variant::from_string(OLESTR("12")), VT_I2, S_OK, 12},
        {variant::from_string(OLESTR(" -2.5e1 ")), VT_R8, S_OK, -25},
        {variant::from_string(OLESTR("40000")), VT_I2, DISP_E_OVERFLOW, 0},
        {variant::from_string(OLESTR("twelve")), VT_I2, DISP_E_TYPEMISMATCH, 0},
        {variant::from_string(OLESTR("")), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {variant::from_i4(-129), VT_I1, DISP_E_OVERFLOW, 0},
        {variant::from_r8(4294967295.0), VT_UI4, S_OK, 4294967295.0},
        {variant::from_r8(4294967296.0), VT_UINT, DISP_E_OVERFLOW, 0},
        {variant::from_i4(65535), VT_UI2, S_OK, 65535},
        {variant::from_r8(1e19), VT_I8, DISP_E_OVERFLOW, 0},
        {variant::from_r8(-1e18), VT_I8, S_OK, -1e18},
        {variant::from_r8(1.23456), VT_CY, S_OK, 1.2346},
        {variant::from_string(OLESTR("-7")), VT_INT, S_OK, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("to vt " + std::to_string(c.target));
        variant result;
        EXPECT_EQ(VariantChangeType(result.put(), const_cast<VARIANT*>(&c.source.get()), 0, c.target), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(result.type(), c.target);
            // Every target in the table is numeric, so a successful conversion has a number to
            // dereference here.
            EXPECT_EQ(*platform::numeric_value(result.get()), c.value);
        }
    }
}

TEST(variant, numeric_value_follows_condition_rules) {
    EXPECT_EQ(platform::numeric_value(variant().get()), 0.0);  // empty compares as 0
    EXPECT_EQ(platform::numeric_value(variant::from_i4(16777215).get()), 16777215.0);
    // 1.5 is exact in binary, so widening the float to double changes nothing.
    EXPECT_EQ(platform::numeric_value(variant::from_r4(1.5f).get()), 1.5);
    // Text is not parsed here, unlike in VariantChangeType: "1" gives no value. Null gives none
    // either, while empty gives 0.
    EXPECT_FALSE(platform::numeric_value(variant::from_string(OLESTR("1")).get()).has_value());
    EXPECT_FALSE(platform::numeric_value(variant::null().get()).has_value());
}

// A host may hand a number as any numeric type: each reads as its value.
TEST(variant, numeric_value_reads_every_numeric_type) {
    struct typed_case {
        const char* title;
        VARIANT value;
        double expected;
    };
    auto make = [](VARTYPE type, auto set) {
        VARIANT v;
        VariantInit(&v);
        set(v);
        // The type is stored last because a DECIMAL overlays the whole VARIANT, vt included;
        // whatever set wrote there, the type is right afterwards.
        v.vt = type;
        return v;
    };
    // Currency counts ten-thousandths, so 125000 is 12.5. A DECIMAL is its integer divided by ten
    // to the power of scale, so 12345 with scale 3 is 12.345, and its sign is kept apart: -16 is
    // stored as 16 with DECIMAL_NEG. The UI8 row sets the top bit, which would read as negative if
    // taken as signed.
    const typed_case cases[] = {
        {"I1", make(VT_I1, [](VARIANT& v) { v.cVal = -5; }), -5},
        {"UI2", make(VT_UI2, [](VARIANT& v) { v.uiVal = 65535; }), 65535},
        {"UI4", make(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }), 4000000000.0},
        {"INT", make(VT_INT, [](VARIANT& v) { v.intVal = -16; }), -16},
        {"UINT", make(VT_UINT, [](VARIANT& v) { v.uintVal = 16; }), 16},
        {"I8", make(VT_I8, [](VARIANT& v) { v.llVal = -(1LL << 40); }), -1099511627776.0},
        {"UI8", make(VT_UI8, [](VARIANT& v) { v.ullVal = 1ULL << 63; }), 9223372036854775808.0},
        {"CY", make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 125000; }), 12.5},
        {"DECIMAL", make(VT_DECIMAL, [](VARIANT& v) { v.decVal.scale = 3; v.decVal.Lo64 = 12345; }), 12.345},
        {"negative DECIMAL", make(VT_DECIMAL, [](VARIANT& v) { v.decVal.sign = DECIMAL_NEG; v.decVal.Lo64 = 16; }), -16},
    };
    for (const typed_case& c : cases) {
        const std::optional<double> number = platform::numeric_value(c.value);
        ASSERT_TRUE(number.has_value()) << c.title;
        // 12.345 has no exact binary form, so the comparison allows a few units in the last place.
        EXPECT_DOUBLE_EQ(*number, c.expected) << c.title;
        // The same value by reference, and a copy, read alike.
        VARIANT referenced = c.value;
        VARIANT by_reference;
        VariantInit(&by_reference);
        // This reference points to a whole VARIANT, so the type to read by is that of the inner
        // one, not of by_reference.
        by_reference.vt = VT_BYREF | VT_VARIANT;
        by_reference.pvarVal = &referenced;
        EXPECT_EQ(platform::numeric_value(by_reference), number) << c.title << " by reference";
        variant copy;
        // A DECIMAL keeps scale and sign in the reserved words next to vt; a copy of type and
        // value field alone would turn 12.345 into 12345.
        ASSERT_EQ(VariantCopy(copy.put(), const_cast<VARIANT*>(&c.value)), S_OK) << c.title;
        EXPECT_EQ(platform::numeric_value(copy.get()), number) << c.title << " copied";
    }
}

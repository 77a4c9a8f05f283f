// Reference counting through com_ptr, error info, and the class table.
#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/class_factory.h"
#include "platform/com_ptr.h"
#include "test_object.h"

using platform::com_ptr;

// Counts one object's references through each way of sharing it: the attached owner and its copy
// make 2, the move leaves 2, the query makes 3 and copy_to makes 4. The raw pointer `thing` reads
// the count without holding a reference itself.
TEST(com_ptr, owns_exactly_one_reference) {
    bool destroyed = false;
    auto* thing = new test_thing(&destroyed);
    {
        auto owner = com_ptr<ITestThing>::attach(thing);
        com_ptr<ITestThing> copy = owner;
        EXPECT_EQ(thing->references(), 2u);
        com_ptr<ITestThing> moved = std::move(copy);
        EXPECT_EQ(thing->references(), 2u);
        auto unknown = owner.query<IUnknown>();
        EXPECT_EQ(thing->references(), 3u);
        ITestThing* raw = nullptr;
        owner.copy_to(&raw);
        EXPECT_EQ(thing->references(), 4u);
        // copy_to handed out a counted reference that no com_ptr manages, so it is given back by
        // hand. The closing brace then drops the remaining three, and a leaked one would leave
        // `destroyed` false.
        raw->Release();
    }
    EXPECT_TRUE(destroyed);
}

TEST(com_ptr, query_of_missing_interface_throws_and_try_query_gives_null) {
    auto owner = com_ptr<ITestThing>::attach(new test_thing());
    EXPECT_FALSE(owner.try_query<IErrorInfo>());
    try {
        owner.query<IErrorInfo>();
        // FAIL returns from the test at once, so reaching the handler's check is the only way to
        // pass. try_query reports the same missing interface as an empty pointer.
        FAIL() << "query did not throw";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), E_NOINTERFACE);
    }
}

TEST(error_info, set_then_get_hands_over_and_clears_the_slot) {
    com_ptr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    // SetSource and SetDescription take pointers to non-const characters, hence the arrays instead
    // of bare literals.
    OLECHAR source[] = OLESTR("refhost");
    OLECHAR description[] = OLESTR("injected failure");
    create->SetSource(source);
    create->SetDescription(description);
    ASSERT_EQ(SetErrorInfo(0, create.query<IErrorInfo>().get()), S_OK);

    com_ptr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    platform::bstr text;
    info->GetDescription(text.put());
    EXPECT_EQ(text.view(), OLESTR("injected failure"));
    info->GetSource(text.put());
    EXPECT_EQ(text.view(), OLESTR("refhost"));
    // The first GetErrorInfo took the object out of the thread's slot. A second one finds it
    // empty, which is S_FALSE, a success code, and the pointer that still held the first object
    // must come back null.
    EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
    EXPECT_FALSE(info);
}

namespace {
constexpr CLSID kTestClass{0x7A51C3E0, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// The test class makes things of value 7.
com_ptr<IUnknown> make_seven() { return platform::make_object<test_thing>(nullptr, 7); }
}  // namespace

TEST(class_table, creates_registered_classes_until_revoked) {
    ITestThing* none = nullptr;
    // Asked before registration, so the later success can only come from the factory registered
    // below.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<ITestThing>(), reinterpret_cast<void**>(&none)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none, nullptr);

    // (Which of two registrations of one class serves is the OS's affair: not relied on.)
    com_ptr<IClassFactory> factory = platform::make_class_factory(make_seven, OLESTR("test class"));
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kTestClass, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

    // Two rounds show that REGCLS_MULTIPLEUSE keeps the registration in place after the first
    // object is made.
    for (int round = 0; round < 2; ++round) {
        LONG value = 0;
        platform::create_instance<ITestThing>(kTestClass)->Value(&value);
        EXPECT_EQ(value, 7);
    }
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_TRUE(FAILED(CoRevokeClassObject(cookie))) << "a cookie serves once";
    // With the only registration made here gone, creation must fail again as it did at the start.
    EXPECT_THROW(platform::create_instance<ITestThing>(kTestClass), platform::hresult_error);
}

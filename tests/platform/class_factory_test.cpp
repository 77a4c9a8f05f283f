// The class factory's contract: what CreateInstance leaves in the caller's pointer for every kind
// of request and failure, that nothing it made is leaked, and what LockServer counts.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/class_factory.h"
#include "tests/class_factory_requests.h"
#include "test_object.h"

using platform::com_ptr;

namespace {

using factory_test::untouched;

// GetErrorInfo hands over the calling thread's error object and clears it, so each call also
// consumes what it finds. A second call after one failure returns false, and no failure checked
// here can show up in a later check.
bool error_info_present() {
    com_ptr<IErrorInfo> info;
    return GetErrorInfo(0, info.put()) == S_OK && info;
}

// A creation that the test steers: counts its calls, makes a thing (telling its destruction) or
// fails as told.
struct steered_creation {
    // Counts attempts, not successes: it goes up before the failure or the empty result is
    // decided.
    int calls = 0;
    // The thing made by make() is given this member's address, so the steered_creation has to
    // outlive that thing as well as the factory.
    bool destroyed = false;
    std::function<void()> failure;
    bool make_none = false;

    com_ptr<IUnknown> make() {
        ++calls;
        // An empty function means no steered failure. One that is set is expected to throw; if it
        // returned, creation would simply go on.
        if (failure) failure();
        if (make_none) return nullptr;
        return platform::make_object<test_thing>(&destroyed, 41);
    }
};

// The factory under test over a steered creation that outlives it.
com_ptr<IClassFactory> factory_of(steered_creation& creation, platform::library_counts counts = {}) {
    // The lambda holds creation by reference, which is why each test declares its creation before
    // the factory. Default counts carry neither a lock counter nor a live-object counter.
    return platform::make_class_factory([&creation] { return creation.make(); }, OLESTR("test factory"), counts);
}

TEST(class_factory, create_instance_fills_the_pointer_only_with_the_interface_asked_for) {
    com_ptr<IUnknown> outer = platform::make_object<test_thing>();
    for (const factory_test::create_request& r :
         factory_test::create_requests(outer.get(), platform::iid_of<IErrorInfo>(), platform::iid_of<ITestThing>())) {
        SCOPED_TRACE(r.title);
        steered_creation creation;
        com_ptr<IClassFactory> factory = factory_of(creation);
        // A start value other than nullptr lets the null check below prove that the factory itself
        // cleared the pointer.
        void* object = untouched;
        EXPECT_EQ(factory->CreateInstance(r.outer, r.iid, r.null_pointer ? nullptr : &object), r.expected);
        EXPECT_EQ(creation.calls, r.makes_object ? 1 : 0);
        // Checked in both directions: a failure must leave error information and a success must
        // leave none. This runs before the null-pointer case is skipped, so that case is covered
        // too.
        EXPECT_EQ(error_info_present(), FAILED(r.expected));
        if (r.null_pointer) continue;
        if (FAILED(r.expected)) {
            EXPECT_EQ(object, nullptr);
            // Creation can succeed and the request still fail, when the thing made lacks the
            // interface asked for. The factory then holds the only reference and must drop it.
            EXPECT_EQ(creation.destroyed, r.makes_object) << "an object made for nothing is released";
            continue;
        }
        ASSERT_NE(object, nullptr);
        // attach takes over the reference that CreateInstance returned without adding one; a copy
        // that added its own would leave the thing alive at the end.
        auto made = com_ptr<IUnknown>::attach(static_cast<IUnknown*>(object));
        LONG value = 0;
        made.query<ITestThing>()->Value(&value);
        EXPECT_EQ(value, 41);
        // The temporary from this query lives until the end of the full expression, so it counts
        // beside made, while the one used for Value is already gone. A reference kept by the
        // factory would make this 3.
        EXPECT_EQ(static_cast<test_thing*>(made.query<ITestThing>().get())->references(), 2u) << "the caller's reference and this query's";
        // The factory is still alive here, so the destruction also shows that it keeps no hold on
        // what it made.
        made = nullptr;
        EXPECT_TRUE(creation.destroyed);
    }
}

TEST(class_factory, a_failed_creation_is_returned_as_its_hresult_with_a_null_pointer) {
    struct failure_case {
        const char* title;
        std::function<void()> failure;
        bool make_none;
        HRESULT expected;
    };
    const failure_case cases[] = {
        {"a failed call", [] { platform::check(E_ACCESSDENIED, "open"); }, false, E_ACCESSDENIED},
        {"an own failure", [] { platform::fail(E_INVALIDARG, "odd"); }, false, E_INVALIDARG},
        {"out of memory", [] { throw std::bad_alloc(); }, false, E_OUTOFMEMORY},
        {"a standard exception", [] { throw std::runtime_error("odd"); }, false, E_UNEXPECTED},
        {"no object made", nullptr, true, E_UNEXPECTED},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.title);
        steered_creation creation{.failure = c.failure, .make_none = c.make_none};
        void* object = untouched;
        // The temporary factory ends with this statement, before creation does.
        EXPECT_EQ(factory_of(creation)->CreateInstance(nullptr, platform::iid_of<ITestThing>(), &object), c.expected);
        EXPECT_EQ(object, nullptr);
        EXPECT_TRUE(error_info_present());
    }
}

TEST(class_factory, a_creation_that_takes_the_interface_is_given_the_one_asked_for) {
    IID asked{};
    auto factory = platform::make_class_factory(
        [&asked](REFIID riid) -> com_ptr<IUnknown> {
            // Records the identifier that CreateInstance passes on, to be compared with the
            // requested one after the call.
            asked = riid;
            return platform::make_object<test_thing>();
        },
        OLESTR("test factory"));
    com_ptr<ITestThing> thing;
    EXPECT_EQ(factory->CreateInstance(nullptr, platform::iid_of<ITestThing>(), thing.put_void()), S_OK);
    EXPECT_TRUE(thing);
    EXPECT_TRUE(asked == platform::iid_of<ITestThing>());
}

TEST(class_factory, answers_for_iunknown_and_iclassfactory_only) {
    steered_creation creation;
    com_ptr<IClassFactory> factory = factory_of(creation);
    for (const IID* iid : {&platform::iid_of<IUnknown>(), &platform::iid_of<IClassFactory>()}) {
        void* object = untouched;
        EXPECT_EQ(factory->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<void*>(factory.get()));
        // Gives back the reference that QueryInterface added; the com_ptr still holds its own, so
        // the factory survives both rounds.
        factory->Release();
    }
    void* object = untouched;
    EXPECT_EQ(factory->QueryInterface(platform::iid_of<ITestThing>(), &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(class_factory, lock_server_counts_toward_unloading_and_refuses_an_unlock_without_a_lock) {
    platform::server_lock_count locks;
    platform::module_lifetime live;
    steered_creation creation;
    com_ptr<IClassFactory> factory = factory_of(creation, {.locks = &locks, .live_objects = &live});
    EXPECT_EQ(live.count(), 1) << "the factory is a live object of its library";
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // Releasing the only reference takes the live count from 1 to 0, while the two locks stay in
    // the counter outside the factory. Unloading therefore depends on both counters.
    factory = nullptr;
    EXPECT_TRUE(live.can_unload());
    EXPECT_FALSE(locks.none()) << "the locks outlive the factory";

    factory = factory_of(creation, {.locks = &locks});
    EXPECT_TRUE(live.can_unload()) << "counted as live only where asked";
    // A different factory undoes the locks of the first, because the count belongs to the shared
    // counter: 2, 1, 0. The third unlock is refused and leaves it at 0.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_TRUE(locks.none());
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED);
    EXPECT_TRUE(error_info_present());
    EXPECT_TRUE(locks.none());

    // A class that no unloading depends on has nothing to count.
    factory = factory_of(creation);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
}

}  // namespace

// Exceptions become HRESULTs with error info at the boundary, once; the two ways a failure is raised.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/utf.h"

namespace {
olestring description_of_current_error() {
    platform::com_ptr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK) return OLESTR("<none>");
    platform::bstr text;
    info->GetDescription(text.put());
    return olestring(text.view());
}
}  // namespace

TEST(boundary, maps_each_kind_of_failure) {
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] {}), S_OK);
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { platform::fail(E_ACCESSDENIED, "SetLabel"); }), E_ACCESSDENIED);
    EXPECT_NE(description_of_current_error().find(OLESTR("SetLabel")), olestring::npos);
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { throw std::runtime_error("odd"); }), E_UNEXPECTED);
    EXPECT_EQ(description_of_current_error(), OLESTR("odd"));
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { throw 42; }), E_UNEXPECTED);
}

TEST(boundary, keeps_the_error_info_of_the_failed_callee) {
    HRESULT result = platform::com_boundary(OLESTR("module"), [] {
        // A callee fails and leaves its own error info, as a host object does.
        platform::set_error_info(OLESTR("refhost"), OLESTR("injected failure of DDVariable.SetLabel"));
        platform::check(E_FAIL, "SetLabel");
    });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(description_of_current_error(), OLESTR("injected failure of DDVariable.SetLabel"));
}

TEST(boundary, error_info_left_by_an_earlier_call_is_not_passed_on) {
    platform::set_error_info(OLESTR("earlier"), OLESTR("an earlier call's failure that nobody took"));
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] {}), S_OK);
    EXPECT_EQ(description_of_current_error(), OLESTR("<none>")) << "a method that succeeds leaves none";

    platform::set_error_info(OLESTR("earlier"), OLESTR("an earlier call's failure that nobody took"));
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { platform::fail(E_ACCESSDENIED, "SetLabel"); }), E_ACCESSDENIED);
    const olestring description = description_of_current_error();
    EXPECT_NE(description.find(OLESTR("SetLabel")), olestring::npos);
    EXPECT_EQ(description.find(OLESTR("earlier")), olestring::npos);
}

TEST(boundary, require_pointer_rejects_null) {
    int* none = nullptr;
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [&] { platform::require_pointer(none); }), E_POINTER);
}

// The two ways a failure is raised. A failed call names its operation and call site and carries
// the error info its callee left; an own failure is its own words and carries no error info, even
// when the thread holds some that an earlier call left behind. The boundary passes on the first's
// error info and describes the second by its words.
TEST(boundary, a_failed_call_and_an_own_failure) {
    struct form {
        const char* name;
        void (*raise)();
        HRESULT code;
        const char* message;  // the start of what()
        bool exact;           // what() is `message` and nothing more
        const char* info;     // the description of the error info carried, null for none
    };
    static int check_line = 0;
    const form forms[] = {
        {"a failed call", [] { check_line = __LINE__; platform::check(E_ACCESSDENIED, "DDVariable.SetLabel"); }, E_ACCESSDENIED,
         "DDVariable.SetLabel failed (0x80070005) at boundary_test.cpp:", false, "left on the thread"},
        {"an own failure", [] { platform::fail(E_POINTER, "null Kernel"); }, E_POINTER, "null Kernel", true, nullptr},
    };
    for (const form& f : forms) {
        platform::set_error_info(OLESTR("callee"), OLESTR("left on the thread"));
        try {
            f.raise();
            ADD_FAILURE() << f.name << " raised nothing";
        } catch (const platform::hresult_error& failure) {
            EXPECT_EQ(failure.code(), f.code) << f.name;
            const std::string message = failure.what();
            if (f.exact) {
                EXPECT_EQ(message, f.message) << f.name;
            } else {
                EXPECT_EQ(message.rfind(f.message, 0), 0u) << f.name << ": " << message;
                // Appended in place: GCC 12 at -O3 reports operator+ on a literal as a false overflow.
                std::string where = ":";
                where += std::to_string(check_line);
                where += " in ";
                EXPECT_NE(message.find(where), std::string::npos) << f.name << ": " << message;
                EXPECT_NE(message.find("a_failed_call_and_an_own_failure"), std::string::npos) << f.name << ": " << message;
            }
            if (f.info) {
                ASSERT_NE(failure.error_info(), nullptr) << f.name;
                platform::bstr text;
                failure.error_info()->GetDescription(text.put());
                EXPECT_EQ(olestring(text.view()), platform::from_utf8(f.info)) << f.name;
            } else {
                EXPECT_EQ(failure.error_info(), nullptr) << f.name;
            }
        }

        // Through the boundary: the callee's words, or the own failure's.
        EXPECT_EQ(platform::com_boundary(OLESTR("module"),
                                         [&] {
                                             platform::set_error_info(OLESTR("callee"), OLESTR("left on the thread"));
                                             f.raise();
                                         }),
                  f.code)
            << f.name;
        EXPECT_EQ(description_of_current_error(), platform::from_utf8(f.info ? f.info : f.message)) << f.name;
    }
    platform::clear_error_info();
}

// Exceptions become HRESULTs with error info at the boundary, once.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/boundary.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"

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
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { platform::throw_hresult(E_ACCESSDENIED, "SetLabel"); }), E_ACCESSDENIED);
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
        platform::throw_if_failed(E_FAIL, "SetLabel");
    });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(description_of_current_error(), OLESTR("injected failure of DDVariable.SetLabel"));
}

TEST(boundary, error_info_left_by_an_earlier_call_is_not_passed_on) {
    platform::set_error_info(OLESTR("earlier"), OLESTR("an earlier call's failure that nobody took"));
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] {}), S_OK);
    EXPECT_EQ(description_of_current_error(), OLESTR("<none>")) << "a method that succeeds leaves none";

    platform::set_error_info(OLESTR("earlier"), OLESTR("an earlier call's failure that nobody took"));
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [] { platform::throw_hresult(E_ACCESSDENIED, "SetLabel"); }), E_ACCESSDENIED);
    const olestring description = description_of_current_error();
    EXPECT_NE(description.find(OLESTR("SetLabel")), olestring::npos);
    EXPECT_EQ(description.find(OLESTR("earlier")), olestring::npos);
}

TEST(boundary, require_pointer_rejects_null) {
    int* none = nullptr;
    EXPECT_EQ(platform::com_boundary(OLESTR("test"), [&] { platform::require_pointer(none); }), E_POINTER);
}

// KernelInformation through the loaded library: identity texts, menu positions, location,
// icons, and the members that must leave their outputs alone.
#include "module_fixture.h"

#include <filesystem>
#include <set>

#include "platform/icon_picture.h"
#include "platform/library.h"

namespace module_test {
namespace {

// Never called. Its address lies in this test program, which lets the path test ask the platform
// which file contains it.
void anchor_of_this_program() {}

class kernel_information : public loaded_module_test {
protected:
    // Created anew for each test. The base class, and with it the loaded module, is constructed
    // before this member.
    com_ptr<IKernelInformation> info = module.create_kernel_information();
};

using text_member = HRESULT (IKernelInformation::*)(BSTR*);

// Pairs a member function with its expected answer, so that one loop can cover all members of the
// same signature.
struct text_case {
    const char* member;
    text_member get;
    const char* expected;
};

TEST_F(kernel_information, answers_its_identity_texts_exactly) {
    const text_case cases[] = {
        {"ServerName", &IKernelInformation::ServerName, "XDLKVS_H9ed40201.dll"},
        {"GetLocalVersion", &IKernelInformation::GetLocalVersion, " 1.4.188.39"},  // leading blank kept
        {"DeviceName", &IKernelInformation::DeviceName, "Calvex / QRV 410 / V1.1"},
        {"DeviceDescription", &IKernelInformation::DeviceDescription, "Temperature (DIN Rail)"},
        {"ManufacturerName", &IKernelInformation::ManufacturerName, "Korvanta"},
        {"ExternalHelpFile", &IKernelInformation::ExternalHelpFile, ""},
    };
    for (const auto& c : cases) {
        platform::bstr answer;
        ASSERT_EQ((info.get()->*c.get)(answer.put()), S_OK) << c.member;
        // Checked separately because a null BSTR conventionally counts as an empty string, and the
        // text comparison below might not tell the two apart. This matters for ExternalHelpFile,
        // whose expected text is empty.
        EXPECT_NE(answer.get(), nullptr) << c.member << " answers a string, even an empty one";
        EXPECT_EQ(utf8(answer), c.expected) << c.member;
    }
}

TEST_F(kernel_information, standard_menu_positions_name_their_menus) {
    // Covers the positions 1 to 12, their neighbours and both limits of LONG. The lowest value is
    // written as -2147483647 - 1 because 2147483648 does not fit a 32-bit literal before the minus
    // is applied.
    const std::pair<LONG, const char*> cases[] = {
        {-1, ""},
        {0, ""},
        {1, "upload_variables"},
        {2, "root_menu_OFFLINE"},
        {3, "root_menu"},
        {4, "observe_menu"},
        {5, "trend_menu"},
        {6, "__XDL__status_display"},
        {7, ""},
        {8, ""},
        {9, "diagnosis_menu"},
        {10, ""},
        {11, "simulation_menu"},
        {12, "__XDL__connection_menu"},
        {13, ""},
        {-2147483647 - 1, ""},
        {2147483647, ""},
    };
    for (const auto& [menu_id, expected] : cases) {
        platform::bstr answer;
        // Unknown positions are no error: they succeed with an empty name, so a caller has to look
        // at the text and not at the result code.
        ASSERT_EQ(info->StdMenuEntry(menu_id, answer.put()), S_OK) << menu_id;
        EXPECT_EQ(utf8(answer), expected) << "MenuId " << menu_id;
    }
}

TEST_F(kernel_information, offers_no_extended_menu_entries_and_leaves_their_description_alone) {
    for (LONG index : {-1, 0, 1, 100}) {
        platform::bstr answer;
        ASSERT_EQ(info->ExtMenuEntry(index, answer.put()), S_OK);
        EXPECT_EQ(utf8(answer), "") << index;
    }

    // Any value will do, as long as it would show a write by the call.
    LONG application_id = 4711;
    platform::bstr name = text("caller's name"), description = text("caller's description");
    // The addresses are kept as well as the texts: a string replaced by another with the same
    // content would pass a comparison of texts alone.
    BSTR name_before = name.get(), description_before = description.get();
    ASSERT_EQ(info->GetExtMenuDescription(1, &application_id, name.address(), description.address()), S_OK);
    EXPECT_EQ(application_id, 4711);
    EXPECT_EQ(name.get(), name_before);
    EXPECT_EQ(description.get(), description_before);
    // Equal addresses do not rule out a change made in place, so the content is compared too.
    EXPECT_EQ(utf8(name), "caller's name");
    EXPECT_EQ(utf8(description), "caller's description");
}

// Takes the expected folder from the program's own file, so the test holds wherever the build tree
// is located.
TEST_F(kernel_information, server_path_is_the_folder_the_library_was_loaded_from) {
    platform::bstr path;
    ASSERT_EQ(info->ServerPath(path.put()), S_OK);
    std::string expected = platform::directory_of(platform::module_file_of(reinterpret_cast<const void*>(&anchor_of_this_program)));
    // The build puts the library next to this test program, in the bin folder (the build names it
    // in its own form, the program finds it in the system's: the same folder).
    EXPECT_TRUE(std::filesystem::equivalent(utf8(path), platform::directory_of(QRV_MODULE_FILE))) << utf8(path);
    // Stricter than the check before it, which accepts different spellings of one folder: the text
    // itself must be what the platform reports.
    EXPECT_EQ(utf8(path), expected);
    // Also shows that the path ends without a separator, since filename() of a path like
    // \"x/bin/\" is empty.
    EXPECT_EQ(std::filesystem::path(utf8(path)).filename(), "bin") << utf8(path);
}

// Both icon members are called twice, and the two pictures must be separate objects with equal
// pixels.
TEST_F(kernel_information, every_icon_call_gives_a_new_picture_of_the_same_image) {
    struct icon_case {
        const char* member;
        HRESULT (IKernelInformation::*get)(IPicture**);
        int size;
    };
    const icon_case cases[] = {
        {"ManufacturerIcon", &IKernelInformation::ManufacturerIcon, 32},
        {"DeviceIcon", &IKernelInformation::DeviceIcon, 48},
    };
    for (const auto& c : cases) {
        com_ptr<IPicture> first, second;
        ASSERT_EQ((info.get()->*c.get)(first.put()), S_OK) << c.member;
        ASSERT_EQ((info.get()->*c.get)(second.put()), S_OK) << c.member;
        ASSERT_TRUE(first && second) << c.member;
        // Both pictures are alive at this point, so different addresses do mean two objects and
        // not one address used again.
        EXPECT_NE(first.get(), second.get()) << c.member << " hands out a new picture object per call";

        SHORT type = 0;
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        ASSERT_EQ(first->get_Type(&type), S_OK);
        ASSERT_EQ(first->get_Width(&width), S_OK);
        ASSERT_EQ(first->get_Height(&height), S_OK);
        EXPECT_EQ(type, PICTYPE_ICON) << c.member;
        // IPicture reports its size in HIMETRIC, units of 0.01 mm, so it is converted before it is
        // compared with the size in pixels.
        EXPECT_EQ(platform::himetric_to_pixels(width), c.size) << c.member;
        EXPECT_EQ(platform::himetric_to_pixels(height), c.size) << c.member;

        // Reads the drawn image back, because type and size alone would also be right for an empty
        // icon.
        platform::icon_pixels a = platform::read_icon_picture(first.get());
        platform::icon_pixels b = platform::read_icon_picture(second.get());
        EXPECT_EQ(a.width, c.size);
        EXPECT_EQ(a.height, c.size);
        // Three bytes per pixel: 32 * 32 * 3 = 3072 for the smaller icon and 48 * 48 * 3 = 6912
        // for the larger. Must stop the test, since the loop below reads i + 1 and i + 2 without
        // checking.
        ASSERT_EQ(a.pixels.size(), static_cast<std::size_t>(c.size * c.size * 3)) << c.member;
        EXPECT_EQ(a.pixels, b.pixels) << c.member << " draws the same image every time";
        // A drawing, not a blank: more than two colours.
        std::set<std::uint32_t> colours;
        // Packs the three bytes of a pixel into one integer as the key of the set. The shifts bind
        // tighter than the bitwise or, and which byte holds which colour makes no difference for
        // counting.
        for (std::size_t i = 0; i < a.pixels.size(); i += 3)
            colours.insert(a.pixels[i] | a.pixels[i + 1] << 8 | a.pixels[i + 2] << 16);
        EXPECT_GT(colours.size(), 2u) << c.member;
    }
}

TEST_F(kernel_information, answers_its_interfaces_and_supports_error_info) {
    // COM requires that a query for IUnknown gives the same pointer from any interface of an
    // object, so the IUnknown pointers serve as the object's identity below.
    com_ptr<IUnknown> unknown = info.query<IUnknown>();
    com_ptr<_KernelInformation> own = info.query<_KernelInformation>();
    com_ptr<ISupportErrorInfo> errors = info.query<ISupportErrorInfo>();
    EXPECT_TRUE(own);
    // One object identity behind every interface.
    EXPECT_EQ(own.query<IUnknown>().get(), unknown.get());
    EXPECT_EQ(errors.query<IUnknown>().get(), unknown.get());
    // S_OK promises error info for failures of that interface, while S_FALSE is the regular answer
    // for one the object does not cover.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(platform::iid_of<IKernelInformation>()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(platform::iid_of<IDDDataModel>()), S_FALSE);
    // The data model is a separate class; asking this object for its interface gives an empty
    // pointer.
    EXPECT_FALSE(info.try_query<IDDDataModel>());
}

TEST_F(kernel_information, refuses_null_result_pointers) {
    EXPECT_EQ(info->ServerName(nullptr), E_POINTER);
    EXPECT_EQ(info->ServerPath(nullptr), E_POINTER);
    // Position 1 has a menu, so only the null pointer can be the reason for the refusal.
    EXPECT_EQ(info->StdMenuEntry(1, nullptr), E_POINTER);
    EXPECT_EQ(info->DeviceIcon(nullptr), E_POINTER);
    // Read once after all four calls: it shows that the refusals leave error info behind, not
    // which of them set it.
    EXPECT_TRUE(take_error_info().present);
}

}  // namespace
}  // namespace module_test

// The Windows library as a host and a script see it under the OS's COM: files that are no library
// with resources, its type library and the host's, classes created by ProgID, calls by name
// through IDispatch, calls from another apartment through the automation marshaler, and icons
// made from the icon resources. Expects the library and the host's type library registered (see
// scripts/wine-test.sh).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/host_model.h"
#include "module/frame/icons.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/icon_picture.h"
#include "platform/library.h"
#include "platform/module_resources.h"
#include "platform/utf.h"
#include "platform/variant.h"
#include "tests/module/module_classes.h"

namespace windows_test {
namespace {

using platform::com_ptr;

// A null module handle stands for the running program, so the files are looked up beside the test
// executable whatever the current directory is.
std::string program_directory() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return platform::directory_of(platform::to_utf8(std::wstring(path, length)));
}
std::string module_file() { return program_directory() + "\\XDLKVS_H9ed40201.dll"; }
std::string host_library_file() { return program_directory() + "\\XDLHartTypes.tlb"; }

std::string utf8(const platform::bstr& text) { return platform::to_utf8(text.view()); }

// One apartment per test, as a host's UI thread has.
class apartment_test : public ::testing::Test {
protected:
    // S_OK is required, not just success: S_FALSE would mean that COM was already initialized on
    // this thread by something that did not balance its call. Smart pointers local to a test body
    // are released before TearDown ends the apartment.
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

// ---- resources

// (The version block, strings and icon sizes read back through the version API are checked by
// module_tests, which runs here too.)

TEST(module_resources, files_without_a_library_or_resources_are_definite_errors) {
    // Two different failures are told apart by their codes: a path with no file, and a file that
    // exists but is no executable image.
    const std::string text_file = program_directory() + "\\not_a_library.txt";
    {
        // CREATE_ALWAYS replaces a file left by an earlier run. The handle is opened without
        // sharing, so it has to be closed before the library under test opens the same file.
        HANDLE file = CreateFileW(platform::from_utf8(text_file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "hello", 5, &written, nullptr);
        CloseHandle(file);
    }
    struct failure_case {
        std::string file;
        HRESULT code;
    };
    const failure_case cases[] = {
        {program_directory() + "\\missing.dll", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {text_file, HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
    };
    for (const auto& c : cases) {
        // Starting from S_OK makes a call that does not throw fail the comparison below, since
        // both expected codes are errors.
        HRESULT code = S_OK;
        try {
            platform::read_module_resources(c.file);
        } catch (const platform::hresult_error& failure) {
            code = failure.code();
            EXPECT_NE(std::string(failure.what()).find(c.file), std::string::npos) << "the message names the file";
        }
        EXPECT_EQ(code, c.code) << c.file;
    }
    DeleteFileW(platform::from_utf8(text_file).c_str());
}

// ---- type libraries

struct type_attributes {
    TYPEKIND kind;
    GUID guid;
    WORD functions;
    WORD implemented;
    WORD flags;
};

// The TYPEATTR belongs to the type info and has to be given back through ReleaseTypeAttr, so the
// needed fields are copied out first and callers have nothing to free.
type_attributes attributes_of(ITypeInfo* info) {
    TYPEATTR* raw = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&raw), S_OK);
    type_attributes result{raw->typekind, raw->guid, raw->cFuncs, raw->cImplTypes, raw->wTypeFlags};
    info->ReleaseTypeAttr(raw);
    return result;
}

// Returns a copy for the same reason as attributes_of. TLIBATTR holds no pointers, so a plain copy
// stays valid after the release.
TLIBATTR library_attributes(ITypeLib* library) {
    TLIBATTR* raw = nullptr;
    EXPECT_EQ(library->GetLibAttr(&raw), S_OK);
    TLIBATTR result = *raw;
    library->ReleaseTLibAttr(raw);
    return result;
}

// REGKIND_NONE loads the file without writing to the registry, so the test leaves the existing
// registration alone. A failed load is recorded here and returns a null pointer, which the callers
// check with ASSERT_TRUE before going on.
com_ptr<ITypeLib> load_type_library(const std::string& file) {
    com_ptr<ITypeLib> library;
    EXPECT_EQ(LoadTypeLibEx(platform::from_utf8(file).c_str(), REGKIND_NONE, library.put()), S_OK) << file;
    return library;
}

// Loading the DLL's own path reads the type library embedded in it as a resource.
TEST(type_libraries, the_module_library_describes_both_classes_with_their_interfaces) {
    com_ptr<ITypeLib> library = load_type_library(module_file());
    ASSERT_TRUE(library);
    const TLIBATTR attributes = library_attributes(library.get());
    EXPECT_TRUE(attributes.guid == LIBID_XDLKVS_H9ed40201);
    EXPECT_EQ(attributes.wMajorVerNum, 1);
    EXPECT_EQ(attributes.wMinorVerNum, 0);
    // 1033 is the locale identifier of US English.
    EXPECT_EQ(attributes.lcid, 1033u);
    platform::bstr name;
    // Member -1 asks for the documentation of the library itself instead of one of its types.
    ASSERT_EQ(library->GetDocumentation(-1, name.put(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(utf8(name), "XDLKVS_H9ed40201");

    for (const auto& c : module_test::module_classes) {
        com_ptr<ITypeInfo> coclass;
        ASSERT_EQ(library->GetTypeInfoOfGuid(c.clsid, coclass.put()), S_OK) << c.name;
        type_attributes shape = attributes_of(coclass.get());
        EXPECT_EQ(shape.kind, TKIND_COCLASS) << c.name;
        EXPECT_TRUE(shape.flags & TYPEFLAG_FCANCREATE) << c.name;
        // An assertion, because the loop below reads implemented interfaces 0 and 1 by index.
        ASSERT_EQ(shape.implemented, 2) << c.name;
        for (UINT i = 0; i < 2; ++i) {
            HREFTYPE reference = 0;
            com_ptr<ITypeInfo> implemented;
            // The coclass gives a reference handle for the interface, which GetRefTypeInfo then
            // resolves to its type information.
            ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &reference), S_OK);
            ASSERT_EQ(coclass->GetRefTypeInfo(reference, implemented.put()), S_OK);
            INT impl_flags = 0;
            coclass->GetImplTypeFlags(i, &impl_flags);
            type_attributes interface_shape = attributes_of(implemented.get());
            // The two interfaces are told apart by the default flag, not by their position, so
            // their order in the library does not matter to this test.
            if (impl_flags & IMPLTYPEFLAG_FDEFAULT) {
                EXPECT_TRUE(interface_shape.guid == c.own_interface) << c.name << ": the default interface is the class's own";
                EXPECT_EQ(interface_shape.functions, 0) << c.name << ": the own default interface is empty";
            } else {
                EXPECT_TRUE(interface_shape.guid == c.host_interface) << c.name;
            }
        }
    }
}

// The host library is generated from the C++ declarations; here the compiled result answers
// with the declared identifiers and shapes.
TEST(type_libraries, the_host_library_declares_the_dual_interfaces_and_the_host_classes) {
    com_ptr<ITypeLib> library = load_type_library(host_library_file());
    ASSERT_TRUE(library);
    const TLIBATTR attributes = library_attributes(library.get());
    EXPECT_TRUE(attributes.guid == LIBID_XDLHartTypes);
    EXPECT_EQ(attributes.wMajorVerNum, XDLHartTypes_version_major);
    EXPECT_EQ(attributes.wMinorVerNum, XDLHartTypes_version_minor);

    // One expected interface. The member count covers what the interface itself declares, without
    // the slots inherited from IUnknown or IDispatch.
    struct interface_case {
        const char* name;
        const IID& iid;
        WORD members;  // declared in host_model.h
        bool dual;
    };
    const interface_case cases[] = {
        {"IKernelInformation", platform::iid_of<IKernelInformation>(), 12, true},
        {"IDDDataModel", platform::iid_of<IDDDataModel>(), 23, true},
        {"IDDVariable", platform::iid_of<IDDVariable>(), 14, false},
        {"IDDMethodServices", platform::iid_of<IDDMethodServices>(), 11, false},
    };
    for (const auto& c : cases) {
        com_ptr<ITypeInfo> info;
        ASSERT_EQ(library->GetTypeInfoOfGuid(c.iid, info.put()), S_OK) << c.name;
        type_attributes shape = attributes_of(info.get());
        // A dual interface looked up by its identifier is presented as its dispatch half, hence
        // TKIND_DISPATCH. The plain ones come back as TKIND_INTERFACE.
        EXPECT_EQ(shape.kind, c.dual ? TKIND_DISPATCH : TKIND_INTERFACE) << c.name;
        EXPECT_EQ(bool(shape.flags & TYPEFLAG_FDUAL), c.dual) << c.name;
        if (c.dual) {
            HREFTYPE reference = 0;
            // Index -1 is the documented way from the dispatch half of a dual interface to its
            // vtable half.
            ASSERT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference), S_OK);
            com_ptr<ITypeInfo> vtable_view;
            ASSERT_EQ(info->GetRefTypeInfo(reference, vtable_view.put()), S_OK);
            // The checks below have to see the vtable half: there the function count leaves out
            // inherited members and the offsets are real slot positions.
            info = vtable_view;
        }
        EXPECT_TRUE(attributes_of(info.get()).flags & TYPEFLAG_FOLEAUTOMATION) << c.name << ": the automation marshaler can proxy it";
        EXPECT_EQ(attributes_of(info.get()).functions, c.members) << c.name;
        // The first member follows IUnknown's three slots, and IDispatch's four for a dual one.
        FUNCDESC* first = nullptr;
        ASSERT_EQ(info->GetFuncDesc(0, &first), S_OK);
        // In a 64-bit build the offset is 7 * 8 = 56 bytes for a dual interface and 3 * 8 = 24 for
        // a plain one. In a 32-bit build it is 28 and 12.
        EXPECT_EQ(first->oVft, static_cast<SHORT>((c.dual ? 7 : 3) * sizeof(void*))) << c.name;
        info->ReleaseFuncDesc(first);
    }
    com_ptr<ITypeInfo> host_class;
    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_DDVariable, host_class.put()), S_OK);
    EXPECT_EQ(attributes_of(host_class.get()).kind, TKIND_COCLASS);
}

// ---- classes by ProgID and calls by name

class late_binding : public apartment_test {
protected:
    // Goes the way a script does: the registry turns the ProgID into a CLSID, and the object is
    // asked for IDispatch straight away. If creation fails, the pointer stays null and the
    // caller's ASSERT_TRUE stops the test.
    com_ptr<IDispatch> create(const wchar_t* prog_id) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(prog_id, &clsid), S_OK) << "registered ProgID";
        com_ptr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.put_void()), S_OK);
        return object;
    }
    // Looks the name up and invokes it in one step. Invoke expects arguments in reverse order,
    // last one first, so a caller passing several has to list them that way. The VARIANTs are
    // copied bit by bit and not cleared here, so they stay the caller's to free.
    static HRESULT get(IDispatch* object, const wchar_t* member, VARIANT* result, std::vector<VARIANT> arguments = {}) {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(member);
        HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
        // An unknown name ends here, and its code reaches the caller without an Invoke. The last
        // check of the next test relies on that.
        if (FAILED(hr)) return hr;
        DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        // Both flags are passed, as scripts commonly do, so the helper works whether a member is
        // declared as a property or as a method.
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &parameters, result,
                              nullptr, nullptr);
    }
};

// Each text member is read twice, by name and through the vtable, and the two strings have to
// agree. The device name is also compared with a fixed string, since two equal but wrong answers
// would pass the first comparison.
TEST_F(late_binding, kernel_information_answers_by_name_as_through_its_interface) {
    com_ptr<IDispatch> object = create(L"XDLKVS_H9ed40201.KernelInformation");
    ASSERT_TRUE(object);
    com_ptr<IKernelInformation> direct = object.query<IKernelInformation>();
    using text_member = HRESULT (STDMETHODCALLTYPE IKernelInformation::*)(BSTR*);
    // Member pointers let one loop call them all, which works because these members share one
    // signature: a single BSTR result.
    const std::pair<const wchar_t*, text_member> members[] = {
        {L"ServerName", &IKernelInformation::ServerName},   {L"ServerPath", &IKernelInformation::ServerPath},
        {L"GetLocalVersion", &IKernelInformation::GetLocalVersion}, {L"DeviceName", &IKernelInformation::DeviceName},
        {L"DeviceDescription", &IKernelInformation::DeviceDescription}, {L"ManufacturerName", &IKernelInformation::ManufacturerName},
        {L"ExternalHelpFile", &IKernelInformation::ExternalHelpFile},
    };
    for (const auto& [name, member] : members) {
        platform::variant by_name;
        ASSERT_EQ(get(object.get(), name, by_name.put()), S_OK) << platform::to_utf8(name);
        ASSERT_EQ(by_name.get().vt, VT_BSTR);
        platform::bstr through_interface;
        ASSERT_EQ((direct.get()->*member)(through_interface.put()), S_OK);
        EXPECT_EQ(platform::bstr_view(by_name.get().bstrVal), through_interface.view()) << platform::to_utf8(name);
    }
    platform::variant device_name;
    ASSERT_EQ(get(object.get(), L"DeviceName", device_name.put()), S_OK);
    EXPECT_EQ(platform::to_utf8(platform::bstr_view(device_name.get().bstrVal)), "Calvex / QRV 410 / V1.1");

    // A VT_I4 variant owns no memory, so menu_id needs no VariantClear afterwards.
    VARIANT menu_id;
    VariantInit(&menu_id);
    menu_id.vt = VT_I4;
    menu_id.lVal = 12;
    platform::variant menu;
    ASSERT_EQ(get(object.get(), L"StdMenuEntry", menu.put(), {menu_id}), S_OK);
    EXPECT_EQ(platform::to_utf8(platform::bstr_view(menu.get().bstrVal)), "__XDL__connection_menu");

    platform::variant icon;
    ASSERT_EQ(get(object.get(), L"ManufacturerIcon", icon.put()), S_OK);
    // Either type is accepted for the picture. Reading punkVal is right for both, since IDispatch
    // derives from IUnknown and the two pointers share the same place in the union.
    EXPECT_TRUE(icon.get().vt == VT_UNKNOWN || icon.get().vt == VT_DISPATCH);
    EXPECT_NE(icon.get().punkVal, nullptr);

    platform::variant unknown;
    EXPECT_EQ(get(object.get(), L"NoSuchMember", unknown.put()), DISP_E_UNKNOWNNAME);
}

// The name comes from the type information the object itself hands out, so this shows which
// interface its IDispatch describes.
TEST_F(late_binding, both_classes_name_their_host_interface_in_their_type_information) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"XDLKVS_H9ed40201.KernelInformation", "IKernelInformation"},
        {L"XDLKVS_H9ed40201.DDDataModel", "IDDDataModel"},
    };
    for (const auto& [prog_id, interface_name] : cases) {
        com_ptr<IDispatch> object = create(prog_id);
        ASSERT_TRUE(object);
        UINT count = 0;
        ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
        // A count of 1 means type information is provided. Index 0 is then the one valid index,
        // and index 1 below has to give DISP_E_BADINDEX.
        EXPECT_EQ(count, 1u);
        com_ptr<ITypeInfo> info;
        ASSERT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()), S_OK);
        platform::bstr name;
        // MEMBERID_NIL asks for the name of the type itself, not of a member.
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, name.put(), nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(utf8(name), interface_name);
        com_ptr<ITypeInfo> none;
        EXPECT_EQ(object->GetTypeInfo(1, LOCALE_USER_DEFAULT, none.put()), DISP_E_BADINDEX);
    }
    com_ptr<IDispatch> model = create(L"XDLKVS_H9ed40201.DDDataModel");
    platform::variant attributes;
    ASSERT_EQ(get(model.get(), L"GetCompilerAttrs", attributes.put()), S_OK);
    EXPECT_EQ(attributes.get().vt, VT_UNKNOWN);
    EXPECT_NE(attributes.get().punkVal, nullptr);
}

// ---- icons

TEST_F(apartment_test, icon_properties_return_new_pictures_of_the_icon_resources) {
    // The pictures the library returns are compared with the images that the drawing code yields
    // in this process, so a resource that no longer matches the drawing code fails here.
    com_ptr<IKernelInformation> info;
    ASSERT_EQ(CoCreateInstance(CLSID_KernelInformation, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IKernelInformation>(),
                               info.put_void()),
              S_OK);
    using icon_member = HRESULT (STDMETHODCALLTYPE IKernelInformation::*)(IPicture**);
    struct icon_case {
        const char* name;
        icon_member member;
        platform::icon_image drawn;
    };
    const icon_case cases[] = {
        {"ManufacturerIcon", &IKernelInformation::ManufacturerIcon, qrv::manufacturer_icon_image()},
        {"DeviceIcon", &IKernelInformation::DeviceIcon, qrv::device_icon_image()},
    };
    for (const auto& c : cases) {
        com_ptr<IPicture> first, second;
        ASSERT_EQ((info.get()->*c.member)(first.put()), S_OK) << c.name;
        ASSERT_EQ((info.get()->*c.member)(second.put()), S_OK) << c.name;
        // Both pictures are still held at this point, so equal addresses could not come from a
        // freed object's memory being used again.
        EXPECT_NE(first.get(), second.get()) << c.name << ": a new picture on every call";
        SHORT type = 0;
        ASSERT_EQ(first->get_Type(&type), S_OK);
        EXPECT_EQ(type, PICTYPE_ICON) << c.name;
        OLE_XSIZE_HIMETRIC width = 0;
        ASSERT_EQ(first->get_Width(&width), S_OK);
        // OLE pictures report their size in HIMETRIC units of 0.01 mm, so the width is converted
        // back to pixels before it is compared.
        EXPECT_EQ(platform::himetric_to_pixels(width), c.drawn.width) << c.name;
        platform::icon_pixels pixels = platform::read_icon_picture(first.get());
        // The sizes are asserted before the pixels, so a wrong size is reported as such and not as
        // a difference in the image.
        ASSERT_EQ(pixels.width, c.drawn.width) << c.name;
        ASSERT_EQ(pixels.height, c.drawn.height) << c.name;
        // The drawn image has three bytes per pixel: a 32 by 32 icon, for example, would give 32 *
        // 32 * 3 = 3072 bytes.
        const std::vector<std::uint8_t> drawn(c.drawn.pixels, c.drawn.pixels + c.drawn.width * c.drawn.height * 3);
        EXPECT_TRUE(pixels.pixels == drawn) << c.name << ": the resource holds the drawn image";
    }
}

// COM loads the library from the path in the registry, so the registered path tells which folder
// the object has to report.
TEST_F(apartment_test, server_path_is_the_folder_the_library_was_loaded_from) {
    com_ptr<IKernelInformation> info;
    ASSERT_EQ(CoCreateInstance(CLSID_KernelInformation, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IKernelInformation>(),
                               info.put_void()),
              S_OK);
    platform::bstr path;
    ASSERT_EQ(info->ServerPath(path.put()), S_OK);
    wchar_t registered[MAX_PATH];
    // The size goes in and comes out in bytes, not characters, so sizeof of the wide array is the
    // right value.
    LONG size = sizeof registered;
    // Reads the default value of the class's InprocServer32 key, which holds the path of the DLL.
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, L"CLSID\\{E06077D7-EFC5-5439-AF97-124AE26D006B}\\InprocServer32", registered, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(utf8(path), platform::directory_of(platform::to_utf8(registered)));
    // The path ends without a backslash, so code that appends a file name has to add the separator
    // itself.
    EXPECT_NE(path.view().back(), L'\\');
}

// ---- another apartment

// A client in the multithreaded apartment gets a proxy to the apartment-threaded object, built by
// the automation marshaler from the host's type library.
TEST(apartments, a_multithreaded_client_calls_through_the_automation_marshaler) {
    // The client thread records its results here and the main thread checks them after the join.
    // Each code starts as E_FAIL, so a step that was never reached, for instance after an early
    // return, shows up as a failure.
    struct outcome {
        HRESULT created = E_FAIL, device_name = E_FAIL, menu = E_FAIL, description = E_FAIL, attributes = E_FAIL, count = E_FAIL;
        bool proxy = false;
        std::string name, menu_name, kept_name;
        LONG kept_id = 0, attribute_count = -1;
    } seen;
    // The lambda captures seen by reference. That holds because the thread is joined before the
    // function reads the results or returns.
    std::thread client([&] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
        {
            // The pointers live in an inner block so that they are released before CoUninitialize.
            // Releasing a proxy after the apartment has ended would call into COM when it is no
            // longer available on this thread.
            com_ptr<IKernelInformation> info;
            seen.created = CoCreateInstance(CLSID_KernelInformation, nullptr, CLSCTX_INPROC_SERVER,
                                            platform::iid_of<IKernelInformation>(), info.put_void());
            if (SUCCEEDED(seen.created)) {
                com_ptr<IUnknown> multi_qi;
                // IMultiQI is offered by COM's proxy manager. If the query succeeds, the pointer
                // leads to a proxy; an in-process object reached directly would normally refuse
                // it.
                seen.proxy = SUCCEEDED(info->QueryInterface(IID_IMultiQI, multi_qi.put_void()));
                platform::bstr name, menu;
                seen.device_name = info->DeviceName(name.put());
                seen.name = utf8(name);
                seen.menu = info->StdMenuEntry(3, menu.put());
                seen.menu_name = utf8(menu);
                // Arbitrary starting values for parameters that travel in both directions. They
                // are expected back unchanged, which shows that the marshaler carries the input
                // over and returns it, instead of handing back 0 or an empty string.
                LONG id = 4711;
                platform::bstr kept(OLESTR("kept")), description(OLESTR("kept too"));
                seen.description = info->GetExtMenuDescription(1, &id, kept.address(), description.address());
                seen.kept_id = id;
                seen.kept_name = utf8(kept);
            }
            com_ptr<IDDDataModel> model;
            if (SUCCEEDED(CoCreateInstance(CLSID_DDDataModel, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<IDDDataModel>(),
                                           model.put_void()))) {
                // The returned collection is itself an interface pointer, so it has to be
                // marshaled as well, and Count is then called through a second proxy.
                com_ptr<IKeyedCollection> attributes;
                seen.attributes = model->GetCompilerAttrs(attributes.put());
                if (attributes) seen.count = attributes->Count(&seen.attribute_count);
            }
        }
        CoUninitialize();
    });
    client.join();
    // Without an object the remaining results would all be starting values, so the test stops
    // here.
    ASSERT_EQ(seen.created, S_OK);
    EXPECT_TRUE(seen.proxy) << "the client holds a proxy, not the object";
    EXPECT_EQ(seen.device_name, S_OK);
    EXPECT_EQ(seen.name, "Calvex / QRV 410 / V1.1");
    EXPECT_EQ(seen.menu, S_OK);
    EXPECT_EQ(seen.menu_name, "root_menu");
    EXPECT_EQ(seen.description, S_OK);
    // 4711 and "kept" are what the client passed in: the call succeeds and leaves both arguments
    // as they were.
    EXPECT_EQ(seen.kept_id, 4711);
    EXPECT_EQ(seen.kept_name, "kept");
    EXPECT_EQ(seen.attributes, S_OK) << "a host interface in the result crosses the apartments too";
    EXPECT_EQ(seen.count, S_OK);
    // The count started at -1, so 0 shows that the call wrote its result and that the collection
    // is empty.
    EXPECT_EQ(seen.attribute_count, 0);
}

}  // namespace
}  // namespace windows_test

// The library's exports as a host uses them on every platform: class objects, unloading, and the
// resources a host reads from the file. (Self-registration and the platform's own forms: see
// linux_library_test.cpp and tests/windows.)
#include "module_fixture.h"
#include "module_classes.h"
#include "tests/class_factory_requests.h"

#include <map>

#include "platform/module_resources.h"

namespace module_test {
namespace {

// ---- class objects and unloading

class library_exports : public loaded_module_test {};

// Tries the two supported classes through the fixture's helper, then calls the raw export to see
// its exact result codes and what it does with the output pointer.
TEST_F(library_exports, hands_out_class_factories_only_for_its_two_classes) {
    EXPECT_TRUE(module.class_factory(CLSID_KernelInformation));
    EXPECT_TRUE(module.class_factory(CLSID_DDDataModel));

    // Loading the file again gives a handle of the test's own from which the exported function can
    // be fetched by name.
    platform::library same_library = platform::library::load(QRV_MODULE_FILE);
    auto get_class_object = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(same_library.symbol("DllGetClassObject"));
    ASSERT_NE(get_class_object, nullptr);
    // A marker that is not null and is never dereferenced. Only if the export clears the output on
    // failure can the pointer be null afterwards.
    void* object = reinterpret_cast<void*>(0x1);
    // DDVariable is a class of the host, so the module has no factory for it.
    EXPECT_EQ(get_class_object(CLSID_DDVariable, platform::iid_of<IClassFactory>(), &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr) << "no class object after a failure";
    EXPECT_TRUE(take_error_info().present);
    // Asks for a supported class, so the null output pointer is the only thing left to refuse.
    EXPECT_EQ(get_class_object(CLSID_DDDataModel, platform::iid_of<IClassFactory>(), nullptr), E_POINTER);
}

TEST_F(library_exports, factories_make_objects_with_their_interfaces_and_refuse_aggregation) {
    for (const auto& c : module_classes) {
        com_ptr<IClassFactory> factory = module.class_factory(c.clsid);
        for (const IID* iid : {&platform::iid_of<IUnknown>(), &c.own_interface, &c.host_interface,
                               &platform::iid_of<ISupportErrorInfo>(), &platform::iid_of<IDispatch>()}) {
            com_ptr<IUnknown> object;
            EXPECT_EQ(factory->CreateInstance(nullptr, *iid, object.put_void()), S_OK) << c.name;
            EXPECT_TRUE(object) << c.name;
        }
        void* object = factory_test::untouched;
        EXPECT_EQ(factory->CreateInstance(nullptr, platform::iid_of<IDDVariable>(), &object), E_NOINTERFACE) << c.name;
        EXPECT_EQ(object, nullptr) << c.name;

        com_ptr<IUnknown> outer = module.create_kernel_information().query<IUnknown>();
        void* aggregated = factory_test::untouched;
        EXPECT_EQ(factory->CreateInstance(outer.get(), platform::iid_of<IUnknown>(), &aggregated), CLASS_E_NOAGGREGATION)
            << c.name;
        EXPECT_EQ(aggregated, nullptr) << c.name;
    }
}

// Both host interfaces are dual: IDispatch is the host interface itself. Without type libraries
// on this platform, calls by name say so instead of pretending.
TEST_F(library_exports, can_unload_only_without_live_objects_or_server_locks) {
    EXPECT_FALSE(module.can_unload_now()) << "the fixture's DDDataModel is alive";
    // Releases the object that the fixture created; the checks below need to start without any
    // live object.
    model = nullptr;
    EXPECT_TRUE(module.can_unload_now());

    {
        // The inner scope ends the life of this object before the next check, without a release
        // having to be written out.
        com_ptr<IKernelInformation> info = module.create_kernel_information();
        EXPECT_FALSE(module.can_unload_now());
    }
    EXPECT_TRUE(module.can_unload_now());

    com_ptr<IClassFactory> factory = module.class_factory(CLSID_DDDataModel);
    EXPECT_FALSE(module.can_unload_now()) << "a class factory held by the host is a live object";
    // The lock belongs to the library, not to the factory it was taken through: releasing the
    // factory on the next line does not undo it.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory = nullptr;
    EXPECT_FALSE(module.can_unload_now()) << "the server lock keeps the library";
    // Unlocks through the factory of the other class, which works only because both classes share
    // one lock count.
    factory = module.class_factory(CLSID_KernelInformation);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    // The surplus unlock must not bring the count below zero, or a later lock would no longer hold
    // the library. The final check shows that it had no lasting effect.
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED) << "an unlock without a lock is refused";
    factory = nullptr;
    EXPECT_TRUE(module.can_unload_now());
}

// ---- resources read from the file

TEST(module_resources, the_library_file_carries_its_version_block_string_table_and_icon_sizes) {
    // Each listed key must be present with exactly this text, while further resources in the file
    // are ignored. The numeric version fields and the version strings are separate entries with
    // different spellings, so each has its own line.
    const std::map<std::string, std::string> expected = {
        {"version.FixedFileVersion", "1.4.188.39"},
        {"version.FixedProductVersion", "1.4.0.188"},
        {"version.FileOS", "0x4"},
        {"version.FileType", "0x2"},
        {"version.FileFlags", "0x0"},
        {"version.Language", "1033"},
        {"version.CodePage", "1200"},
        {"version.CompanyName", "Korvanta"},
        {"version.ProductName", "Calvex / QRV 410 / V1.1"},
        {"version.FileVersion", "1.04.0188"},
        {"version.ProductVersion", "1.4.188.39"},
        {"version.InternalName", "XDLKVS_H9ed40201"},
        {"version.OriginalFilename", "XDLKVS_H9ed40201.dll"},
        {"version.OLESelfRegister", ""},
        {"string.1000", "KORVANTA"},
        {"icon.100", "32x32x24"},
        {"icon.101", "48x48x24"},
    };
    // Works from the path of the file alone, without the fixture that loads the module.
    std::map<std::string, std::string> resources = platform::read_module_resources(QRV_MODULE_FILE);
    for (const auto& [key, text] : expected) {
        auto found = resources.find(key);
        // Must stop the test, because the iterator is dereferenced on the next line.
        ASSERT_NE(found, resources.end()) << key;
        EXPECT_EQ(found->second, text) << key;
    }
    // Asserted first because operator[] below would insert an empty entry for a missing key. The
    // text itself is left open; it only has to be present and not empty.
    ASSERT_TRUE(resources.contains("version.LegalCopyright"));
    EXPECT_NE(resources["version.LegalCopyright"], "");
}

}  // namespace
}  // namespace module_test

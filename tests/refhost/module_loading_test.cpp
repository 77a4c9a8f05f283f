// Loading a module library through its exports: the exports found, classes made through
// DllGetClassObject, DllCanUnloadNow reported, and failures that name the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "refhost/loaded_module.h"
#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;

TEST(module_loading, a_library_with_the_four_exports_gives_its_classes) {
    loaded_module module = loaded_module::load(FAKE_MODULE_PATH);
    EXPECT_EQ(module.path(), FAKE_MODULE_PATH);
    com_ptr<IDDDataModel> model = module.create_data_model();
    ASSERT_TRUE(model);
    EXPECT_EQ(module.register_server(), S_OK);
    // S_OK from one call and SELFREG_E_CLASS from the other: a loader that bound both names to the
    // same export could not give both answers.
    EXPECT_EQ(module.unregister_server(), SELFREG_E_CLASS);

    // The data model made above is still held here and the answer is true all the same, so the
    // false below comes from LockServer and not from a living object.
    EXPECT_TRUE(module.can_unload_now());
    com_ptr<IClassFactory> factory = module.class_factory(CLSID_DDDataModel);
    factory->LockServer(TRUE);
    EXPECT_FALSE(module.can_unload_now());
    factory->LockServer(FALSE);
    EXPECT_TRUE(module.can_unload_now());

    try {
        module.create_kernel_information();
        // FAIL() records the failure and returns from the test without throwing an hresult_error,
        // so the handler below cannot hide it.
        FAIL() << "the library has no KernelInformation class";
    } catch (const platform::hresult_error& failure) {
        EXPECT_EQ(failure.code(), CLASS_E_CLASSNOTAVAILABLE);
    }
}

TEST(module_loading, a_missing_file_or_export_fails_naming_it) {
    try {
        loaded_module::load(INCOMPLETE_MODULE_PATH);
        FAIL() << "DllUnregisterServer is missing";
    } catch (const platform::hresult_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("DllUnregisterServer"), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find(INCOMPLETE_MODULE_PATH), std::string::npos) << failure.what();
    }
    EXPECT_THROW(loaded_module::load("/no/such/folder/XDLKVS_H9ed40201.so"), platform::hresult_error);
}

TEST(module_loading, the_module_is_looked_for_beside_the_program_unless_a_path_is_given) {
    EXPECT_EQ(find_module_file(std::string("/elsewhere/m.so")), "/elsewhere/m.so");
    const std::string found = find_module_file();
    const std::string expected_folder = platform::directory_of(FAKE_MODULE_PATH);  // the build's bin folder
    // equivalent() compares the files and not the spelling of their paths, so a relative or linked
    // folder still matches, while a file that is absent cannot pass.
    EXPECT_TRUE(std::filesystem::equivalent(found, std::filesystem::path(expected_folder) / module_file_name())) << found;
    // rfind with start position 0 can match at the very front and nowhere else, which makes this a
    // prefix test and leaves the file extension open.
    EXPECT_EQ(module_file_name().rfind("XDLKVS_H9ed40201", 0), 0u);
}

}  // namespace
}  // namespace refhost_test

// The Linux class registration store: round trip, removal of whole trees, atomic rewrite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hresult_error.h"
#include "platform/registration_store.h"

namespace fs = std::filesystem;
using platform::registration_edit;

class RegistrationStore : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("comrt-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        file_ = directory_ / "sub" / "registry.txt";
        setenv("COMRT_REGISTRY_FILE", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("COMRT_REGISTRY_FILE");
        fs::remove_all(directory_);
    }
    static registration_edit set(std::string key, std::string name, std::string value) {
        return {registration_edit::action::set_value, std::move(key), std::move(name), std::move(value)};
    }
    static registration_edit remove(std::string key) { return {registration_edit::action::delete_tree, std::move(key), {}, {}}; }
    std::string file_text() const {
        std::ifstream in(file_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path directory_, file_;
};

TEST_F(RegistrationStore, PathFollowsTheOverride) { EXPECT_EQ(platform::registration_store_path(), file_.string()); }

TEST_F(RegistrationStore, StoresValuesAndRemovesWholeTreesOnly) {
    platform::apply_registration({set("CLSID\\{A}", "", "KernelInformation"),
                                  set("CLSID\\{A}\\InprocServer32", "", "/opt/x/XDLKVS_H9ed40201.so"),
                                  set("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"),
                                  set("CLSID\\{AB}", "", "another class"), set("Odd\tkey", "name", "line\nbreak")});
    EXPECT_EQ(platform::read_registration("clsid\\{a}\\inprocserver32", "threadingmodel"), "Apartment");
    EXPECT_EQ(platform::read_registration("Odd\tkey", "name"), "line\nbreak");

    platform::apply_registration({remove("CLSID\\{A}")});
    EXPECT_FALSE(platform::read_registration("CLSID\\{A}", ""));
    EXPECT_FALSE(platform::read_registration("CLSID\\{A}\\InprocServer32", ""));
    EXPECT_EQ(platform::read_registration("CLSID\\{AB}", ""), "another class");  // a sibling with a longer name stays
}

TEST_F(RegistrationStore, FailedWriteLeavesThePreviousFile) {
    platform::apply_registration({set("TypeLib\\{L}", "", "XDLKVS_H9ed40201")});
    std::string before = file_text();
    // A directory where the temporary file should go makes the write fail.
    fs::create_directory(file_.string() + ".tmp." + std::to_string(getpid()));
    EXPECT_THROW(platform::apply_registration({set("TypeLib\\{L}", "", "changed")}), platform::hresult_error);
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(platform::read_registration("TypeLib\\{L}", ""), "XDLKVS_H9ed40201");
}

// The library's exports in their Linux forms: IDispatch without the OS's automation runtime,
// self-registration in the text registration store, and the resource section read from the ELF
// file. (The Windows forms are tested under Wine by tests/windows.)
#include "module_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/library.h"
#include "platform/module_resources.h"
#include "platform/registration_store.h"

namespace module_test {
namespace {

void anchor_of_library_test() {}

std::string this_program() { return platform::module_file_of(reinterpret_cast<const void*>(&anchor_of_library_test)); }

class linux_library_exports : public loaded_module_test {};

TEST_F(linux_library_exports, idispatch_is_the_dual_host_interface_and_has_no_type_information_here) {
    com_ptr<IKernelInformation> info = module.create_kernel_information();
    com_ptr<IDispatch> by_name = info.query<IDispatch>();
    // The query has to return the same pointer that the host interface converts to as its base, so
    // a caller by name and a caller by vtable reach one object.
    EXPECT_EQ(static_cast<IDispatch*>(info.get()), by_name.get());
    com_ptr<IDispatch> model_by_name = model.query<IDispatch>();
    EXPECT_EQ(static_cast<IDispatch*>(model.get()), model_by_name.get());
    for (IDispatch* object : {by_name.get(), model_by_name.get()}) {
        // Starting from 1 proves that the call writes the 0 itself; a method that returned S_OK
        // without storing a count would fail the next check.
        UINT count = 1;
        EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 0u);
        OLECHAR name[] = OLESTR("DeviceName");
        LPOLESTR names[] = {name};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(platform::iid_of<IUnknown>(), names, 1, 0, &id), E_NOTIMPL);
        EXPECT_EQ(object->Invoke(1, platform::iid_of<IUnknown>(), 0, 1, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    }
}
// ---- self-registration

// Points the class registration database at a file of the test's own.
class registration_database : public loaded_module_test {
protected:
    // The process id in the file name keeps test processes running at the same time apart. A file
    // left behind under a reused id is deleted first, so that each test starts from an empty
    // store.
    void SetUp() override {
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("COMRT_REGISTRY_FILE")) previous_ = old;
        file_ = std::filesystem::temp_directory_path() /
                ("qrv410_module_registry_" + std::to_string(getpid()) + ".txt");
        std::filesystem::remove(file_);
        setenv("COMRT_REGISTRY_FILE", file_.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove(file_);
        // An empty optional means the variable was not set before, which is different from set to
        // an empty text, so it is unset again rather than set to nothing.
        if (previous_) setenv("COMRT_REGISTRY_FILE", previous_->c_str(), 1);
        else unsetenv("COMRT_REGISTRY_FILE");
    }
    // A file that does not exist yet gives an empty string, because the stream that failed to open
    // ends at once.
    std::string contents() const {
        std::ifstream in(file_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A missing entry comes back as an empty optional, which compares unequal to any text, so the
    // checks below fail cleanly instead of reading a value that is not there.
    static std::optional<std::string> value(const std::string& key, const std::string& name = "") {
        return platform::read_registration(key, name);
    }

    std::filesystem::path file_;
    std::optional<std::string> previous_;
};

TEST_F(registration_database, register_writes_the_type_library_classes_and_identifiers_and_unregister_removes_them) {
    const std::string libid = "{17D60895-1921-5189-A080-1EC1727E0C74}";
    const std::string typelib = "TypeLib\\" + libid + "\\1.0";
    // Registered paths are compared as text, so symbolic links and relative parts are resolved
    // first.
    const std::string library = std::filesystem::canonical(QRV_MODULE_FILE).string();
    const std::string others_key = "CLSID\\{00000000-0000-0000-0000-000000000001}";
    // An entry of a foreign class is put in first. It has to outlive unregistering, and it makes
    // the text compared at the end more than an empty file.
    platform::apply_registration({{platform::registration_edit::action::set_value, others_key, "", "someone else's class"}});
    const std::string before = contents();

    // Asserted, since without a successful registration the lookups below would only add failures.
    ASSERT_EQ(module.register_server(), S_OK);

    const std::pair<std::string, std::string> expected_defaults[] = {
        {typelib, "XDLKVS_H9ed40201"},
        {typelib + "\\0\\win64", library},
        {typelib + "\\FLAGS", "0"},
        {typelib + "\\HELPDIR", platform::directory_of(library)},
    };
    for (const auto& [key, expected] : expected_defaults) EXPECT_EQ(value(key), expected) << key;

    struct class_case {
        const char* name;
        std::string clsid;
        std::string default_interface;
    };
    const class_case classes[] = {
        {"KernelInformation", "{E06077D7-EFC5-5439-AF97-124AE26D006B}", "{2DA556AB-9F7C-5887-9F55-1DC17379535B}"},
        {"DDDataModel", "{5923FAA9-86AD-5D92-A873-0ACD97AA1DFC}", "{860D2E9E-EF6F-540E-8D0A-7D87F8F45331}"},
    };
    // The links are followed in both directions: from the class identifier to its ProgID, and from
    // a ProgID such as XDLKVS_H9ed40201.DDDataModel back to the class identifier. The default
    // interface carries the class name with an underscore in front, here _DDDataModel.
    for (const auto& c : classes) {
        const std::string key = "CLSID\\" + c.clsid;
        const std::string prog_id = std::string("XDLKVS_H9ed40201.") + c.name;
        EXPECT_EQ(value(key), c.name);
        EXPECT_EQ(value(key + "\\InprocServer32"), library) << c.name;
        EXPECT_EQ(value(key + "\\InprocServer32", "ThreadingModel"), "Apartment") << c.name;
        EXPECT_EQ(value(key + "\\ProgID"), prog_id);
        EXPECT_EQ(value(key + "\\TypeLib"), libid) << c.name;
        EXPECT_EQ(value(key + "\\VERSION"), "1.0") << c.name;
        EXPECT_EQ(value(prog_id + "\\CLSID"), c.clsid);
        EXPECT_EQ(value("Interface\\" + c.default_interface), std::string("_") + c.name);
        EXPECT_EQ(value("Interface\\" + c.default_interface + "\\TypeLib"), libid) << c.name;
    }

    ASSERT_EQ(module.unregister_server(), S_OK);

    // Comparing the whole text also catches leftover keys that the lookups above do not name, and
    // a foreign entry that was moved or rewritten.
    EXPECT_EQ(contents(), before) << "unregistering removes exactly what registering wrote";
    EXPECT_EQ(value(others_key), "someone else's class");
}
// ---- the resource section

// A reader of untrusted files: every failure is a definite error, never a crash or a bogus map.
class module_resources_reader : public ::testing::Test {
protected:
    std::string write_file(const std::string& name, const std::vector<char>& bytes) {
        auto path = std::filesystem::temp_directory_path() / ("qrv410_" + std::to_string(getpid()) + "_" + name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader gets the path.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written_.push_back(path);
        return path.string();
    }
    static std::vector<char> module_bytes() {
        std::ifstream in(QRV_MODULE_FILE, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Returns S_OK when the file reads without an error, so a damaged file that is accepted shows
    // up as a mismatch with the expected code. Exceptions of other types are not caught here and
    // fail the test.
    static HRESULT failure_of(const std::string& file) {
        try {
            platform::read_module_resources(file);
        } catch (const platform::hresult_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(file), std::string::npos) << "the message names the file";
            return failure.code();
        }
        return S_OK;
    }
    void TearDown() override {
        for (const auto& path : written_) std::filesystem::remove(path);
    }
    std::vector<std::filesystem::path> written_;
};

// These are Win32 error codes wrapped as HRESULT, with 0x8007 in the upper half. The literals are
// unsigned and beyond the positive range of a signed 32-bit HRESULT, hence the casts.
constexpr HRESULT file_not_found = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT bad_format = static_cast<HRESULT>(0x800700C1u);
constexpr HRESULT no_resources = static_cast<HRESULT>(0x80070714u);

TEST_F(module_resources_reader, reports_files_it_cannot_use) {
    EXPECT_EQ(failure_of("/nonexistent/XDLKVS_H9ed40201.so"), file_not_found);
    EXPECT_EQ(failure_of(write_file("text.so", {'h', 'e', 'l', 'l', 'o'})), bad_format);
    EXPECT_EQ(failure_of(write_file("empty.so", {})), bad_format);
    // A library without the section: this test program.
    EXPECT_EQ(failure_of(this_program()), no_resources);
}

TEST_F(module_resources_reader, checks_every_offset_against_the_file) {
    std::vector<char> bytes = module_bytes();
    // The patches below write up to offset 0x3F and the truncated copy keeps half of the bytes.
    // With more than 4096 bytes both the patched positions and the ELF header stay inside each
    // copy.
    ASSERT_GT(bytes.size(), 4096u);

    // Cut off before the section header table, which the linker puts at the end.
    std::vector<char> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    EXPECT_EQ(failure_of(write_file("truncated.so", truncated)), bad_format);

    // Section header table offset (e_shoff, 8 bytes at 0x28) far beyond the end.
    std::vector<char> far_table = bytes;
    // The offset becomes 0x7F7F7F7F7F7F7F7F, which reads the same in either byte order and stays
    // positive as a signed number.
    for (int i = 0; i < 8; ++i) far_table[0x28 + i] = static_cast<char>(0x7F);
    EXPECT_EQ(failure_of(write_file("far_table.so", far_table)), bad_format);

    // Name table index (e_shstrndx at 0x3E) beyond the section count.
    std::vector<char> bad_names = bytes;
    // With the low byte first, the two bytes make the index 0x7FFE, which is 32766.
    bad_names[0x3E] = static_cast<char>(0xFE);
    bad_names[0x3F] = static_cast<char>(0x7F);
    EXPECT_EQ(failure_of(write_file("bad_names.so", bad_names)), bad_format);

    // The untouched copy still reads.
    EXPECT_EQ(platform::read_module_resources(write_file("copy.so", bytes)).at("string.1000"), "KORVANTA");
}

}  // namespace
}  // namespace module_test

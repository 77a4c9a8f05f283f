// The Linux class registration store: round trip of every string, removal of whole trees,
// other programs' lines kept byte for byte, stores that must not be rewritten, writes through
// links, atomic rewrite and concurrent registrations.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/hresult_error.h"
#include "platform/registration_store.h"
#include "platform/utf.h"
#include "tests/platform/ordinary_user.h"

namespace {

namespace fs = std::filesystem;
using platform::registration_edit;

class registration_store : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("comrt-store-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        // The store's own folder is made by registration; the one above it must exist.
        fs::create_directories(directory_);
        file_ = directory_ / "sub" / "registry.txt";
        setenv("COMRT_REGISTRY_FILE", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("COMRT_REGISTRY_FILE");
        fs::remove_all(directory_);
    }
    // Runs `body` with the store at its default place below `home` (neither override set).
    template <class Body>
    static void with_home(const fs::path& home, Body body) {
        std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        std::string old_file = std::getenv("COMRT_REGISTRY_FILE");
        unsetenv("COMRT_REGISTRY_FILE");
        setenv("HOME", home.c_str(), 1);
        const char* data_home = std::getenv("XDG_DATA_HOME");
        std::string old_data = data_home ? data_home : "";
        unsetenv("XDG_DATA_HOME");
        body();
        setenv("HOME", old_home.c_str(), 1);
        setenv("COMRT_REGISTRY_FILE", old_file.c_str(), 1);
        if (data_home) setenv("XDG_DATA_HOME", old_data.c_str(), 1);
    }
    static registration_edit set(std::string key, std::string name, std::string value) {
        return {registration_edit::action::set_value, std::move(key), std::move(name), std::move(value)};
    }
    static registration_edit remove(std::string key) { return {registration_edit::action::delete_tree, std::move(key), {}, {}}; }
    void write_store(const std::string& text) const {
        fs::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }
    std::string file_text() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The HRESULT of a failed apply_registration and its message.
    static std::pair<HRESULT, std::string> failure_of(const std::vector<registration_edit>& edits) {
        try {
            platform::apply_registration(edits);
        } catch (const platform::hresult_error& failure) {
            // An own failure of the store: its words are the message (a boundary makes them the
            // error info), and it carries no error info of its own.
            EXPECT_EQ(failure.error_info(), nullptr);
            return {failure.code(), failure.what()};
        }
        return {S_OK, ""};
    }
    fs::path directory_, file_;
};

TEST_F(registration_store, path_follows_the_override) { EXPECT_EQ(platform::registration_store_path(), file_.string()); }

TEST_F(registration_store, stores_values_and_removes_whole_trees_only) {
    platform::apply_registration({set("CLSID\\{A}", "", "KernelInformation"),
                                  set("CLSID\\{A}\\InprocServer32", "", "/opt/x/XDLKVS_H9ed40201.so"),
                                  set("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment"),
                                  set("CLSID\\{AB}", "", "another class")});
    EXPECT_EQ(platform::read_registration("clsid\\{a}\\inprocserver32", "threadingmodel"), "Apartment");

    platform::apply_registration({remove("CLSID\\{A}")});
    EXPECT_FALSE(platform::read_registration("CLSID\\{A}", ""));
    EXPECT_FALSE(platform::read_registration("CLSID\\{A}\\InprocServer32", ""));
    EXPECT_EQ(platform::read_registration("CLSID\\{AB}", ""), "another class");  // a sibling with a longer name stays
}

// The key of a type library with another version still registered below it is not empty.
TEST_F(registration_store, removes_a_key_if_empty_only_when_nothing_is_below_it) {
    platform::apply_registration({set("TypeLib\\{L}\\1.0", "", "ours"), set("TypeLib\\{L}\\2.0", "", "someone else's")});
    platform::apply_registration({remove("TypeLib\\{L}\\1.0"), {registration_edit::action::delete_if_empty, "TypeLib\\{L}", {}, {}}});
    EXPECT_FALSE(platform::read_registration("TypeLib\\{L}\\1.0", ""));
    EXPECT_EQ(platform::read_registration("TypeLib\\{L}\\2.0", ""), "someone else's");
}

TEST_F(registration_store, every_string_reads_back_as_written) {
    const std::vector<std::string> texts{"",        "plain",     "Software\\Other", "\\",       "\\\\",  "ends with \\",
                                         "\\t as text", "\\n\\r\\\\", "tab\there",     "line\nbreak", "cr\rlf\n", "\t\n\r\\",
                                         "Gr\xc3\xa4t"};
    std::vector<registration_edit> edits;
    for (std::size_t i = 0; i < texts.size(); ++i) edits.push_back(set("Key\\" + texts[i] + "\\" + std::to_string(i), texts[i], texts[i]));
    platform::apply_registration(edits);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(platform::read_registration("Key\\" + texts[i] + "\\" + std::to_string(i), texts[i]), texts[i]) << i;
    // One line per value, whatever the value holds.
    const std::string text = file_text();
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), texts.size());
}

// A line with an empty key is no value line: it would never read back and would pile up with
// every registration. An edit without a key is refused before the store is touched.
TEST_F(registration_store, an_edit_without_a_key_is_refused_and_the_store_left_as_it_was) {
    write_store("CLSID\\{A}\t\tours\n");
    for (const auto& edit : {set("", "", "x"), set("", "name", "x"), remove(""),
                             registration_edit{registration_edit::action::delete_if_empty, "", {}, {}}}) {
        const auto [code, message] = failure_of({set("CLSID\\{B}", "", "theirs"), edit});
        EXPECT_EQ(code, E_INVALIDARG) << message;
        EXPECT_EQ(file_text(), "CLSID\\{A}\t\tours\n");
    }
}

TEST_F(registration_store, other_lines_stay_byte_for_byte_and_in_place) {
    const std::string foreign =
        "# written by hand\n"
        "Software\\Other\t\tC:\\Program Files\\other\n"
        "no tabs at all\n"
        "one\ttab\n"
        "three\ttabs\tin\tit\n"
        "\tno key\tvalue\n"
        "\n"
        "Other\\Key\tname\tvalue with \\q unknown escape\n";
    write_store(foreign);
    EXPECT_EQ(platform::read_registration("Software\\Other", ""), "C:\\Program Files\\other");
    platform::apply_registration({set("CLSID\\{A}", "", "mine")});
    EXPECT_EQ(file_text(), foreign + "CLSID\\\\{A}\t\tmine\n");
    platform::apply_registration({remove("CLSID\\{A}")});
    EXPECT_EQ(file_text(), foreign);
    // A value of another program that is set again is replaced where it stands.
    platform::apply_registration({set("software\\other", "", "D:\\other")});
    EXPECT_NE(file_text().find("# written by hand\nsoftware\\\\other\t\tD:\\\\other\nno tabs at all\n"), std::string::npos) << file_text();
}

// A hand-edited store may end without a line break: its bytes stay as they are.
TEST_F(registration_store, a_last_line_without_line_break_is_kept) {
    write_store("# by hand, no line break");
    platform::apply_registration({remove("CLSID\\{A}")});
    EXPECT_EQ(file_text(), "# by hand, no line break");
    platform::apply_registration({set("CLSID\\{A}", "", "mine")});
    EXPECT_EQ(file_text(), "# by hand, no line break\nCLSID\\\\{A}\t\tmine\n");
    platform::apply_registration({remove("CLSID\\{A}")});
    EXPECT_EQ(file_text(), "# by hand, no line break\n");
}

// Which folders a registration makes, and that an unregistration makes none.
TEST_F(registration_store, folders_are_made_only_below_the_places_that_are_named) {
    fs::remove_all(file_.parent_path());
    platform::apply_registration({remove("CLSID\\{A}")});
    EXPECT_FALSE(fs::exists(file_.parent_path())) << "an unregistration made the store's folder";

    // A store named outright: its own folder is made, nothing above it.
    setenv("COMRT_REGISTRY_FILE", (directory_ / "missing" / "sub" / "registry.txt").c_str(), 1);
    auto [code, description] = failure_of({set("CLSID\\{A}", "", "mine")});
    EXPECT_EQ(code, REGDB_E_WRITEREGDB);
    EXPECT_NE(description.find("does not exist"), std::string::npos) << description;
    EXPECT_FALSE(fs::exists(directory_ / "missing"));
    setenv("COMRT_REGISTRY_FILE", file_.c_str(), 1);
    platform::apply_registration({set("CLSID\\{A}", "", "mine")});
    EXPECT_TRUE(fs::exists(file_));

    // The default place: a missing home is never made; below an existing one the store's path is.
    with_home(directory_ / "no-such-home", [&] {
        EXPECT_EQ(failure_of({set("CLSID\\{A}", "", "mine")}).first, REGDB_E_WRITEREGDB);
        EXPECT_EQ(failure_of({remove("CLSID\\{A}")}).first, S_OK);
    });
    EXPECT_FALSE(fs::exists(directory_ / "no-such-home"));
    fs::create_directories(directory_ / "home");
    with_home(directory_ / "home", [&] { platform::apply_registration({set("CLSID\\{A}", "", "mine")}); });
    EXPECT_TRUE(fs::exists(directory_ / "home" / ".local" / "share" / "comrt" / "registry.txt"));
}

// Nothing is saved that the next registration would refuse to read.
TEST_F(registration_store, a_store_that_would_outgrow_the_read_limit_is_not_written) {
    const std::string foreign = "# " + std::string((std::size_t(16) << 20) - 3, 'x') + "\n";
    write_store(foreign);
    auto [code, description] = failure_of({set("CLSID\\{A}", "", "mine")});
    EXPECT_EQ(code, REGDB_E_WRITEREGDB);
    EXPECT_NE(description.find("larger than the 16 MiB that can be read back"), std::string::npos) << description;
    EXPECT_EQ(fs::file_size(file_), foreign.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(registration_store, a_store_that_cannot_be_read_fails_and_is_left_as_it_is) {
    struct unreadable {
        const char* title;
        void (*make)(const fs::path& file);
        const char* reason;
    };
    const unreadable cases[] = {
        {"directory", [](const fs::path& file) { fs::create_directories(file / "inside"); }, "is a directory"},
        {"binary",
         [](const fs::path& file) {
             static constexpr char text[] = "CLSID\\{A}\t\tx\nbin\0ary\n";
             std::ofstream(file, std::ios::binary) << std::string_view(text, sizeof text - 1);
         },
         "line 2 holds a NUL byte"},
        {"fifo", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); }, "it is not a regular file"},
    };
    for (const unreadable& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(file_);
        fs::create_directories(file_.parent_path());
        c.make(file_);
        const std::string before = fs::is_regular_file(file_) ? file_text() : "";
        auto [code, description] = failure_of({set("CLSID\\{A}", "", "mine")});
        EXPECT_EQ(code, REGDB_E_READREGDB);
        EXPECT_NE(description.find(file_.string()), std::string::npos) << description;
        EXPECT_NE(description.find(c.reason), std::string::npos) << description;
        if (fs::is_regular_file(file_)) {
            EXPECT_EQ(file_text(), before);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
    }
}

// Permissions do not hold back root: where the tests run as root, the registration runs in a
// child process that takes the identity of nobody.
TEST_F(registration_store, an_unreadable_file_fails_registration) {
    write_store("Other\\Key\t\tkept\n");
    fs::permissions(file_, fs::perms::none);
    const std::string result = platform_test::as_ordinary_user([&] {
        const auto [failed_with, text] = failure_of({set("CLSID\\{A}", "", "mine")});
        return std::to_string(failed_with) + " " + text;
    });
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    const std::size_t space = result.find(' ');
    ASSERT_NE(space, std::string::npos) << result;
    const HRESULT code = static_cast<HRESULT>(std::stol(result.substr(0, space)));
    const std::string description = result.substr(space + 1);
    EXPECT_EQ(code, REGDB_E_READREGDB);
    EXPECT_NE(description.find("permission denied"), std::string::npos) << description;
    EXPECT_EQ(file_text(), "Other\\Key\t\tkept\n");
}

TEST_F(registration_store, a_linked_store_is_written_through_the_link) {
    const fs::path real = directory_ / "real" / "registry.txt";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "Other\\Key\t\tkept\n";
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directories(file_.parent_path());
    fs::create_symlink(real, file_);
    platform::apply_registration({set("CLSID\\{A}", "", "mine")});
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(file_text(), "Other\\Key\t\tkept\nCLSID\\\\{A}\t\tmine\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(registration_store, a_new_store_is_private_to_its_owner) {
    platform::apply_registration({set("CLSID\\{A}", "", "mine")});
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(registration_store, a_failed_write_leaves_the_previous_file) {
    platform::apply_registration({set("TypeLib\\{L}", "", "XDLKVS_H9ed40201")});
    const std::string before = file_text();
    // Writes beyond a few bytes fail as on a full disk.
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    limit.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto [code, description] = failure_of({set("TypeLib\\{L}", "", "changed")});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(code, REGDB_E_WRITEREGDB);
    EXPECT_NE(description.find("file too large"), std::string::npos) << description;
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(platform::read_registration("TypeLib\\{L}", ""), "XDLKVS_H9ed40201");
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(registration_store, concurrent_registrations_lose_nothing) {
    constexpr int per_thread = 40;
    auto registrar = [](char who) {
        for (int i = 0; i < per_thread; ++i)
            platform::apply_registration({set(std::string("Key\\") + who + std::to_string(i), "", std::to_string(i))});
    };
    std::thread a(registrar, 'a'), b(registrar, 'b');
    a.join();
    b.join();
    for (char who : {'a', 'b'})
        for (int i = 0; i < per_thread; ++i)
            EXPECT_EQ(platform::read_registration(std::string("Key\\") + who + std::to_string(i), ""), std::to_string(i)) << who << i;
}

}  // namespace

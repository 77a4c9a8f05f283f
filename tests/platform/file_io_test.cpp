// Whole-file reads that refuse what is no regular file, replacements that keep the old file on
// failure, and edit locks that make concurrent editors take turns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "tests/platform/ordinary_user.h"

namespace {

namespace fs = std::filesystem;
using platform::file_error;

void write_file(const std::string& file, const std::string& content) { std::ofstream(file, std::ios::binary) << content; }

class file_io : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("comrt-file-io-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator())); }
    // The message of the file_error that `body` throws ("" when it throws none).
    template <class Body>
    static std::string failure_of(Body&& body) {
        try {
            body();
        } catch (const file_error& failure) {
            return failure.what();
        }
        return "";
    }

    fs::path folder_;
};

// ---- reading

struct refused_read {
    const char* title;
    friend void PrintTo(const refused_read& c, std::ostream* out) { *out << c.title; }
    std::string (*make)(const fs::path& folder);  // the path to read
    const char* reason;
};

class refused_reads : public file_io, public ::testing::WithParamInterface<refused_read> {};

TEST_P(refused_reads, fail_at_once_with_the_reason) {
    const std::string file = GetParam().make(folder_);
    std::string message = failure_of([&] { platform::read_regular_file(file, 1024); });
    EXPECT_EQ(message, "cannot read " + file + ": " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    cases, refused_reads,
    ::testing::Values(refused_read{"missing", [](const fs::path& f) { return (f / "none.json").string(); }, "no such file or directory"},
                      refused_read{"directory", [](const fs::path& f) { return f.string(); }, "is a directory"},
                      // Reading a FIFO without a writer would block for ever.
                      refused_read{"fifo",
                                   [](const fs::path& f) {
                                       std::string fifo = (f / "fifo").string();
                                       ::mkfifo(fifo.c_str(), 0600);
                                       return fifo;
                                   },
                                   "it is not a regular file"},
                      // Endless input.
                      refused_read{"device", [](const fs::path&) { return std::string("/dev/zero"); }, "it is not a regular file"},
                      refused_read{"too_large",
                                   [](const fs::path& f) {
                                       std::string big = (f / "big").string();
                                       write_file(big, std::string(1025, 'x'));
                                       return big;
                                   },
                                   "it is larger than 1024 bytes"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(file_io, a_regular_file_is_read_whole_up_to_the_limit) {
    const std::string content("{\"a\": 1}\0tail", 13);
    write_file(path("f"), content);
    EXPECT_EQ(platform::read_regular_file(path("f"), content.size()), content);
    EXPECT_EQ(platform::read_regular_file(path("f"), 1 << 20), content);
}

// ---- replacing

// Makes writes beyond `bytes` fail with EFBIG, as a full disk fails them, for its lifetime.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(file_io, a_failed_replacement_leaves_the_old_file_and_no_temporary) {
    write_file(path("f"), "old");
    std::string message;
    {
        file_size_limit limit(16);
        message = failure_of([&] { platform::replace_file(path("f"), std::string(64, 'n')); });
    }
    EXPECT_EQ(message, "cannot write " + path("f") + ": file too large");
    EXPECT_EQ(read(path("f")), "old");
    EXPECT_EQ(entries(), 1u);

    EXPECT_NE(failure_of([&] { platform::replace_file(path("no/such/f"), "x"); }).find("no such file or directory"), std::string::npos);
    fs::create_directory(path("d"));
    EXPECT_EQ(failure_of([&] { platform::replace_file(path("d"), "x"); }), "cannot write " + path("d") + ": is a directory");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(file_io, content_beyond_the_read_limit_is_refused_before_writing) {
    write_file(path("f"), "old");
    EXPECT_EQ(failure_of([&] { platform::replace_file(path("f"), std::string(1025, 'n'), 0666, 1024); }),
              "cannot write " + path("f") + ": it would be 1025 bytes, larger than the 1024 bytes that can be read back");
    EXPECT_EQ(read(path("f")), "old");
    EXPECT_EQ(entries(), 1u);
    platform::replace_file(path("f"), std::string(1024, 'n'), 0666, 1024);
    EXPECT_EQ(read(path("f")).size(), 1024u);
}

// The message of the file_error that `body` throws ("" for none), run as another user than root
// where the tests run as root (a child process that takes the identity of nobody), else as this
// user.
template <class Body>
std::string as_ordinary_user(Body&& body) {
    return platform_test::as_ordinary_user([&] {
        try {
            body();
        } catch (const file_error& failure) {
            return std::string(failure.what());
        }
        return std::string();
    });
}

// The message of replacing `file` with "new", as an ordinary user.
std::string replacement_failure_as_ordinary_user(const std::string& file) {
    return as_ordinary_user([&] { platform::replace_file(file, "new"); });
}

// A file its user may not write is not replaced, although the folder would allow the rename; a
// folder that refuses the temporary file is named as the cause.
TEST_F(file_io, a_file_the_user_may_not_write_is_left_as_it_is) {
    fs::permissions(folder_, fs::perms::all);
    write_file(path("read-only"), "old");
    fs::permissions(path("read-only"), fs::perms(0444));
    std::string message = replacement_failure_as_ordinary_user(path("read-only"));
    EXPECT_EQ(message, "cannot write " + path("read-only") + ": the file is not writable for this user (permission denied); it is left as it was");
    EXPECT_EQ(read(path("read-only")), "old");
    if (::geteuid() == 0) {
        // Another owner's file that only its owner may write: as on a shared folder.
        write_file(path("roots"), "old");
        fs::permissions(path("roots"), fs::perms(0644));
        EXPECT_NE(replacement_failure_as_ordinary_user(path("roots")).find("not writable for this user"), std::string::npos);
        EXPECT_EQ(read(path("roots")), "old");
    }
    EXPECT_EQ(entries(), ::geteuid() == 0 ? 2u : 1u);

    fs::create_directory(path("closed"));
    write_file(path("closed/open"), "old");
    fs::permissions(path("closed/open"), fs::perms(0666));
    fs::permissions(path("closed"), fs::perms(0555));
    message = replacement_failure_as_ordinary_user(path("closed/open"));
    fs::permissions(path("closed"), fs::perms::owner_all);
    EXPECT_EQ(message, "cannot write " + path("closed/open") + ": cannot create a temporary file in the folder " + path("closed") +
                           ": permission denied");
    EXPECT_EQ(read(path("closed/open")), "old");
}

TEST_F(file_io, a_new_file_gets_the_requested_mode_less_the_umask) {
    mode_t old_mask = ::umask(022);
    platform::replace_file(path("open"), "x");
    platform::replace_file(path("private"), "x", 0600);
    ::umask(old_mask);
    EXPECT_EQ(fs::status(path("open")).permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(path("private")).permissions(), fs::perms(0600));
}

TEST_F(file_io, links_are_followed_to_the_file_they_name) {
    fs::create_directory(path("real"));
    write_file(path("real/f"), "old");
    fs::create_symlink("real/f", path("relative"));
    fs::create_symlink(path("relative"), path("chained"));
    EXPECT_EQ(platform::resolve_file_links(path("chained")), path("real/f"));
    EXPECT_EQ(platform::resolve_file_links(path("real/f")), path("real/f"));
    fs::create_symlink("missing", path("dangling"));
    EXPECT_EQ(platform::resolve_file_links(path("dangling")), path("missing"));
    fs::create_symlink("loop_b", path("loop_a"));
    fs::create_symlink("loop_a", path("loop_b"));
    EXPECT_NE(failure_of([&] { platform::resolve_file_links(path("loop_a")); }).find("too many levels of symbolic links"), std::string::npos);
}

// ---- edit locks

TEST_F(file_io, an_edit_lock_reads_the_file_or_nothing_when_it_is_missing) {
    write_file(path("f"), "content");
    EXPECT_EQ(platform::file_edit_lock::acquire(path("f")).read(100), "content");
    EXPECT_EQ(platform::file_edit_lock::acquire(path("new")).read(100), std::nullopt);
    fs::create_symlink("f", path("link"));
    EXPECT_EQ(platform::file_edit_lock::acquire(path("link")).path(), path("f"));
    EXPECT_EQ(failure_of([&] { platform::file_edit_lock::acquire(folder_.string()); }), "cannot read " + folder_.string() + ": is a directory");
}

// A second editor waits while the first holds the lock and then sees what the first wrote, also
// when the first replaced the file (a new file under the name) or created it.
TEST_F(file_io, a_second_editor_waits_and_then_reads_what_the_first_wrote) {
    for (bool file_exists : {true, false}) {
        SCOPED_TRACE(file_exists ? "existing file" : "new file");
        const std::string file = path(file_exists ? "existing" : "created");
        if (file_exists) write_file(file, "first");
        std::optional<platform::file_edit_lock> first(platform::file_edit_lock::acquire(file));
        std::atomic<bool> second_holds{false};
        std::optional<std::string> second_read;
        std::thread second([&] {
            platform::file_edit_lock lock = platform::file_edit_lock::acquire(file);
            second_holds = true;
            second_read = lock.read(100);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(second_holds) << "the second editor did not wait";
        platform::replace_file(file, "second");
        first.reset();
        second.join();
        EXPECT_EQ(second_read, "second");
    }
}

// Editors of two new files in one folder do not wait for each other, also in one thread (a run
// that creates a data set file and a device file beside it); another process still waits.
TEST_F(file_io, editors_of_two_new_files_in_one_folder_both_hold_their_locks) {
    std::optional<platform::file_edit_lock> first(platform::file_edit_lock::acquire(path("new-a")));
    std::atomic<bool> second_holds{false};
    std::thread second([&] {
        platform::file_edit_lock lock = platform::file_edit_lock::acquire(path("new-b"));
        second_holds = true;
    });
    for (int waited = 0; waited < 100 && !second_holds; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(second_holds) << "the editor of the other new file waited";
    if (!second_holds) first.reset();  // let the thread end either way
    second.join();
    EXPECT_EQ(first ? first->read(10) : std::nullopt, std::nullopt);

    // A creator in another process locks the folder through a descriptor of its own: it must wait.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    EXPECT_NE(::flock(folder, LOCK_EX | LOCK_NB), 0) << "another process's creator would not wait";
    ::close(folder);
    first.reset();
    const int after = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0) << "the folder stayed locked after the last editor ended";
    ::close(after);
}

// Several locks are taken without waiting for one while holding another: a run waiting for a
// busy file lets go of the others, so two runs naming files in opposite orders cannot block each
// other for ever.
TEST_F(file_io, locks_taken_together_hold_none_while_one_is_busy) {
    write_file(path("first"), "1");
    write_file(path("second"), "2");
    std::optional<platform::file_edit_lock> busy(platform::file_edit_lock::acquire(path("second")));
    std::atomic<bool> all_held{false};
    std::thread other([&] {
        std::vector<platform::file_edit_lock> locks = platform::file_edit_lock::acquire_all({path("first"), path("second")});
        all_held = locks.size() == 2;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(all_held) << "a busy lock was not waited for";
    // The waiting editor holds nothing: "first" can be locked meanwhile.
    const int first = ::open(path("first").c_str(), O_RDONLY);
    ASSERT_GE(first, 0);
    bool first_free = false;
    for (int tries = 0; tries < 100 && !first_free; ++tries) {
        first_free = ::flock(first, LOCK_EX | LOCK_NB) == 0;
        if (!first_free) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(first_free) << "the waiting editor kept a lock while it waited";
    ::close(first);
    busy.reset();
    other.join();
    EXPECT_TRUE(all_held);
    EXPECT_TRUE(platform::file_edit_lock::acquire_all({}).empty());
}

// Temporary files that a killed save left beside a file go when its next editor holds the lock;
// files that only look alike stay.
TEST_F(file_io, an_edit_lock_removes_what_a_killed_save_left_beside_its_file) {
    write_file(path("data.json"), "{}");
    const std::vector<std::string> stale{".data.json.0badf00d.tmp", ".data.json.DEADBEEF.tmp"};
    const std::vector<std::string> kept{".data.json.tmp", ".data.json.0badf00.tmp", ".other.json.0badf00d.tmp", ".data.json.0badf00d.tmp.x"};
    for (const auto& names : {stale, kept})
        for (const std::string& name : names) write_file(path(name), "partial");
    { platform::file_edit_lock lock = platform::file_edit_lock::acquire(path("data.json")); }
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(path(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(path(name))) << name;
    // Also beside a file not made yet.
    write_file(path(".new.json.12345678.tmp"), "partial");
    { platform::file_edit_lock lock = platform::file_edit_lock::acquire(path("new.json")); }
    EXPECT_FALSE(fs::exists(path(".new.json.12345678.tmp")));
}

// A link to a file in a folder that does not exist names the link and where it leads.
TEST_F(file_io, a_dangling_link_into_a_missing_folder_is_named_with_its_target) {
    fs::create_symlink("missing/data.json", path("link.json"));
    const std::string message = failure_of([&] { platform::file_edit_lock::acquire(path("link.json")); });
    EXPECT_EQ(message, "cannot lock " + path("link.json") + ": it leads to " + path("missing/data.json") + ", whose folder " + path("missing") +
                           " cannot be opened: no such file or directory");
    EXPECT_EQ(failure_of([&] { platform::file_edit_lock::acquire(path("nowhere/data.json")); }),
              "cannot lock " + path("nowhere/data.json") + ": the folder " + path("nowhere") + ": no such file or directory");
}

// What a save would refuse is known before the work: a file the user may not write, a folder
// where nothing can be made. Nothing changes.
TEST_F(file_io, a_file_that_cannot_be_replaced_is_known_before_the_save) {
    fs::permissions(folder_, fs::perms::all);
    write_file(path("read-only"), "old");
    fs::permissions(path("read-only"), fs::perms(0444));
    fs::create_directory(path("closed"));
    fs::permissions(path("closed"), fs::perms(0555));
    write_file(path("writable"), "old");
    fs::permissions(path("writable"), fs::perms(0666));
    const std::string read_only = as_ordinary_user([&] { platform::check_replaceable(path("read-only")); });
    const std::string closed = as_ordinary_user([&] { platform::check_replaceable(path("closed/new")); });
    const std::string writable = as_ordinary_user([&] { platform::check_replaceable(path("writable")); });
    fs::permissions(path("closed"), fs::perms::owner_all);
    EXPECT_EQ(read_only, "cannot write " + path("read-only") + ": the file is not writable for this user (permission denied); it is left as it was");
    EXPECT_EQ(closed, "cannot write " + path("closed/new") + ": no file can be made in the folder " + path("closed") + " (permission denied)");
    EXPECT_EQ(writable, "");
    EXPECT_EQ(failure_of([&] { platform::check_replaceable(folder_.string()); }), "cannot write " + folder_.string() + ": is a directory");
    EXPECT_EQ(read(path("read-only")), "old");
    EXPECT_FALSE(fs::exists(path("closed/new")));
}

}  // namespace

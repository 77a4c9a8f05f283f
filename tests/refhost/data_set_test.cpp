// Data sets: the JSON value rules, the errors that name their place, writing that reads back to
// the same values, the atomic file write, and the factory data set.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "refhost/data_set.h"
#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;
using namespace std::literals;
namespace fs = std::filesystem;

// Checks data sets on their way from JSON text to typed values and back, first in memory and then
// on disk. parse_data_set yields named variants in file order and write_data_set turns them into
// text again; the file functions add reading, replacing a file in one step and edits under a lock.
// Tables such as value_case hold one rule per row, and a loop or a parameterised test runs the
// same checks over them. The disk tests share the fixture data_set_files, which gives each test an
// empty folder so that leftover temporary files can be counted.
struct value_case {
    const char* json;
    VARTYPE type;
    double number;     // for numeric types
    const char* text;  // for BSTR
};

TEST(data_set_values, json_values_become_variants_by_the_host_rules) {
    const value_case cases[] = {
        {"0", VT_I2, 0, nullptr},
        {"32767", VT_I2, 32767, nullptr},
        {"-32768", VT_I2, -32768, nullptr},
        {"32768", VT_I4, 32768, nullptr},
        {"-32769", VT_I4, -32769, nullptr},
        {"2147483647", VT_I4, 2147483647.0, nullptr},
        {"-2147483648", VT_I4, -2147483648.0, nullptr},
        {"1.0", VT_R8, 1.0, nullptr},
        {"25.5", VT_R8, 25.5, nullptr},
        {"1e2", VT_R8, 100.0, nullptr},
        {"-2E-1", VT_R8, -0.2, nullptr},
        {"\"KV100001\"", VT_BSTR, 0, "KV100001"},
        {"\"Ger\\u00e4t\"", VT_BSTR, 0, "Ger\xc3\xa4t"},
        {"null", VT_EMPTY, 0, nullptr},
    };
    for (const value_case& c : cases) {
        data_set values = parse_data_set(std::string("{\"v\": ") + c.json + "}", "test");
        const platform::variant* value = values.find("v");
        ASSERT_NE(value, nullptr) << c.json;
        EXPECT_EQ(value->type(), c.type) << c.json;
        if (c.text) {
            EXPECT_EQ(platform::to_utf8(platform::bstr_view(value->get().bstrVal)), c.text);
        } else if (c.type != VT_EMPTY) {
            EXPECT_EQ(platform::numeric_value(value->get()), c.number) << c.json;
        }
    }
}

// The names are out of alphabetical order, so a container that sorts its keys would give alpha,
// mid, zeta and fail.
TEST(data_set_values, names_keep_their_file_order) {
    data_set values = parse_data_set(R"({"zeta": 1, "alpha": 2, "mid": 3})", "test");
    std::vector<std::string> names;
    for (const auto& [name, value] : values.entries()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid"}));
}

// The text is a std::string because some rows contain a NUL byte, where a plain C string would
// end. Every expected part has to occur somewhere in the message.
struct error_case {
    std::string text;
    std::vector<const char*> expected_parts;
};

// Lines and columns count from 1: in the first row the x is the eighth character of the second
// line, after two blanks, the quoted name, the colon and a blank.
TEST(data_set_values, errors_name_the_source_and_the_place) {
    const error_case cases[] = {
        {"{\"a\": 1,\n  \"b\": x}", {"factory.json", "line 2, column 8"}},
        {"{\"a\": 1", {"factory.json", "line 1"}},
        {"", {"factory.json", "line 1, column 1"}},
        {"{\"flag\": true}", {"\"flag\"", "Boolean"}},
        {"{\"list\": [1, 2]}", {"\"list\"", "array"}},
        {"{\"nested\": {\"x\": 1}}", {"\"nested\"", "object"}},
        {"{\"big\": 2147483648}", {"\"big\"", "32 bits"}},
        {"{\"huge\": 123456789012345678901234567890}", {"\"huge\"", "32 bits"}},
        {"{\"twice\": 1, \"twice\": 2}", {"\"twice\"", "twice"}},
        {"[1, 2]", {"JSON object"}},
        {"7", {"JSON object"}},
        {"{} {}", {"line 1, column 4"}},
        // Whatever follows a NUL byte would be dropped by the next save.
        {std::string("{\"tag\": \"A\"}\0{\"lock\": 1}"sv), {"line 1, column 13", "NUL byte"}},
        {std::string("{\"tag\": \"A\0B\"}"sv), {"line 1, column 11", "NUL byte"}},
        // Only a short piece of the offending token is quoted.
        {"{\"tag\": \"" + std::string(500, 'x'), {"line 1", "missing closing quote", " at '...xxxxxxxxxxxx"}},
    };
    for (const error_case& c : cases) {
        try {
            parse_data_set(c.text, "factory.json");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const data_set_error& failure) {
            const std::string message = failure.what();
            // rfind with start 0 can match only at the very beginning, so this is a prefix test.
            EXPECT_EQ(message.rfind("factory.json: ", 0), 0u) << message;
            for (const char* part : c.expected_parts) EXPECT_NE(message.find(part), std::string::npos) << c.text << " -> " << message;
            EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
            // The row with 500 characters in its token would break this limit if the token were
            // quoted whole.
            EXPECT_LT(message.size(), 160u) << message;
        }
    }
}

TEST(data_set_values, written_text_reads_back_to_the_same_values) {
    data_set values;
    values.set("i2", platform::variant::from_i2(-7));
    // 100001 is too large for VT_I2, so plain digits bring it back as VT_I4; a small VT_I4 written
    // that way would return as VT_I2.
    values.set("i4", platform::variant::from_i4(100001));
    // Needs a dot or an exponent in the text: a bare 25 would come back as VT_I2.
    values.set("whole_r8", platform::variant::from_r8(25.0));
    values.set("r8", platform::variant::from_r8(0.1));
    values.set("tiny", platform::variant::from_r8(1e-300));
    values.set("text", platform::variant::from_string(OLESTR("\"quoted\" \u00e4")));
    values.set("empty", platform::variant());
    const std::string written = write_data_set(values);
    data_set read = parse_data_set(written, "written");
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [name, value] = values.entries()[i];
        const auto& [read_name, read_value] = read.entries()[i];
        EXPECT_EQ(read_name, name);
        EXPECT_EQ(read_value.type(), value.type()) << name;
        EXPECT_EQ(describe_variant(read_value.get()), describe_variant(value.get())) << name;
    }
}

// JSON has no numbers for them: NaN and the infinities are written as their strings, read back as
// text, and taken as the number by whoever knows the variable holds a FLOAT.
TEST(data_set_values, non_finite_numbers_are_written_as_their_strings) {
    data_set values;
    values.set("nan", platform::variant::from_r8(std::numeric_limits<double>::quiet_NaN()));
    values.set("up", platform::variant::from_r4(std::numeric_limits<float>::infinity()));
    values.set("down", platform::variant::from_r8(-std::numeric_limits<double>::infinity()));
    values.set("text", platform::variant::from_string(OLESTR("NaN")));
    // Pins the layout: four blanks of indent, entries in the order they were set, a newline at the
    // end. The number NaN and the text NaN come out alike, so the difference is lost on reading.
    EXPECT_EQ(write_data_set(values), "{\n    \"nan\": \"NaN\",\n    \"up\": \"Infinity\",\n    \"down\": \"-Infinity\",\n    \"text\": \"NaN\"\n}\n");
    const data_set read = parse_data_set(write_data_set(values), "written");
    for (const char* name : {"nan", "up", "down"}) EXPECT_EQ(read.find(name)->type(), VT_BSTR) << name;
    // NaN is unequal to itself, so it cannot be checked with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(*non_finite_number("NaN")));
    EXPECT_EQ(non_finite_number("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(non_finite_number("nan"), std::nullopt);
    EXPECT_EQ(non_finite_text(1.5), nullptr);
}

TEST(data_set_values, values_that_would_not_read_back_are_not_written) {
    data_set objects;
    // A null variant can be written; an interface pointer, set below under the same name, has no
    // JSON form.
    objects.set("object", platform::variant::null());
    EXPECT_NO_THROW(write_data_set(objects));
    session host;
    auto bytes = make_object<DDByteString>(host.context());
    objects.set("object", platform::variant::from_unknown(bytes->unknown()));
    EXPECT_THROW(write_data_set(objects), data_set_error);
}

TEST(data_set_values, names_are_checked_against_known_variables) {
    data_set values = parse_data_set(R"({"tag": "x", "Tag": "y", "bias": 0.0})", "test");
    EXPECT_EQ(names_not_in(values, {"tag", "bias"}), std::vector<std::string>{"Tag"});
}

TEST(data_set_values, factory_data_set_is_built_in_and_parses) {
    EXPECT_FALSE(factory_data_set_text().empty());
    data_set factory = factory_data_set();
    const platform::variant* mode = factory.find("__XDL__OnlineMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->type(), VT_I2);
}

// ---- files

class data_set_files : public ::testing::Test {
protected:
    // The test's name keeps the folders of different tests apart. In a parameterised test that
    // name contains a slash, as in keep_the_file_where_and_as_it_was/mode_is_kept, so the path
    // gains a level and create_directories is needed to make both.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("refhost_data_set_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, because files_in_folder must start from
        // zero; a missing folder is no error for remove_all.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Binary mode keeps line ends as they are in the file. A file that cannot be opened reads as
    // an empty string, so compare with expected content that is not empty.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t files_in_folder() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())); }

    fs::path folder;
};

TEST_F(data_set_files, save_then_read_gives_the_values) {
    data_set values;
    values.set("sensor_type", platform::variant::from_i2(3));
    values.set("tag", platform::variant::from_string(OLESTR("QRV410")));
    save_data_set_file(folder / "set.json", values);
    data_set read = read_data_set_file(folder / "set.json");
    EXPECT_EQ(write_data_set(read), write_data_set(values));
    EXPECT_EQ(files_in_folder(), 1u);
    EXPECT_THROW(read_data_set_file(folder / "missing.json"), data_set_error);
}

TEST_F(data_set_files, a_write_that_fails_midway_leaves_the_old_file_and_no_temporary) {
    const fs::path file = folder / "set.json";
    write_file_atomically(file, std::string_view("{\"old\": 1}\n"));
    // The writer fails after part of the new text has gone out, so a write straight into the
    // target would have destroyed the old content.
    EXPECT_THROW(write_file_atomically(file,
                                       [](std::ostream& out) {
                                           out << "{\"new\": ";
                                           throw std::runtime_error("disk gone");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(read(file), "{\"old\": 1}\n");
    EXPECT_EQ(files_in_folder(), 1u);

    // A value that cannot be written (an object) fails before the file is touched.
    session host;
    auto bytes = make_object<DDByteString>(host.context());
    data_set bad;
    bad.set("object", platform::variant::from_unknown(bytes->unknown()));
    EXPECT_THROW(save_data_set_file(file, bad), data_set_error);
    EXPECT_EQ(read(file), "{\"old\": 1}\n");
}

TEST_F(data_set_files, a_replacement_that_cannot_happen_fails_and_removes_the_temporary) {
    // The target is a folder with content: the rename cannot replace it.
    const fs::path target = folder / "occupied";
    fs::create_directories(target / "inside");
    EXPECT_THROW(write_file_atomically(target, std::string_view("{}")), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(files_in_folder(), 1u);
    // A folder that does not exist cannot take the temporary file.
    EXPECT_THROW(write_file_atomically(folder / "no" / "such" / "set.json", std::string_view("{}")), std::runtime_error);
}

TEST_F(data_set_files, what_is_no_regular_file_is_refused_with_the_reason) {
    // A missing file's reason is the system's own wording.
    std::vector<std::pair<fs::path, std::string>> refused{
        {folder, "cannot read " + folder.string() + ": is a directory"},
        {folder / "missing.json", "cannot read " + (folder / "missing.json").string() + ": "},
    };
    // Reading this device would never reach an end, so the kind of file must be checked before
    // reading; the row is added only where the device exists.
    if (fs::exists("/dev/zero")) refused.emplace_back("/dev/zero", "cannot read /dev/zero: it is not a regular file");
    for (const auto& [file, message] : refused) {
        try {
            read_data_set_file(file);
            ADD_FAILURE() << file << " was read";
        } catch (const data_set_error& failure) {
            const std::string text = failure.what();
            // A message ending in a colon and a blank is a prefix: the system's reason has to
            // follow it. Other messages must match in full.
            if (message.ends_with(": ")) EXPECT_TRUE(text.starts_with(message) && text.size() > message.size()) << text;
            else EXPECT_EQ(text, message);
        }
    }
}

// ---- saving keeps what the file is

data_set one_value(const OLECHAR* tag) {
    data_set values;
    values.set("tag", platform::variant::from_string(tag));
    return values;
}

// Gives an empty string when the tag is missing, which no check here expects. The tag must hold
// text, since bstrVal is read without looking at the type.
std::string tag_in(const fs::path& file) {
    const data_set values = read_data_set_file(file);
    const platform::variant* tag = values.find("tag");
    return tag ? platform::to_utf8(platform::bstr_view(tag->get().bstrVal)) : "";
}

// One special kind of file as a pair of functions. They are plain function pointers, so the
// lambdas in the table cannot capture and get the folder as an argument.
struct save_case {
    const char* title;
    friend void PrintTo(const save_case& c, std::ostream* out) { *out << c.title; }
    // Prepares the folder (a file whose tag is OLD) and gives the name to save under, or an empty
    // path where the system cannot make such a file (no modes or symbolic links).
    fs::path (*prepare)(const fs::path& folder);
    // What must hold after a save of the tag NEW under that name.
    void (*check)(const fs::path& folder, const fs::path& saved_as);
};

// Adds the parameter through WithParamInterface, because data_set_files already brings the Test
// base that TestWithParam would bring a second time.
class data_set_saves : public data_set_files, public ::testing::WithParamInterface<save_case> {};

TEST_P(data_set_saves, keep_the_file_where_and_as_it_was) {
    const fs::path name = GetParam().prepare(folder);
    if (name.empty()) GTEST_SKIP() << "this system cannot make such a file";
    save_data_set_file(name, one_value(OLESTR("NEW")));
    EXPECT_EQ(tag_in(name), "NEW");
    GetParam().check(folder, name);
}

INSTANTIATE_TEST_SUITE_P(
    cases, data_set_saves,
    ::testing::Values(
        // A data set holds lock codes: a private file stays private.
        save_case{"mode_is_kept",
                  [](const fs::path& folder) {
                      save_data_set_file(folder / "set.json", one_value(OLESTR("OLD")));
                      fs::permissions(folder / "set.json", fs::perms::owner_read | fs::perms::owner_write);
                      if (fs::status(folder / "set.json").permissions() != (fs::perms::owner_read | fs::perms::owner_write)) return fs::path();
                      return folder / "set.json";
                  },
                  [](const fs::path&, const fs::path& saved_as) {
                      EXPECT_EQ(fs::status(saved_as).permissions(), fs::perms::owner_read | fs::perms::owner_write);
                  }},
        save_case{"link_is_written_through",
                  [](const fs::path& folder) {
                      fs::create_directory(folder / "real");
                      save_data_set_file(folder / "real" / "set.json", one_value(OLESTR("OLD")));
                      std::error_code failed;
                      // The target is relative to the folder of the link, not to the working
                      // directory. With the error code argument a system that refuses links causes
                      // a skip instead of an exception.
                      fs::create_symlink("real/set.json", folder / "link.json", failed);
                      return failed ? fs::path() : folder / "link.json";
                  },
                  [](const fs::path& folder, const fs::path& saved_as) {
                      // A rename onto the link's own name would have replaced the link with a
                      // regular file and left the target at OLD.
                      EXPECT_TRUE(fs::is_symlink(saved_as));
                      EXPECT_EQ(tag_in(folder / "real" / "set.json"), "NEW");
                  }},
        save_case{"dangling_link_creates_its_target",
                  [](const fs::path& folder) {
                      std::error_code failed;
                      fs::create_symlink("target.json", folder / "link.json", failed);
                      return failed ? fs::path() : folder / "link.json";
                  },
                  [](const fs::path& folder, const fs::path& saved_as) {
                      EXPECT_TRUE(fs::is_symlink(saved_as));
                      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "target.json")));
                  }},
        // The temporary file beside it must fit the file-name limit too.
        save_case{"long_name_is_savable",
                  [](const fs::path& folder) {
                      // The name has 245 characters. With the common limit of 255 a temporary name
                      // may add at most 10, so it cannot simply append a long suffix.
                      fs::path name = folder / (std::string(240, 'n') + ".json");
                      save_data_set_file(name, one_value(OLESTR("OLD")));
                      return name;
                  },
                  [](const fs::path& folder, const fs::path&) {
                      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
                  }},
        // Replacing the file is what keeps a save atomic; another hard link keeps the old file.
        save_case{"hard_link_keeps_the_old_file",
                  [](const fs::path& folder) {
                      save_data_set_file(folder / "set.json", one_value(OLESTR("OLD")));
                      // Both names lead to one file. A save that renames a new file onto set.json
                      // changes that name alone; writing in place would show NEW under other.json
                      // too.
                      fs::create_hard_link(folder / "set.json", folder / "other.json");
                      return folder / "set.json";
                  },
                  [](const fs::path& folder, const fs::path&) { EXPECT_EQ(tag_in(folder / "other.json"), "OLD"); }}),
    [](const auto& info) { return std::string(info.param.title); });

// ---- edits

TEST_F(data_set_files, an_edit_reads_the_file_under_its_lock_and_saves_through_it) {
    data_set_file_edit fresh(folder / "new.json");
    EXPECT_FALSE(fresh.values());
    fresh.save(one_value(OLESTR("FIRST")));
    // fresh is still alive here, so an edit that has saved must not keep the next one out.
    data_set_file_edit again(folder / "new.json");
    ASSERT_TRUE(again.values());
    EXPECT_EQ(write_data_set(*again.values()), write_data_set(one_value(OLESTR("FIRST"))));
    // Braces are needed: with parentheses the statement would declare a variable named folder.
    EXPECT_THROW(data_set_file_edit{folder}, data_set_error);
}

TEST_F(data_set_files, concurrent_edits_of_one_file_lose_no_update) {
    const fs::path file = folder / "set.json";
    constexpr int edits_each = 25;
    auto editor = [&](const std::string& who) {
        for (int i = 0; i < edits_each; ++i) {
            // Each round makes its own edit, which spans reading, changing and saving. If the lock
            // covered less, both threads could read the same state and the later save would drop
            // the other's entry.
            data_set_file_edit edit(file);
            data_set values = edit.values().value_or(data_set());
            // The names a0 to a24 and b0 to b24 are distinct, so the file ends with 50 entries and
            // a lost update shows as a missing one.
            values.set(who + std::to_string(i), platform::variant::from_i2(static_cast<SHORT>(i)));
            edit.save(values);
        }
    };
    std::thread a(editor, "a"), b(editor, "b");
    a.join();
    b.join();
    EXPECT_EQ(read_data_set_file(file).size(), 2u * edits_each);
}

}  // namespace
}  // namespace refhost_test

// The capture as a file: written under a hidden temporary name beside its target and put in the
// target's place when closed (or destroyed); refused when it names no file it could replace; a
// capture that cannot be put in place is reported with its name and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hart/frame.h"
#include "hart/pcap_writer.h"

namespace {

namespace fs = std::filesystem;
using hart::pcap_writer;

// A folder of the test's own.
struct scratch_folder {
    scratch_folder() : path(fs::temp_directory_path() / ("pcap_writer_test_" + std::to_string(std::random_device()()))) { fs::create_directories(path); }
    ~scratch_folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(path)) result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }
    fs::path path;
};

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr pcap_writer::endpoint client{0x7F000001, {}, 50000}, server{0x7F000001, {}, 5094};
// A pcap record of an Ethernet, IPv4 and TCP packet without options: 16 + 14 + 20 + 20 bytes.
constexpr std::size_t tcp_record_bytes = 70;

TEST(pcap_file, is_written_beside_its_target_and_takes_its_place_when_closed) {
    scratch_folder folder;
    const fs::path target = folder.path / "session.pcap";
    std::ofstream(target) << "OLD";
    pcap_writer capture(target.string());
    capture.begin(pcap_writer::transport::tcp, client, server);
    capture.record_sent(hart::bytes{1, 2, 3});

    // The target stays as it was while the capture grows under a name of the atomic saves' form.
    EXPECT_EQ(read_file(target), "OLD");
    const std::vector<std::string> during = folder.names();
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(std::regex_match(during[0], std::regex(R"(\.session\.pcap\.[0-9a-f]{8}\.tmp)"))) << during[0];

    capture.close();
    capture.close();  // once is enough
    EXPECT_EQ(folder.names(), std::vector<std::string>{"session.pcap"});
    const std::string written = read_file(target);
    EXPECT_EQ(written.substr(0, 4), "\xD4\xC3\xB2\xA1");
    // The file header, the handshake, the one segment (3 bytes) and the three packets of the end.
    EXPECT_EQ(written.size(), 24 + 7 * tcp_record_bytes + 3);

    // A writer that is only destroyed, as on a run that failed, puts its capture in place too.
    const fs::path dropped = folder.path / "dropped.pcap";
    {
        pcap_writer unfinished(dropped.string());
        unfinished.begin(pcap_writer::transport::udp, client, server);
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dropped.pcap", "session.pcap"}));
    EXPECT_EQ(read_file(dropped).size(), 24u);
}

TEST(pcap_file, that_cannot_take_its_place_fails_the_close_with_its_name_and_leaves_no_temporary) {
    scratch_folder folder;
    const fs::path target = folder.path / "session.pcap";
    pcap_writer capture(target.string());
    capture.begin(pcap_writer::transport::udp, client, server);
    capture.record_sent(hart::bytes{1, 2, 3});
    // A folder that is not empty took the name meanwhile: the rename fails.
    fs::create_directories(target / "inside");
    try {
        capture.close();
        ADD_FAILURE() << "the close succeeded";
    } catch (const std::runtime_error& failure) {
        EXPECT_TRUE(std::string(failure.what()).starts_with("cannot write the capture " + target.string() + ": ")) << failure.what();
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"session.pcap"});
    EXPECT_TRUE(fs::is_directory(target / "inside"));
}

TEST(pcap_file, that_names_no_file_it_could_replace_is_refused_before_anything_is_made) {
    scratch_folder folder;
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {"", "no file named"},
        {folder.path.string(), "it is a directory"},
        {(folder.path / "missing" / "session.pcap").string(), "cannot create a temporary file in the folder " + (folder.path / "missing").string()},
    };
    for (const auto& refused : cases) {
        try {
            pcap_writer capture(refused.path);
            ADD_FAILURE() << refused.path << " was taken";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find("cannot write the capture " + refused.path + ": " + refused.reason), std::string::npos)
                << failure.what();
        }
        EXPECT_TRUE(folder.names().empty()) << refused.path;
    }
}

}  // namespace

// qrv410's --pcap capture where POSIX systems show what it meets: a FIFO or device file named
// for it, and a file-size limit that stops its writes as a full disk does.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/socket.h"
#include "simulator/device.h"
#include "simulator/hart_ip_server.h"
#include "tests/tool/program_run.h"
#include "tests/tool/served_device.h"

namespace {

using tool_test::contains;
using tool_test::program_result;
using tool_test::run_qrv410;
using tool_test::scratch_dir;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each refused before anything is connected or made: the port listens, but no connection waits in
// its queue afterwards, and the folder holds no temporary file.
TEST(capture_file, that_is_no_regular_file_or_no_file_at_all_is_refused_before_connecting) {
    scratch_dir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    platform::socket listener = platform::socket::listen_tcp("127.0.0.1", 0);
    const std::string reach = "127.0.0.1:" + std::to_string(listener.local_port());
    struct refused {
        std::string file;
        const char* reason;
    };
    for (const refused& r : {refused{"", "names no file"}, refused{dir.path().string(), "is a directory"},
                             refused{(dir / "fifo").string(), "is not a regular file"}, refused{"/dev/full", "is not a regular file"}}) {
        const program_result run = run_qrv410({"device", "send", "0", "--hart-ip", reach, "--reply-timeout", "200", "--pcap", r.file});
        EXPECT_EQ(run.status, 2) << r.file << ": " << run.err;
        // Named as given (a long name is shown cut after its first 40 characters).
        EXPECT_TRUE(contains(run.err, "--pcap \"" + r.file.substr(0, 30))) << run.err;
        EXPECT_TRUE(contains(run.err, r.reason)) << run.err;
    }
    EXPECT_FALSE(listener.accept(std::chrono::milliseconds(0))) << "a run connected";
    struct stat fifo {};
    ASSERT_EQ(::stat((dir / "fifo").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"fifo"});
}

// Files may not grow beyond 1024 bytes, as on a full disk; the capture of the session is larger.
// The run fails naming the capture and why; the file it was to replace keeps its content.
TEST(capture_file, that_cannot_be_written_fails_the_run_with_its_name_and_leaves_the_old_file) {
    scratch_dir dir;
    const tool_test::served_device served;
    const std::string capture = (dir / "session.pcap").string();
    tool_test::write_file(capture, "OLD");
    const std::string err = (dir / "err").string();
    const std::string command =
        "trap '' XFSZ; ulimit -f 1; " +
        tool_test::qrv410_command({"device", "send", "0", "--hart-ip", "127.0.0.1:" + std::to_string(served.server.tcp_port()), "--pcap", capture}) +
        " >/dev/null 2>" + tool_test::quoted(err);
    const int raw = std::system(("bash -c " + tool_test::quoted(command)).c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    const std::string said = tool_test::read_file(err);
    EXPECT_TRUE(contains(said, "cannot write the capture " + capture + ": file too large")) << said;
    EXPECT_EQ(tool_test::read_file(capture), "OLD");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"err", "session.pcap"}));
}

// As the data set's saves do, the capture is written through a symbolic link: the link stays,
// the file it leads to is replaced.
TEST(capture_file, named_by_a_symbolic_link_replaces_the_file_it_leads_to) {
    scratch_dir dir;
    const tool_test::served_device served;
    std::filesystem::create_directories(dir / "kept");
    tool_test::write_file(dir / "kept" / "session.pcap", "OLD");
    std::filesystem::create_symlink("kept/session.pcap", dir / "link.pcap");
    const program_result run =
        run_qrv410({"device", "send", "0", "--hart-ip", "127.0.0.1:" + std::to_string(served.server.tcp_port()), "--pcap", (dir / "link.pcap").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pcap"));
    EXPECT_EQ(tool_test::read_file(dir / "kept" / "session.pcap").substr(0, 4), "\xD4\xC3\xB2\xA1");
    EXPECT_EQ(names_in(dir / "kept"), std::vector<std::string>{"session.pcap"});
}

}  // namespace

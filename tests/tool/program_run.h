// Running the built qrv410 program and collecting what it printed and its exit status.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tool_test {

struct program_result {
    int status = -1;
    std::string out;  // line ends as "\n" on every system
    std::string err;
};

// The JSON a run printed, expecting it to have succeeded.
inline nlohmann::ordered_json parsed(const program_result& result) {
    EXPECT_EQ(result.status, 0) << result.err;
    return nlohmann::ordered_json::parse(result.out);
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// A directory of its own for one test, removed afterwards.
class scratch_dir {
public:
    scratch_dir() {
        static const unsigned run = std::random_device()();
        path_ = std::filesystem::temp_directory_path() / ("qrv410_test_" + std::to_string(run) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    static int& counter() {
        static int value = 0;
        return value;
    }
    std::filesystem::path path_;
};

struct run_options {
    std::vector<std::string> environment;  // NAME=VALUE settings
    std::string directory;                 // working folder; empty: this one
    std::string output;                    // where standard output goes; empty: into the result
};

// Runs qrv410 with the arguments (standard input empty), and gives up on a run that hangs after
// two minutes, so that it fails the test instead of stopping the suite.
program_result run_qrv410(const std::vector<std::string>& arguments, const run_options& options);

// Runs qrv410 with the arguments; `environment` holds NAME=VALUE settings for its environment.
inline program_result run_qrv410(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    return run_qrv410(arguments, run_options{environment, "", ""});
}

// POSIX systems only: the shell command that runs qrv410 with the arguments, and an argument in
// single quotes for the shell.
std::string qrv410_command(const std::vector<std::string>& arguments, const run_options& options = {});
std::string quoted(const std::string& argument);

}  // namespace tool_test

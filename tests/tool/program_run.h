// Running the built qrv410 program and collecting what it printed and its exit status.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tool_test {

struct program_result {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string quoted(const std::string& argument) {
    std::string text = "'";
    for (char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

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
        path_ = std::filesystem::temp_directory_path() / ("qrv410_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    static int& counter() {
        static int value = 0;
        return value;
    }
    std::filesystem::path path_;
};

// Runs qrv410 with the arguments; `environment` holds NAME=VALUE settings for its environment.
inline program_result run_qrv410(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    scratch_dir dir;
    std::string command;
    for (const std::string& setting : environment) command += quoted(setting) + " ";
    command = (environment.empty() ? "" : "env " + command) + quoted(QRV410_PROGRAM);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string()) + " </dev/null";
    int raw = std::system(command.c_str());
    program_result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(dir / "out");
    result.err = read_file(dir / "err");
    return result;
}

}  // namespace tool_test

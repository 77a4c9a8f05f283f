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

// The shell command that runs qrv410 with the arguments.
inline std::string qrv410_command(const std::vector<std::string>& arguments, const run_options& options = {}) {
    std::string command;
    if (!options.directory.empty()) command.append("cd ").append(quoted(options.directory)).append(" && ");
    if (!options.environment.empty()) command += "env ";
    for (const std::string& setting : options.environment) command += quoted(setting) + " ";
    // A run that hangs (on a FIFO, say) fails the test instead of stopping the suite.
    command.append("timeout 120 ").append(quoted(QRV410_PROGRAM));
    for (const std::string& argument : arguments) command.append(" ").append(quoted(argument));
    return command;
}

inline program_result run_qrv410(const std::vector<std::string>& arguments, const run_options& options) {
    scratch_dir dir;
    const std::string out = options.output.empty() ? (dir / "out").string() : options.output;
    std::string command = qrv410_command(arguments, options) + " >" + quoted(out) + " 2>" + quoted((dir / "err").string()) + " </dev/null";
    int raw = std::system(command.c_str());
    program_result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (options.output.empty()) result.out = read_file(out);
    result.err = read_file(dir / "err");
    return result;
}

// Runs qrv410 with the arguments; `environment` holds NAME=VALUE settings for its environment.
inline program_result run_qrv410(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    return run_qrv410(arguments, run_options{environment, "", ""});
}

}  // namespace tool_test

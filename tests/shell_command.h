// Running a command line through the shell with its output into a file, and the lines it printed:
// for tests that hand a file to an independent program (tshark) and read what it says.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_shell {

// Runs the command with its output into `output` (its diagnostics beside it, in output + ".err");
// its exit status and output.
inline std::pair<int, std::string> run(const std::string& command, const std::filesystem::path& output) {
    const int status = std::system((command + " > \"" + output.string() + "\" 2> \"" + output.string() + ".err\"").c_str());
    std::ifstream in(output, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return {status, text.str()};
}

// The text's non-empty lines, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace test_shell

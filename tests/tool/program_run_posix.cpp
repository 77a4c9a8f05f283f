// Running qrv410 through the POSIX shell.
#include <sys/wait.h>

#include <cstdlib>

#include "tests/tool/program_run.h"

namespace tool_test {

// Inside single quotes the shell expands nothing, so only an embedded quote needs care: it closes
// the text, adds an escaped quote and reopens it. it's becomes 'it'\''s', and an empty argument
// stays an argument, as ''.
std::string quoted(const std::string& argument) {
    std::string text = "'";
    for (char c : argument) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string qrv410_command(const std::vector<std::string>& arguments, const run_options& options) {
    std::string command;
    if (!options.directory.empty()) command.append("cd ").append(quoted(options.directory)).append(" && ");
    // The shell does not take a quoted NAME=VALUE word as an assignment, so env has to apply the
    // settings.
    if (!options.environment.empty()) command += "env ";
    for (const std::string& setting : options.environment) command += quoted(setting) + " ";
    // timeout reports 124 when it has to end the program.
    command.append("timeout 120 ").append(quoted(QRV410_PROGRAM));
    for (const std::string& argument : arguments) command.append(" ").append(quoted(argument));
    return command;
}

program_result run_qrv410(const std::vector<std::string>& arguments, const run_options& options) {
    scratch_dir dir;
    const std::string out = options.output.empty() ? (dir / "out").string() : options.output;
    std::string command = qrv410_command(arguments, options) + " >" + quoted(out) + " 2>" + quoted((dir / "err").string()) + " </dev/null";
    int raw = std::system(command.c_str());
    program_result result;
    // A shell ended by a signal has no exit status, hence -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (options.output.empty()) result.out = read_file(out);
    result.err = read_file(dir / "err");
    return result;
}

}  // namespace tool_test

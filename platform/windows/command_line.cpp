// Command-line words on Windows: the process's UTF-16 command line, split as the C runtime does.
#include "../com.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include "../command_line.h"
#include "../utf.h"

namespace platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (!wide) {
        for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
        return words;
    }
    for (int i = 1; i < count; ++i) words.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    return words;
}

}  // namespace platform

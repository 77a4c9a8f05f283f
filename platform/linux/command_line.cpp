// Command-line words on Linux: main()'s own, which are the bytes given (UTF-8 by convention).
#include "../command_line.h"

namespace platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

}  // namespace platform

// A program's command-line words in UTF-8. (Windows hands main() its arguments in the ANSI code
// page, which loses every character outside it; the system keeps them as UTF-16.)
#pragma once

#include <string>
#include <vector>

namespace platform {

// The words after the program's name.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform

// Loads the module through its exports, as qrv410 does, and exits: the floor of every qrv410
// command run as a whole process (scripts/bench.sh compares `qrv410 info` and `qrv410 dump
// --json` with it).
#include <cstdio>
#include <exception>

#include "platform/apartment.h"
#include "refhost/loaded_module.h"

int main() {
    try {
        platform::com_apartment apartment;
        refhost::loaded_module module = refhost::loaded_module::load(refhost::find_module_file());
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "module_load_only: %s\n", failure.what());
        return 1;
    }
}

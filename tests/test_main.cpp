// The main function of every test program: the main thread joins a single-threaded apartment
// first, as a host's user-interface thread does, so that the OS's COM creates, marshals and
// calls objects the way the module meets them in a host.
#include <gtest/gtest.h>

#include "platform/com.h"

int main(int argc, char** argv) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}

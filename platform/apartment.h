// A thread's membership of a COM apartment, for as long as the object lives. Every thread that
// makes or calls COM objects joins one first; the Linux runtime has no apartments and accepts it.
#pragma once

#include "com.h"
#include "hresult_error.h"

namespace platform {

class com_apartment {
public:
    explicit com_apartment(DWORD model = COINIT_APARTMENTTHREADED) {
        check(CoInitializeEx(nullptr, model), "CoInitializeEx");
    }
    ~com_apartment() { CoUninitialize(); }
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
};

}  // namespace platform

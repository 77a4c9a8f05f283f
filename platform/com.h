// The one switch between the operating system's COM and our own Linux implementation of it.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>
#include <ocidl.h>
// Exports are named (with ordinals) by the module's .def file.
#define COM_EXPORT
#else
#include "linux/com_linux.h"
#define COM_EXPORT __attribute__((visibility("default")))
#endif

#include <string>
#include <string_view>

// Text of the width a BSTR holds on this platform (wchar_t on Windows, char16_t elsewhere).
// OLESTR("...") makes a literal of that type on both.
using olestring = std::basic_string<OLECHAR>;
using olestring_view = std::basic_string_view<OLECHAR>;

#include "com_ids.h"

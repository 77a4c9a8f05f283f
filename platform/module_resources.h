// Reading a component library's resources (version block, string table, icon sizes) from its
// file, without loading it. A library carries them as "key=value" lines of UTF-8 text in an
// object-file section named ".comrt_rsrc", for example "version.FixedFileVersion=1.4.188.39",
// "string.1000=KORVANTA" or "icon.100=32x32x24".
#pragma once

#include <map>
#include <string>

namespace platform {

// The resources of the library file by key. Throws hresult_error when the file cannot be read,
// is not a library of this platform's format, or carries no resource section.
std::map<std::string, std::string> read_module_resources(const std::string& file);

}  // namespace platform

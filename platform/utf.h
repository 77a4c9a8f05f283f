// UTF-8 <-> UTF-16 conversion for texts that cross between BSTRs and files or terminals.
#pragma once

#include <string>
#include <string_view>

#include "com.h"

namespace platform {

std::string to_utf8(olestring_view text);
olestring from_utf8(std::string_view text);

}  // namespace platform

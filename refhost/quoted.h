// A name as the host's failure messages show it: in double quotes.
#pragma once

#include <string>

namespace refhost {

inline std::string in_quotes(const std::string& name) { return "\"" + name + "\""; }

}  // namespace refhost

// Values as a person types them on the command line.
#pragma once

#include <string>
#include <string_view>

#include "platform/variant.h"

namespace qrv410 {

// The value a literal stands for: an integer literal is a 16-bit integer where it fits, else a
// 32-bit integer; a literal with a decimal point (or an exponent) a double; nothing at all the
// empty value; anything else text. An integer beyond 32 bits or a number out of the double
// range is a usage_error naming `what`.
platform::variant parse_literal(std::string_view text, std::string_view what);

// NAME=VALUE split at the first '='; a usage_error when there is no '=' or no name.
struct assignment {
    std::string name;
    std::string value;
};
assignment split_assignment(std::string_view text, std::string_view option);

}  // namespace qrv410

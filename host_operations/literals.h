// Values as a person types them on the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/variant.h"

namespace host_operations {

// The longest value the tool takes from a command line: far beyond any value the device holds
// (its longest text has 32 characters), so that a runaway argument is refused before any work.
inline constexpr std::size_t max_literal_length = 4096;

// Input echoed in a message: quoted, and cut with its length said when it is long, so that a
// huge argument does not flood the terminal.
std::string quoted_input(std::string_view text);

// What a literal looks like, by a plain scan of its characters: an integer ([-+]digits), a
// decimal number (digits with a decimal point or an exponent), or anything else.
enum class literal_form { integer, decimal, other };
literal_form form_of(std::string_view text) noexcept;

// The value a literal stands for: an integer literal is a 16-bit integer where it fits, else a
// 32-bit integer; a literal with a decimal point (or an exponent) a double; nothing at all the
// empty value; anything else text. An integer beyond 32 bits, a number out of the double range
// or a literal longer than max_literal_length is a usage_error naming `what`.
platform::variant parse_literal(std::string_view text, std::string_view what);

// NAME=VALUE split at the first '='; a usage_error when there is no '=' or no name.
struct assignment {
    std::string name;
    std::string value;
};
assignment split_assignment(std::string_view text, std::string_view option);

}  // namespace host_operations

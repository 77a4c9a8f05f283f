// Text on its way to a person: control characters shown as escapes, so that values cannot drive a
// terminal or a page.
#pragma once

#include <string>
#include <string_view>

namespace host_operations {

// The UTF-8 lead byte of U+0080..U+00BF; followed by 0x80..0x9F it encodes a C1 character.
inline constexpr unsigned char c1_lead = 0xC2;

// `text` with every control character (C0 but the line break when `keep_line_breaks`, DEL, and
// the C1 characters U+0080..U+009F) written as a JSON-style escape ("\u001b"); the escapes are
// valid inside JSON strings too, so JSON output stays JSON with the same content.
std::string escape_controls(std::string_view text, bool keep_line_breaks);
// For one value within a line: line breaks escaped as well.
inline std::string printable(std::string_view text) { return escape_controls(text, false); }

}  // namespace host_operations

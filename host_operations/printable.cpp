// Escaping control characters.
#include "host_operations/printable.h"

#include <cstdio>

namespace host_operations {
namespace {

void append_escape(std::string& out, unsigned code) {
    // Room for six characters and the ending null; callers pass one byte, so four digits are
    // enough.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

}  // namespace

std::string escape_controls(std::string_view text, bool keep_line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && !(keep_line_breaks && byte == '\n')) || byte == 0x7F) {
            append_escape(out, byte);
        } else if (byte == c1_lead && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            append_escape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace host_operations

// Rows of cells printed with aligned columns, for the human-readable output.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace host_operations {

// Display width of UTF-8 text: one column per code point (the texts here are Latin, Greek or
// romanised, without wide characters).
std::size_t text_width(const std::string& text);

// Appends `part`, after `separator` unless `text` is still empty. In place, not as a chain of
// operator+ on a literal, which GCC 12 at -O3 reports as a false -Wrestrict.
void append_separated(std::string& text, std::string_view part, std::string_view separator = ", ");
// The parts one after the other, `separator` between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator = ", ");

class text_table {
public:
    explicit text_table(std::string indent = "") : indent_(std::move(indent)) {}
    // Control characters in cells (line breaks too) are shown as escapes.
    void add(std::vector<std::string> cells);
    bool empty() const noexcept { return rows_.empty(); }
    // Every column but the last padded to its widest cell, two blanks between columns, trailing
    // blanks dropped.
    void print(std::ostream& out) const;

private:
    std::string indent_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace host_operations

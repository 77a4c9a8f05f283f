// Aligned columns.
#include "host_operations/text_table.h"

#include <algorithm>

#include "host_operations/printable.h"

namespace host_operations {

// Lays out rows of text cells as aligned columns and joins parts with separators. Cells are made
// printable when they are added, so the widths measured later are those of the text really shown.
// Width is the number of bytes that are not UTF-8 continuation bytes: "é" has two bytes and counts
// one.
std::size_t text_width(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void append_separated(std::string& text, std::string_view part, std::string_view separator) {
    if (!text.empty()) text += separator;
    text += part;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) append_separated(text, part, separator);
    return text;
}

void text_table::add(std::vector<std::string> cells) {
    for (std::string& cell : cells) cell = printable(cell);
    rows_.push_back(std::move(cells));
}

void text_table::print(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_)
        for (std::size_t column = 0; column + 1 < row.size(); ++column) {
            // Rows may differ in length, so the list grows as longer ones turn up.
            if (widths.size() <= column) widths.resize(column + 1, 0);
            widths[column] = std::max(widths[column], text_width(row[column]));
        }
    for (const auto& row : rows_) {
        std::string line = indent_;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            // Cannot go below zero, since the first pass measured this same cell: width 5 and a
            // cell of 3 give 4 blanks.
            if (column + 1 < row.size()) line.append(widths[column] - text_width(row[column]) + 2, ' ');
        }
        // For a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}

}  // namespace host_operations

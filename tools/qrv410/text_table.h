// Rows of cells printed with aligned columns, for the human-readable output.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qrv410 {

// Display width of UTF-8 text: one column per code point (the texts here are Latin, Greek or
// romanised, without wide characters).
std::size_t text_width(const std::string& text);

class text_table {
public:
    explicit text_table(std::string indent = "") : indent_(std::move(indent)) {}
    void add(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    bool empty() const noexcept { return rows_.empty(); }
    // Every column but the last padded to its widest cell, two blanks between columns, trailing
    // blanks dropped.
    void print(std::ostream& out) const;

private:
    std::string indent_;
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace qrv410

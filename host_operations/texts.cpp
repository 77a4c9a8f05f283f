// Section selection of multi-language texts.
#include "host_operations/texts.h"

#include <array>
#include <optional>
#include <vector>

namespace host_operations {
namespace {

// Picks the part for one language out of a text that carries several, each behind a marker. The
// text is first split into sections, which are views into the caller's text, then searched by tag,
// and the result is copied into a string before it is returned. Display texts go the same way and
// lose their script markers last.
constexpr std::array<std::string_view, 5> languages{"en", "de", "fr", "it", "kt"};

struct section {
    std::string_view tag;  // "" for the default section
    std::string_view body;
};

// The tag of a marker "|xx|" starting at `at`, if one of the known languages stands there.
std::optional<std::string_view> marker_at(std::string_view text, std::size_t at) {
    if (at + 4 > text.size() || text[at] != '|' || text[at + 3] != '|') return std::nullopt;
    std::string_view tag = text.substr(at + 1, 2);
    if (!is_known_language(tag)) return std::nullopt;
    return tag;
}

std::vector<section> split_sections(std::string_view text) {
    // The default section is always there, even when empty, so front() and back() are valid.
    std::vector<section> sections{{"", {}}};
    std::size_t body_start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (auto tag = marker_at(text, at)) {
            sections.back().body = text.substr(body_start, at - body_start);
            sections.push_back({*tag, {}});
            body_start = at + 4;
            // With the loop's own step this passes the marker: in "Hi|de|Hallo" it stands at 2,
            // the body starts at 6, and the scan goes on at 6.
            at += 3;
        }
    }
    sections.back().body = text.substr(body_start);
    return sections;
}

std::optional<std::string_view> find_section(const std::vector<section>& sections, std::string_view tag) {
    // When a tag occurs twice, the first section wins.
    for (const section& s : sections)
        if (s.tag == tag) return s.body;
    return std::nullopt;
}

void erase_all(std::string& text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

}  // namespace

bool is_known_language(std::string_view tag) noexcept {
    for (std::string_view known : languages)
        if (known == tag) return true;
    return false;
}

std::string select_language(std::string_view text, std::string_view tag) {
    const std::vector<section> sections = split_sections(text);
    // A section that exists but is empty is returned empty; the fallback is only for a missing
    // one.
    if (auto own = find_section(sections, tag)) return std::string(*own);
    std::string_view fallback = sections.front().body;
    if (fallback.empty() && sections.size() > 1)
        if (auto english = find_section(sections, "en")) fallback = *english;
    return std::string(fallback);
}

std::string display_text(std::string_view text, std::string_view tag) {
    std::string shown = select_language(text, tag);
    erase_all(shown, ".b.");
    erase_all(shown, ".e.");
    return shown;
}

}  // namespace host_operations

// Multi-language texts for display: picking the section of one language and dropping the
// Latin-script markers. The model and the JSON keep texts exactly as the module passed them.
#pragma once

#include <string>
#include <string_view>

namespace host_operations {

// The languages a text can carry a section for ("en" is also the default section's language).
bool is_known_language(std::string_view tag) noexcept;

// The section of `text` for language `tag` (found by its "|tag|" marker, wherever it stands);
// when the text has no such section, its default section (the text before the first marker, or
// the "|en|" section when that part is empty). Markers of unknown tags are ordinary text.
std::string select_language(std::string_view text, std::string_view tag);

// select_language, then ".b." and ".e." (which enclose Latin-script words in "kt" texts) removed.
std::string display_text(std::string_view text, std::string_view tag);

}  // namespace host_operations

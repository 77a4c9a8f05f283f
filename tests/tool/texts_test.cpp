// Language sections of multi-language texts as the tool shows them.
#include <gtest/gtest.h>

#include "host_operations/texts.h"

namespace {

struct section_case {
    const char* title;
    friend void PrintTo(const section_case& c, std::ostream* out) { *out << c.title; }
    const char* text;
    const char* lang;
    const char* shown;
};

class language_section : public testing::TestWithParam<section_case> {};

TEST_P(language_section, is_found_by_tag_with_the_default_section_as_fallback) {
    EXPECT_EQ(host_operations::display_text(GetParam().text, GetParam().lang), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    cases, language_section,
    testing::Values(section_case{"default_for_en", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "en", "Unit"},
                    section_case{"de", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "de", "Phys.Einheit"},
                    section_case{"fr", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "fr", "Unité phys"},
                    section_case{"default_for_it", "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "it", "Unit"},
                    // Sections stand in any order.
                    section_case{"any_order", "Reset|de|Zurücksetzen|fr|Remise", "fr", "Remise"},
                    // A text that begins with its English section has an empty default section.
                    section_case{"empty_default_it", "|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo", "it", "Selez. Gruppo"},
                    section_case{"empty_default_en", "|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo", "en", "Group Select"},
                    section_case{"empty_default_kt", "|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo", "kt", "Group Select"},
                    section_case{"en_over_default", "Default|en|English", "en", "English"},
                    // Latin-script markers of "kt" sections are removed for display.
                    section_case{"kt_markers_removed", "AO Alrm typ|kt|.b.AO .e.ara-mutaipu", "kt", "AO ara-mutaipu"},
                    section_case{"kt_markers_only", "PV|fr|VP|de|PV|kt|.b.PV.e.", "kt", "PV"},
                    // Only known language tags open a section; a bar elsewhere is text.
                    section_case{"unknown_tags_are_text", "a|b|c|xy|d", "de", "a|b|c|xy|d"},
                    section_case{"blanks", "       ", "de", "       "},
                    section_case{"empty", "", "fr", ""},
                    section_case{"only_default", "Only default", "kt", "Only default"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(language_section, selection_keeps_the_markers_that_only_display_removes) {
    EXPECT_EQ(host_operations::select_language("PV|kt|.b.PV.e.", "kt"), ".b.PV.e.");
}

}  // namespace

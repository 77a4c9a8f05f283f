// Language sections of multi-language texts as the tool shows them.
#include <gtest/gtest.h>

#include "tools/qrv410/texts.h"

namespace {

struct section_case {
    const char* text;
    const char* lang;
    const char* shown;
};

class LanguageSection : public testing::TestWithParam<section_case> {};

TEST_P(LanguageSection, IsFoundByTagWithTheDefaultSectionAsFallback) {
    EXPECT_EQ(qrv410::display_text(GetParam().text, GetParam().lang), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LanguageSection,
    testing::Values(section_case{"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "en", "Unit"},
                    section_case{"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "de", "Phys.Einheit"},
                    section_case{"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "fr", "Unité phys"},
                    section_case{"Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni", "it", "Unit"},
                    // Sections stand in any order.
                    section_case{"Reset|de|Zurücksetzen|fr|Remise", "fr", "Remise"},
                    // A text that begins with its English section has an empty default section.
                    section_case{"|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo", "it", "Selez. Gruppo"},
                    section_case{"|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo", "en", "Group Select"},
                    section_case{"|en|Group Select|de|Gruppenwahl|fr|Fonctions|it|Selez. Gruppo", "kt", "Group Select"},
                    section_case{"Default|en|English", "en", "English"},
                    // Latin-script markers of "kt" sections are removed for display.
                    section_case{"AO Alrm typ|kt|.b.AO .e.ara-mutaipu", "kt", "AO ara-mutaipu"},
                    section_case{"PV|fr|VP|de|PV|kt|.b.PV.e.", "kt", "PV"},
                    // Only known language tags open a section; a bar elsewhere is text.
                    section_case{"a|b|c|xy|d", "de", "a|b|c|xy|d"},
                    section_case{"       ", "de", "       "},
                    section_case{"", "fr", ""},
                    section_case{"Only default", "kt", "Only default"}));

TEST(LanguageSection, SelectionKeepsTheMarkersThatOnlyDisplayRemoves) {
    EXPECT_EQ(qrv410::select_language("PV|kt|.b.PV.e.", "kt"), ".b.PV.e.");
}

}  // namespace

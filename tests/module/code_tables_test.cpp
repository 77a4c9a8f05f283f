// The HART code tables walked for their invariants: counts and orders, unique values, well-formed
// multi-language texts, the rows other variables copy, and the distributor codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/variables/code_tables.h"
#include "platform/utf.h"

namespace module_test {
namespace {

using qrv::enumeration;

// Table texts are compared as UTF-8 bytes with the literals in the tests below, so accented
// letters in those literals must be UTF-8 too.
std::string text_utf8(qrv::text t) { return platform::to_utf8(t.view()); }

// What each table must look like from outside. closes_with_specials says whether the last four
// entries are 250 to 253; a largest value of 253 or more does not imply it, as
// unique_device_type_code shows with 254 and false.
struct table_case {
    const char* name;
    const enumeration& (*get)();
    std::size_t entries;
    LONG largest;
    bool closes_with_specials;
};

const table_case tables[] = {
    {"unique_device_type_code", qrv::unique_device_type_code_table, 3, 254, false},
    {"rosemount_model_code", qrv::rosemount_model_code_table, 35, 39, false},
    {"rosemount_analytical_model_code", qrv::rosemount_analytical_model_code_table, 8, 81, false},
    {"kayray_model_code", qrv::kayray_model_code_table, 3, 15, false},
    {"micro_motion_model_code", qrv::micro_motion_model_code_table, 4, 30, false},
    {"units_code", qrv::units_code_table, 165, 253, true},
    {"transfer_function_code", qrv::transfer_function_code_table, 13, 253, true},
    {"material_code", qrv::material_code_table, 46, 253, true},
    {"alarm_selection_code", qrv::alarm_selection_code_table, 7, 253, true},
    {"write_protect_code", qrv::write_protect_code_table, 6, 253, true},
    {"company_identification_code", qrv::company_identification_code_table, 117, 253, true},
    {"burst_mode_control_code", qrv::burst_mode_control_code_table, 6, 253, true},
    {"physical_signaling_codes", qrv::physical_signaling_codes_table, 5, 6, false},
    {"flag_assignment", qrv::flag_assignment_table, 3, 4, false},
    {"operating_mode_code", qrv::operating_mode_code_table, 5, 253, true},
    {"analog_output_numbers_code", qrv::analog_output_numbers_code_table, 4, 4, false},
};

// Linear search that returns the first match, or null when the value has no row. The pointer
// refers into the table's own entries; a repeated value would hide its later row, which the
// uniqueness test rules out.
const qrv::enum_entry* find(const enumeration& table, LONG value) {
    for (const auto& entry : table.entries)
        if (entry.value == value) return &entry;
    return nullptr;
}

// Keeps the table's entry order, which is what the order test compares; nothing is sorted here.
std::vector<LONG> values_of(const enumeration& table) {
    std::vector<LONG> values;
    for (const auto& entry : table.entries) values.push_back(entry.value);
    return values;
}

// An entry order written as inclusive ranges of values.
std::vector<LONG> expand(std::initializer_list<std::pair<LONG, LONG>> ranges) {
    // Ranges are appended in the order written, without sorting or merging: {{32, 34}, {1, 2}}
    // gives 32, 33, 34, 1, 2. A single value is written as a range with equal ends, such as {235,
    // 235}.
    std::vector<LONG> values;
    for (auto [first, last] : ranges)
        for (LONG v = first; v <= last; ++v) values.push_back(v);
    return values;
}

// The sections of a multi-language text: the default first (tag ""), then each tagged section.
std::vector<std::pair<std::string, std::string>> sections_of(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(text.substr(start, bar - start));
    // The rest after the last bar is added even when it is empty, so parts has at least one
    // element and parts[0] below is valid for an empty text as well.
    parts.push_back(text.substr(start));
    std::vector<std::pair<std::string, std::string>> sections{{"", parts[0]}};
    // After the default, parts alternate between tag and text: "No|fr|Non" splits into "No", "fr",
    // "Non" and gives {"", "No"} and {"fr", "Non"}. A tag with no text after it, as in "No|fr", is
    // kept with an empty section so that well_formed can reject it.
    for (std::size_t i = 1; i < parts.size(); i += 2)
        sections.emplace_back(parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string());
    return sections;
}

bool has_section(const std::string& text, std::string_view tag) {
    auto sections = sections_of(text);
    // Starts after the default section, which has no language. sections_of returns at least that
    // one element, so begin() + 1 stays within the vector.
    return std::any_of(sections.begin() + 1, sections.end(), [&](const auto& s) { return s.first == tag; });
}

// Latin-script runs in a kt section are opened by ".b." and closed by ".e.", never nested.
bool markers_balanced(std::string_view section) {
    bool open = false;
    // A marker is consumed whole, three characters at a time, so two markers can't share a dot: in
    // ".b.e." the scan takes ".b.", finds only "e." left, stops and reports the run as still open.
    for (std::size_t i = 0; i + 3 <= section.size();) {
        std::string_view three = section.substr(i, 3);
        if (three == ".b.") {
            if (open) return false;
            open = true;
            i += 3;
        } else if (three == ".e.") {
            if (!open) return false;
            open = false;
            i += 3;
        } else {
            ++i;
        }
    }
    // A run still open at the end counts as unbalanced; a section with no marker at all is
    // balanced.
    return !open;
}

bool has_marker(std::string_view section) {
    return section.find(".b.") != std::string_view::npos || section.find(".e.") != std::string_view::npos;
}

::testing::AssertionResult well_formed(const std::string& text, bool may_be_empty) {
    // Empty text is decided before splitting, because its only section would be empty and would be
    // rejected below even where the caller allows an empty help.
    if (text.empty())
        return may_be_empty ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "empty text";
    static const std::set<std::string> languages{"fr", "de", "kt", "it", "en"};
    std::set<std::string> seen;
    for (const auto& [tag, section] : sections_of(text)) {
        if (section.empty()) return ::testing::AssertionFailure() << "empty section '" << tag << "' in " << text;
        // The default section has no language to look up or to repeat, so it is held only to being
        // non-empty and free of markers.
        if (tag.empty()) {
            if (has_marker(section)) return ::testing::AssertionFailure() << "marker in the default of " << text;
            continue;
        }
        if (!languages.count(tag)) return ::testing::AssertionFailure() << "unknown tag '" << tag << "' in " << text;
        // insert reports false in second when the tag is already in the set, which catches a
        // language given twice.
        if (!seen.insert(tag).second) return ::testing::AssertionFailure() << "tag '" << tag << "' twice in " << text;
        // Only kt may carry markers, and there they must balance; in the other languages a single
        // marker is already an error, balanced or not.
        if (tag == "kt" ? !markers_balanced(section) : has_marker(section))
            return ::testing::AssertionFailure() << "misplaced .b./.e. in section '" << tag << "' of " << text;
    }
    return ::testing::AssertionSuccess();
}

TEST(code_tables, have_the_entry_counts_and_largest_values_of_their_variables) {
    for (const auto& table : tables) {
        const enumeration& e = table.get();
        EXPECT_EQ(e.entries.size(), table.entries) << table.name;
        EXPECT_EQ(e.largest_value, table.largest) << table.name;
        // back() on an empty list is undefined, so an empty table must stop the test before the
        // next line.
        ASSERT_FALSE(e.entries.empty()) << table.name;
        // The largest value sits in the last row even where the rows before it are not ascending,
        // as in units_code, which opens with 32 to 35 and then goes back to 1.
        EXPECT_EQ(e.entries.back().value, e.largest_value) << table.name;
    }
}

TEST(code_tables, values_are_unique_within_each_table) {
    for (const auto& table : tables) {
        std::set<LONG> seen;
        for (const auto& entry : table.get().entries)
            EXPECT_TRUE(seen.insert(entry.value).second) << table.name << " repeats " << entry.value;
    }
}

TEST(code_tables, every_description_and_help_is_a_well_formed_multi_language_text) {
    for (const auto& table : tables) {
        for (const auto& entry : table.get().entries) {
            // A description must have text, while a help may be empty; the second argument carries
            // that difference.
            EXPECT_TRUE(well_formed(text_utf8(entry.description), false)) << table.name << " " << entry.value;
            EXPECT_TRUE(well_formed(text_utf8(entry.help), true)) << table.name << " " << entry.value << " (help)";
        }
    }
}

// The checker itself must reject what it is there to find.
TEST(code_tables, the_text_check_rejects_malformed_texts) {
    // One defect per text, in order: empty default, empty section, unknown tag, repeated tag, tag
    // without text, run never closed, run closed but not opened, nested run, marker in a language
    // other than kt, marker in the default. Passing true for may_be_empty shows that the
    // permission for empty text excuses none of them.
    for (const char* bad : {"|fr|Non", "No|fr|", "No|xx|Non", "No|fr|Non|fr|Non", "No|fr", "No|kt|.b.No",
                            "No|kt|No.e.", "No|kt|.b.N.b.o.e.", "No|fr|.b.Non.e.", ".b.No.e."})
        EXPECT_FALSE(well_formed(bad, true)) << bad;
    EXPECT_FALSE(well_formed("", false));
    EXPECT_TRUE(well_formed("", true));
    EXPECT_TRUE(well_formed("Bell 202 current|fr|Courant Bell 202|kt|.b.Bell 202 .e.dennryuu", false));
}

TEST(code_tables, tables_that_close_with_the_special_entries_all_hold_the_same_four) {
    const std::pair<LONG, const char*> specials[] = {
        {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai"},
        {251, "None|fr|Néant|de|Kein|kt|nasi"},
        {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn"},
        {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru"},
    };
    for (const auto& table : tables) {
        auto entries = table.get().entries;
        if (!table.closes_with_specials) {
            // 253 is left out of the search because unique_device_type_code has a row 253 of its
            // own without closing with the special entries.
            for (LONG v : {250, 251, 252}) EXPECT_EQ(find(table.get(), v), nullptr) << table.name << " " << v;
            continue;
        }
        // last(4) requires at least four elements, so a shorter table ends the test first.
        ASSERT_GE(entries.size(), 4u) << table.name;
        // Compared by position, so the four must be the final rows and in ascending order, not
        // merely present somewhere in the table.
        auto tail = entries.last(4);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(tail[i].value, specials[i].first) << table.name;
            EXPECT_EQ(text_utf8(tail[i].description), specials[i].second) << table.name;
            EXPECT_EQ(text_utf8(tail[i].help), "") << table.name;
        }
    }
}

TEST(code_tables, entries_come_in_the_order_of_the_published_tables) {
    struct order_case {
        const char* name;
        const enumeration& table;
        std::vector<LONG> values;
    };
    const order_case orders[] = {
        {"unique_device_type_code", qrv::unique_device_type_code_table(), {0, 253, 254}},
        {"physical_signaling_codes", qrv::physical_signaling_codes_table(), {0, 1, 2, 3, 6}},
        // Grouped by quantity: temperature, pressure, volume flow, velocity, volume, length, time,
        // mass, mass flow, mass per volume, viscosity, voltage, current, resistance, energy, power,
        // angular speed, other.
        {"units_code", qrv::units_code_table(),
         expand({{32, 35}, {1, 14}, {237, 239}, {15, 19}, {22, 31}, {121, 123}, {130, 138}, {235, 235},
                 {20, 21}, {114, 116}, {120, 120}, {40, 43}, {46, 46}, {110, 113}, {124, 124}, {166, 168},
                 {236, 236}, {44, 45}, {47, 49}, {50, 53}, {60, 65}, {125, 125}, {70, 88}, {90, 100},
                 {102, 104}, {54, 55}, {36, 36}, {58, 58}, {39, 39}, {37, 37}, {163, 163}, {69, 69},
                 {89, 89}, {126, 126}, {128, 128}, {164, 165}, {162, 162}, {127, 127}, {129, 129},
                 {140, 142}, {117, 119}, {38, 38}, {56, 57}, {59, 59}, {66, 68}, {101, 101}, {105, 109},
                 {139, 139}, {143, 144}, {150, 153}, {160, 160}, {250, 253}})},
        {"material_code", qrv::material_code_table(),
         expand({{0, 28}, {30, 37}, {234, 237}, {239, 239}, {250, 253}})},
        {"rosemount_model_code", qrv::rosemount_model_code_table(), expand({{1, 6}, {11, 39}})},
    };
    for (const auto& order : orders) {
        auto values = values_of(order.table);
        EXPECT_EQ(values.size(), order.values.size()) << order.name;
        // The form with both end iterators stops at the end of the shorter list, so lists of
        // different lengths are compared without overrunning. Only when both iterators reach their
        // ends are the lists equal.
        auto [got, wanted] = std::mismatch(values.begin(), values.end(), order.values.begin(), order.values.end());
        // Reports just the first difference instead of printing both lists, which for units_code
        // are 165 values long. For 1, 2, 4 against 1, 2, 3 it names position 2, with 4 where 3
        // belongs; a list that ran out shows as "end".
        if (got != values.end() || wanted != order.values.end()) {
            ADD_FAILURE() << order.name << " differs at position " << (got - values.begin()) << ": "
                          << (got != values.end() ? std::to_string(*got) : "end") << " where "
                          << (wanted != order.values.end() ? std::to_string(*wanted) : "end") << " belongs";
        }
    }

    auto companies = values_of(qrv::company_identification_code_table());
    // is_sorted accepts equal neighbours; that no company code repeats is left to the uniqueness
    // test.
    EXPECT_TRUE(std::is_sorted(companies.begin(), companies.end()));
}

// Rows other variables copy or that the device's identity relies on, byte for byte.
TEST(code_tables, rows_given_in_full_read_exactly_so) {
    // A null help skips the check, whereas "" demands that the help be empty, so the two are not
    // interchangeable when a row is added.
    struct row_case {
        const enumeration& table;
        LONG value;
        const char* description;
        const char* help;  // null: not checked here
    };
    const row_case rows[] = {
        {qrv::units_code_table(), 32, "degC|fr|°C|de|°C|kt|.b.degC.e.",
         "Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"},
        {qrv::units_code_table(), 35, "Kelvin|de|Kelvin|kt|.b.Kelvin.e.", nullptr},
        {qrv::units_code_table(), 37, "ohm|de|Ohm|kt|.b.ohm.e.", "Ohms|fr|Ohms|de|Ohm|kt|o-mu"},
        {qrv::units_code_table(), 39, "mA|kt|.b.mA.e.", "Milliamperes|fr|Milliampères|de|Milliampere|kt|miriannpea"},
        {qrv::units_code_table(), 68, "N", "Newton- Unit of force."},
        {qrv::units_code_table(), 151, "ft.in16|fr|ft.en16|kt|.b.ft.in16.e.", ""},
        {qrv::material_code_table(), 2, "316 SST|fr|Inox 316|de|Edelstahl 316|kt|316 .b.SST.e.",
         "316 Stainless Steel|de|Edelst. 316, 1.4401|kt|316 sutennresu suti-ru"},
        {qrv::material_code_table(), 234, "PTFE/Hastelloy",
         "Poly Tetra Fluoro Ethylene/Hastelloy- Type of O-Ring material, known as Turcon Variseal H."},
        {qrv::company_identification_code_table(), 38, "Rosemount|kt|ro-zumaunnto", ""},
        {qrv::company_identification_code_table(), 158, "Korvanta|kt|.b.Korvanta.e.", ""},
        {qrv::rosemount_model_code_table(), 2, "3044 Temp|fr|3044 Température|de|3044 Temperatur|kt|3044 .b.Temp.e.", ""},
        {qrv::unique_device_type_code_table(), 0, "ASCII Term|fr|Term ASCII|kt|.b.ASCII Term.e.", ""},
        {qrv::physical_signaling_codes_table(), 0,
         "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202 .e.dennryuu", ""},
        {qrv::physical_signaling_codes_table(), 6, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""},
        {qrv::write_protect_code_table(), 1, "Yes|fr|Oui|de|Ja|kt|.b.Yes.e.",
         "Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomikinnsi desu"},
        {qrv::flag_assignment_table(), 2,
         "Command #39, EEPROM cntrl, required|fr|Cde 39, EEPROM req|de|Befehl #39, EEPROM Steuerung "
         "benöt.|kt|komanndo #39, .b.EEPROM .e.konntoro-ru, rikuesuto",
         ""},
        {qrv::transfer_function_code_table(), 5, "Square|fr|Carré|de|Quadrat", "Square"},
    };
    for (const auto& row : rows) {
        const qrv::enum_entry* entry = find(row.table, row.value);
        // entry is dereferenced next, so a missing row must end the test; the description is
        // printed to tell which row it was.
        ASSERT_NE(entry, nullptr) << row.description;
        EXPECT_EQ(text_utf8(entry->description), row.description);
        if (row.help) {
            EXPECT_EQ(text_utf8(entry->help), row.help) << row.description;
        }
    }
}

TEST(code_tables, rosemount_models_carry_translations_by_range) {
    for (const auto& entry : qrv::rosemount_model_code_table().entries) {
        std::string text = text_utf8(entry.description);
        // Rows 1 to 20 except 5 have fr, de and kt; 5 and the rows up to 26 have kt alone; those
        // above have no section. So 2 expects all three, 23 only kt, and 30 none. The checks
        // compare for equality, so a translation added outside these ranges fails as well.
        bool all_three = entry.value <= 20 && entry.value != 5;
        EXPECT_EQ(has_section(text, "fr"), all_three) << text;
        EXPECT_EQ(has_section(text, "de"), all_three) << text;
        EXPECT_EQ(has_section(text, "kt"), entry.value <= 26) << text;
        EXPECT_EQ(text_utf8(entry.help), "") << text;
    }
}

TEST(code_tables, companies_carry_only_a_kt_section_and_no_help) {
    for (const auto& entry : qrv::company_identification_code_table().entries) {
        // The special entries that close this table do carry fr and de sections, so they are
        // exempt from the company rule.
        if (entry.value >= 250) continue;
        std::string text = text_utf8(entry.description);
        EXPECT_FALSE(has_section(text, "fr")) << text;
        EXPECT_FALSE(has_section(text, "de")) << text;
        EXPECT_EQ(text_utf8(entry.help), "") << text;
        // These three rows share one text without any section. Comparing the whole string also
        // establishes that they have no kt section, unlike the remaining companies.
        if (entry.value == 5 || entry.value == 18 || entry.value == 22) {
            EXPECT_EQ(text, "Elsag Bailey") << entry.value;
        } else {
            EXPECT_TRUE(has_section(text, "kt")) << text;
        }
    }
}

// Units and materials are shown to people in every language: only the rows given without
// sections may lack one.
TEST(code_tables, units_and_materials_are_translated_except_the_rows_given_bare) {
    struct translation_case {
        const char* name;
        const enumeration& table;
        std::set<LONG> bare;             // neither description nor help translated
        std::set<LONG> help_without_fr;  // helps given with de and kt only
    };
    const translation_case cases[] = {
        {"units_code", qrv::units_code_table(), {68}, {}},
        {"material_code", qrv::material_code_table(), {234}, {0, 2}},
    };
    for (const auto& c : cases) {
        for (const auto& entry : c.table.entries) {
            // The special entries are checked in their own test, and a bare row has no sections to
            // look for.
            if (entry.value >= 250 || c.bare.count(entry.value)) continue;
            std::string description = text_utf8(entry.description), help = text_utf8(entry.help);
            EXPECT_TRUE(has_section(description, "kt")) << c.name << " " << description;
            // A missing help is allowed, as for unit 151; the language rules apply only once there
            // is a help text.
            if (help.empty()) continue;
            // An equality, not a one-way check: a row listed in help_without_fr fails if its help
            // gains a fr section, and the list must then be updated. Material 2, with help in de
            // and kt only, is such a row.
            EXPECT_EQ(has_section(help, "fr"), !c.help_without_fr.count(entry.value)) << c.name << " " << help;
            EXPECT_TRUE(has_section(help, "de")) << c.name << " " << help;
            EXPECT_TRUE(has_section(help, "kt")) << c.name << " " << help;
        }
    }
}

TEST(code_tables, private_label_distributors_are_company_codes_ending_with_the_specials) {
    auto values = qrv::private_label_distributor_values();
    ASSERT_EQ(values.size(), 79u);
    // adjacent_find looks for the first neighbour pair where the left value is not smaller than
    // the right. Reaching the end means there is none, which excludes duplicates as well as wrong
    // order.
    EXPECT_TRUE(std::adjacent_find(values.begin(), values.end(), std::greater_equal<>()) == values.end())
        << "not strictly ascending";
    EXPECT_NE(std::find(values.begin(), values.end(), 158), values.end());
    // The size assertion above guarantees that stepping back four from the end is valid.
    EXPECT_EQ(std::vector<LONG>(values.end() - 4, values.end()), (std::vector<LONG>{250, 251, 252, 253}));
    // Leaves out 158 and the special entries from 250 up, then takes the maximum of the rest, so a
    // code added between 100 and 250 is noticed.
    LONG highest_other = 0;
    for (LONG v : values)
        if (v < 250 && v != 158) highest_other = std::max(highest_other, v);
    EXPECT_EQ(highest_other, 100);
    const enumeration& companies = qrv::company_identification_code_table();
    // A distributor code without a row in the company table would have no text to show, so each
    // one must be found there.
    for (LONG v : values) EXPECT_NE(find(companies, v), nullptr) << v;
}

}  // namespace
}  // namespace module_test

// The universal HART variables: user texts under write protection, entries copied by value, the
// device's status texts, status and output classes of the status bits, limits and handling.
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "variable_fixture.h"

namespace module_test {
namespace {

using namespace refhost;

// An entry of an enumeration or a bit enumeration as the host holds it.
struct entry_row {
    LONG key;
    std::string description;
    std::string help;
    // Member-wise equality covers key, description and help, so comparing two vectors of rows
    // checks the content and the order in one step.
    friend bool operator==(const entry_row&, const entry_row&) = default;
    // GoogleTest finds this by argument-dependent lookup and uses it in failure messages, where
    // the row would otherwise appear as raw bytes.
    friend void PrintTo(const entry_row& e, std::ostream* out) { *out << e.key << " \"" << e.description << "\" help \"" << e.help << '"'; }
};

// The lookups here work on the object left by the last compute. A reference from `compute` or
// `bit` must not be used after the next compute, whereas rows and masks are copies and stay
// usable.
class universal_test : public variable_test {
protected:
    // The entries of a variable (bits for a bit enumeration), in the order added. Copied out:
    // the next compute releases the object.
    std::vector<entry_row> entries_of(const char* name) {
        auto& type = type_of(compute(name));
        std::vector<entry_row> rows;
        // Both lists are read without asking for the type code, so one helper serves enumerations
        // and bit enumerations. The texts are copied into the row here, while the entry still
        // exists.
        for (const auto& e : type.enum_values) rows.push_back({e.key, e.entry->description.get(), e.entry->help.get()});
        for (const auto& e : type.bit_enum_values) rows.push_back({e.key, e.entry->description.get(), e.entry->help.get()});
        return rows;
    }

    // The bit entry added under `mask`.
    static const DDBitEnumValue& bit(DDVariable& v, LONG mask) {
        // The key must equal the mask exactly; a combined mask such as 6 would not find the
        // entries 2 and 4.
        for (const auto& e : type_of(v).bit_enum_values)
            if (e.key == mask) return *e.entry.get();
        // A missing bit ends the test through the exception, which GoogleTest reports as a
        // failure. Callers can therefore use the returned reference without a null check.
        throw std::runtime_error("no bit " + std::to_string(mask));
    }

    // The masks come in insertion order, not sorted, so a comparison with a list also checks the
    // order in which the bits were added.
    static std::vector<LONG> bit_masks(DDVariable& v) {
        std::vector<LONG> masks;
        for (const auto& e : type_of(v).bit_enum_values) masks.push_back(e.key);
        return masks;
    }
};

// An output class of a status bit: kind and its two flags.
struct output_row {
    LONG kind;
    bool flag0;
    bool flag1;
    friend bool operator==(const output_row&, const output_row&) = default;
    friend void PrintTo(const output_row& o, std::ostream* out) { *out << "kind " << o.kind << " (" << o.flag0 << ", " << o.flag1 << ")"; }
};

// ---- User texts (their handling under the write protection rule: variable_vocabulary_test)

TEST_F(universal_test, user_texts_have_their_text_type_and_set_handling_after_it) {
    struct type_case {
        const char* name;
        LONG type_code;
        SHORT size;
    };
    for (const type_case& c : {type_case{"tag", 8, 8}, type_case{"message", 8, 32}, type_case{"descriptor", 8, 16},
                               type_case{"date", 11, 3}}) {
        // The calls are recorded before `v` is bound, because `calls_computing` computes the
        // variable itself and replaces the fixture's object. The list holds plain strings and
        // outlives that.
        auto calls = calls_computing(c.name);
        auto& v = compute(c.name);
        EXPECT_EQ(type_of(v).type_code.get(), c.type_code) << c.name;
        EXPECT_EQ(type_of(v).size.get(), c.size) << c.name;
        // Both searches give the first occurrence, so the position compared for the handling is
        // that of the earliest of its several calls.
        auto size_at = std::find(calls.begin(), calls.end(), "DDTypeSpec.SetSize");
        auto handling_at = std::find(calls.begin(), calls.end(), "DDVariable.SetHandling");
        // Iterators into the same vector compare by position. If SetSize was never called,
        // `size_at` is the end and the check fails.
        EXPECT_TRUE(size_at < handling_at) << c.name << ": the handling is set after the type";
    }
}

// ---- Entries copied by value

TEST_F(universal_test, copied_entries_take_the_source_description_of_the_same_value_and_an_empty_help) {
    struct copy_case {
        const char* name;
        const char* source;
        std::vector<LONG> values;
    };
    // Each row names the copying variable, the variable it takes its entries from and the keys
    // expected in the copy. The source may hold further entries; only the copied keys are looked
    // up in it.
    for (const copy_case& c : {copy_case{"write_protect", "write_protect_code", {0, 1}},
                               copy_case{"physical_signaling_code", "physical_signaling_codes", {0, 1, 2}},
                               copy_case{"device_flags", "flag_assignment", {1, 2, 4}}}) {
        // Two computes in a row are fine here because `entries_of` returns copied rows: computing
        // the second variable does not disturb the first result.
        auto source = entries_of(c.source);
        auto copies = entries_of(c.name);
        std::vector<LONG> keys;
        for (const entry_row& copy : copies) {
            keys.push_back(copy.key);
            auto found = std::find_if(source.begin(), source.end(), [&](const entry_row& s) { return s.key == copy.key; });
            // This has to be an ASSERT, since the next line dereferences `found`, which would be
            // the end iterator for a key the source lacks.
            ASSERT_NE(found, source.end()) << c.name << " " << copy.key;
            EXPECT_EQ(copy.description, found->description) << c.name << " " << copy.key;
            EXPECT_EQ(copy.help, "") << c.name << " " << copy.key;
        }
        // The loop only proves that what was copied matches the source. This comparison also
        // catches a missing, additional or reordered entry.
        EXPECT_EQ(keys, c.values) << c.name;
    }
}

TEST_F(universal_test, write_protect_drops_the_helps_of_its_source_entries) {
    auto source = entries_of("write_protect_code");
    auto copies = entries_of("write_protect");
    // The size is asserted first because the next two lines index the entries 0 and 1 directly.
    ASSERT_EQ(copies.size(), 2u);
    // The expected texts are written out here instead of being taken from the source, so a change
    // made to both variables alike is noticed too. The text before the first bar is the default
    // section; the others follow a two-letter tag, as in "|de|Nein".
    EXPECT_EQ(copies[0], (entry_row{0, "No|fr|Non|de|Nein|kt|.b.No.e.", ""}));
    EXPECT_EQ(copies[1], (entry_row{1, "Yes|fr|Oui|de|Ja|kt|.b.Yes.e.", ""}));
    for (LONG value : {0, 1}) {
        auto found = std::find_if(source.begin(), source.end(), [&](const entry_row& s) { return s.key == value; });
        ASSERT_NE(found, source.end());
        // An empty help in the copy proves something only if the source has one to lose, so this
        // checks the other half of the claim.
        EXPECT_NE(found->help, "") << "source entry " << value << " has a help that the copy leaves out";
    }
}

TEST_F(universal_test, each_copied_entry_resolves_its_source_anew) {
    // This first compute runs outside the trace, so that the source variable is already computed
    // and its own calls do not mix with those recorded next.
    compute("write_protect");
    auto entries = traced([&] { compute("write_protect"); });
    std::vector<std::string> resolved;
    for (const auto& entry : entries)
        if (entry.class_name == "Kernel" && entry.op == "ResolveVariable") {
            // The argument is a variant of several kinds; `get_if` gives null if it is not a
            // reference, and the ASSERT stops the test before the name is read.
            const auto* ref = entry.args.at(0).get_if<trace_ref>();
            ASSERT_NE(ref, nullptr);
            resolved.push_back(ref->name);
        }
    // The name appears twice because two entries, 0 and 1, are copied. Resolving the source once
    // and reusing it would leave a single name and fail here.
    EXPECT_EQ(resolved, (std::vector<std::string>{"write_protect_code", "write_protect_code"}));
}

TEST_F(universal_test, private_label_distributor_copies_79_company_codes_in_ascending_order) {
    auto source = entries_of("company_identification_code");
    auto copies = entries_of("private_label_distributor");
    // Besides checking the count, this makes the steps back from the end further down valid, which
    // reach up to six elements before `keys.end()`.
    ASSERT_EQ(copies.size(), 79u);
    std::vector<LONG> keys;
    for (const entry_row& copy : copies) {
        keys.push_back(copy.key);
        auto found = std::find_if(source.begin(), source.end(), [&](const entry_row& s) { return s.key == copy.key; });
        ASSERT_NE(found, source.end()) << copy.key;
        EXPECT_EQ(copy.description, found->description) << copy.key;
        EXPECT_EQ(copy.help, "") << copy.key;
    }
    // `adjacent_find` looks for a neighbouring pair whose left key is greater than or equal to the
    // right one. Finding none means strictly ascending, so a duplicate such as 5, 5 fails as well.
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end()) << "strictly ascending";
    EXPECT_NE(std::find(keys.begin(), keys.end(), 158), keys.end()) << "the device maker is a distributor";
    // Together with the next two checks this fixes the tail of the list as 100, 158, 250, 251,
    // 252, 253.
    EXPECT_EQ(std::vector<LONG>(keys.end() - 4, keys.end()), (std::vector<LONG>{250, 251, 252, 253}));
    EXPECT_EQ(*(keys.end() - 5), 158);
    EXPECT_EQ(*(keys.end() - 6), 100) << "the highest company code after the maker's";
    // The variable is computed again because `entries_of` hands out rows only, not the type
    // description. The largest value must agree with the last key, 253.
    EXPECT_EQ(type_of(compute("private_label_distributor")).max_enum_value.get(), 253);
}

// ---- Status bytes

TEST_F(universal_test, the_device_status_texts_lay_their_four_fields_out_in_columns) {
    // Masks in the order added, with the fourth field: the diagnosis code of the condition.
    struct status_case {
        LONG mask;
        const char* diagnosis;
    };
    // The bits are added from the highest mask down to the lowest. The table order matters,
    // because the expected mask list is built from it and compared in sequence.
    const std::vector<status_case> cases = {{128, "ERROR   NO. 14"},  {64, "ERROR   NO. 13"},  {32, "WARNING NO. 106"},
                                            {16, "WARNING NO. 202"}, {8, "WARNING NO. 201"}, {4, "ERROR   NO. 12"},
                                            {2, "ERROR   NO. 11"},   {1, "ERROR   NO. 10"}};
    // No other compute follows in this test, so `v` and the texts referenced through it stay valid
    // to the end.
    auto& v = compute("xmtr_specific_status_0");
    EXPECT_EQ(type_of(v).type_code.get(), 5);
    EXPECT_EQ(type_of(v).max_bit_enum_value.get(), 128);
    std::vector<LONG> expected_masks;
    for (const status_case& c : cases) expected_masks.push_back(c.mask);
    EXPECT_EQ(bit_masks(v), expected_masks);
    for (const status_case& c : cases) {
        const std::string& text = bit(v, c.mask).description.get();
        // The first three fields take 21 characters each, 63 in all. The last one is not padded:
        // "ERROR   NO. 14" has 14 characters and gives 77, "WARNING NO. 106" has 15 and gives 78.
        EXPECT_TRUE(text.size() == 77 || text.size() == 78) << c.mask << ": " << text.size();
        EXPECT_NE(text[0], ' ') << c.mask;
        EXPECT_NE(text[21], ' ') << c.mask << ": field 2 starts in column 21";
        // "REFER TO MANUAL" has 15 characters and is padded with 6 blanks to 21, which puts the
        // diagnosis at column 63.
        EXPECT_EQ(text.substr(42, 21), "REFER TO MANUAL      ") << c.mask;
        EXPECT_EQ(text.substr(63), c.diagnosis) << c.mask;
        EXPECT_EQ(text.find('|'), std::string::npos) << c.mask << ": no language sections";
    }
    // "REVERENCE JUNCTION" is padded from 18 to 21 characters, while "MEASUREMENT INCORRECT" fills
    // its 21 exactly. That is why "INCORRECT" and "REFER" meet without a blank; inserting one
    // would shift the later columns.
    EXPECT_EQ(bit(v, 64).description.get(),
              "REVERENCE JUNCTION   MEASUREMENT INCORRECTREFER TO MANUAL      ERROR   NO. 13");
}

TEST_F(universal_test, status_bits_carry_their_status_and_output_classes) {
    struct status_case {
        const char* name;
        LONG mask;
        // The map is compared as a whole, so a flag that is set beyond the listed ones fails too.
        // It is empty for the bits that carry an output class instead.
        std::map<LONG, bool> status_flags;
        std::vector<output_row> output_classes;
    };
    const std::vector<status_case> cases = {
        {"device_status", 1, {}, {{0, false, true}}},
        {"device_status", 2, {}, {{0, false, true}}},
        {"device_status", 4, {}, {{2, false, true}}},
        {"device_status", 8, {}, {{2, true, false}}},
        {"device_status", 16, {{13, true}}, {}},
        {"device_status", 32, {{5, true}}, {}},
        {"device_status", 64, {{5, true}, {15, true}}, {}},
        {"device_status", 128, {{13, true}}, {}},
        {"comm_status", 2, {{0, true}, {9, true}}, {}},
        {"comm_status", 64, {{0, true}, {9, true}}, {}},
        {"xmtr_specific_status_0", 64, {{0, true}}, {}},
    };
    for (const status_case& c : cases) {
        // The variable is computed anew for each row, even when the name repeats, so `v`, `entry`
        // and `status` belong to this pass of the loop only.
        auto& v = compute(c.name);
        const DDBitEnumValue& entry = bit(v, c.mask);
        ASSERT_TRUE(entry.status_class.get()) << c.name << " " << c.mask;
        const DDStatusClass& status = *entry.status_class.get().get();
        EXPECT_EQ(status.flags, c.status_flags) << c.name << " " << c.mask;
        // The list object must exist even for bits without any output class; for those it is
        // present and empty, as the rows with `{}` require.
        ASSERT_TRUE(status.output_classes.get()) << c.name << " " << c.mask;
        std::vector<output_row> outputs;
        for (const auto& output : status.output_classes.get()->entries)
            outputs.push_back({output->kind.get(), output->flags[0].get(), output->flags[1].get()});
        EXPECT_EQ(outputs, c.output_classes) << c.name << " " << c.mask;
        EXPECT_EQ(entry.help.get(), "") << c.name << " " << c.mask;
    }
}

TEST_F(universal_test, device_flags_bits_carry_no_status_class) {
    auto& v = compute("device_flags");
    ASSERT_EQ(bit_masks(v), (std::vector<LONG>{1, 2, 4}));
    for (LONG mask : {1, 2, 4}) {
        // The two checks together tell an explicit assignment of nothing from a property that was
        // never assigned: the status class has been set, and what it was set to is null.
        EXPECT_TRUE(bit(v, mask).status_class.touched()) << mask;
        EXPECT_FALSE(bit(v, mask).status_class.get()) << mask;
    }
}

TEST_F(universal_test, a_bit_with_an_output_class_is_built_in_the_fixed_call_order) {
    compute("device_status");
    auto entries = traced([&] { compute("device_status"); });
    // The entry of mask 8: from its creation to its hand-over.
    auto set_value = std::find_if(entries.begin(), entries.end(), [](const trace_entry& e) {
        // The class and operation are tested first, so `args.at(0)` is reached only for a SetValue
        // call, which has an argument. Other calls may have none, and `at` would throw.
        return e.class_name == "DDBitEnumValue" && e.op == "SetValue" && e.args.at(0) == i32(8);
    });
    ASSERT_NE(set_value, entries.end());
    // The search starts at the SetValue of mask 8, so it stops at the hand-over of this entry and
    // not at that of an earlier bit.
    auto added = std::find_if(set_value, entries.end(), [](const trace_entry& e) { return e.op == "AddBitEnumValue"; });
    ASSERT_NE(added, entries.end());
    // The creation is taken to be the call directly before SetValue, hence `- 1`; the first name
    // in the list below confirms it. The `+ 1` includes the hand-over, since the end of a range is
    // exclusive.
    std::vector<trace_entry> block(set_value - 1, added + 1);
    EXPECT_EQ(calls_of(block), (std::vector<std::string>{
                                   "DDBitEnumValue.CreateInstance", "DDBitEnumValue.SetValue",
                                   "DDBitEnumValue.SetDescription", "DDBitEnumValue.SetHelp",
                                   "DDBitEnumValue.SetActionMethod", "DDBitEnumValue.SetFunctionalClass",
                                   "DDStatusClass.CreateInstance", "DDBitEnumValue.SetStatusClass",
                                   "DDBitEnumValue.StatusClass", "DDOutputClassList.CreateInstance",
                                   "DDStatusClass.SetOutputClasses", "DDOutputClass.CreateInstance",
                                   "DDOutputClass.SetKind", "DDOutputClass.Set", "DDOutputClass.Set",
                                   "DDStatusClass.OutputClasses", "DDOutputClassList.Add",
                                   "DDTypeSpec.AddBitEnumValue"}));
    // The comparison above does not stop the test when it fails, so the length is asserted before
    // positions up to 17 are indexed.
    ASSERT_EQ(block.size(), 18u);
    EXPECT_TRUE(block[4].args.at(0).is_nothing()) << "no action method";
    EXPECT_TRUE(block[5].args.at(0).is_nothing()) << "no functional class";
    // Comparing the whole argument list also checks the number of arguments. Kind 2 with flag 0
    // true and flag 1 false is the row for `device_status` mask 8 in the status class test.
    EXPECT_TRUE(block[12].args == (std::vector<trace_value>{i32(2)})) << "SetKind with kind 2";
    EXPECT_TRUE(block[13].args == (std::vector<trace_value>{i32(0), true})) << "flag 0 true";
    EXPECT_TRUE(block[14].args == (std::vector<trace_value>{i32(1), false})) << "flag 1 false";
    EXPECT_TRUE(block[17].args.at(0) == i32(8)) << "added under mask 8";
}

// ---- Numbers, handling and enumerations

TEST_F(universal_test, unsigned_integers_set_only_the_limits_they_have_as_variants_of_their_kind) {
    // Limits as "i2 15" or "i4 16777215" (variant kind and value), "" where none was set.
    struct limits_case {
        const char* name;
        SHORT size;
        std::string min;
        std::string max;
    };
    // Limits up to 253 are expected as 16-bit variants. 16777215, the largest number that fits the
    // 3 bytes of `final_assembly_number`, exceeds 32767 and is expected as a 32-bit one.
    const std::vector<limits_case> cases = {
        {"request_preambles", 1, "i2 2", "i2 20"},
        {"universal_revision", 1, "", "i2 253"},
        {"transmitter_revision", 1, "", "i2 253"},
        {"software_revision", 1, "", "i2 253"},
        {"hardware_revision", 1, "", ""},
        {"device_id", 3, "", ""},
        {"polling_address", 1, "", "i2 15"},
        {"response_preambles", 1, "", ""},
        {"final_assembly_number", 3, "", "i4 16777215"},
    };
    // Turning a limit into text keeps its variant kind visible, so "i2 15" and "i4 15" differ
    // although the numbers are equal. The checks inside are EXPECTs because an ASSERT returns
    // without a value, which a lambda returning a string does not allow.
    auto described = [](const std::map<LONG, platform::variant>& limits) -> std::string {
        if (limits.empty()) return "";
        EXPECT_EQ(limits.size(), 1u);
        EXPECT_EQ(limits.begin()->first, 0) << "range index";
        const VARIANT& value = limits.begin()->second.get();
        return value.vt == VT_I2 ? "i2 " + std::to_string(value.iVal)
               : value.vt == VT_I4 ? "i4 " + std::to_string(value.lVal)
                                   : "vt " + std::to_string(value.vt);
    };
    for (const limits_case& c : cases) {
        auto& type = type_of(compute(c.name));
        EXPECT_EQ(type.type_code.get(), 3) << c.name;
        EXPECT_EQ(type.size.get(), c.size) << c.name;
        EXPECT_EQ(described(type.min_values), c.min) << c.name;
        EXPECT_EQ(described(type.max_values), c.max) << c.name;
    }
}

TEST_F(universal_test, final_assembly_number_edits_as_8u_displays_as_G_and_keeps_the_host_handling) {
    auto& v = compute("final_assembly_number");
    EXPECT_EQ(type_of(v).edit_format.get(), "8u");
    EXPECT_EQ(type_of(v).display_format.get(), "%G");
    // Untouched means that the compute made no assignment at all, which is different from
    // assigning flags that happen to be false.
    EXPECT_FALSE(v.handling.touched());
}

TEST_F(universal_test, handling_is_read_write_only_or_left_to_the_host) {
    struct handling_case {
        const char* name;
        const char* handling;  // nullptr: no handling call
    };
    for (const handling_case& c :
         {handling_case{"polling_address", "write"}, handling_case{"response_preambles", "write"},
          handling_case{"burst_command_number", "write"}, handling_case{"burst_mode_select", "write"},
          handling_case{"device_status", "read"}, handling_case{"xmtr_specific_status_0", "read"},
          handling_case{"manufacturer_id", "read"}, handling_case{"private_label_distributor", "read"},
          handling_case{"response_code", nullptr}, handling_case{"comm_status", nullptr}}) {
        std::vector<std::string> handling_calls;
        // Only the handling calls are kept, so that their number can be checked apart from the
        // resulting flags.
        for (const auto& call : calls_computing(c.name))
            if (call == "DDVariable.SetHandling") handling_calls.push_back(call);
        auto& v = compute(c.name);
        if (c.handling) {
            EXPECT_EQ(handling_of(v), c.handling) << c.name;
            // Clearing both flags before setting one makes the result independent of what the
            // object held before. Each case therefore takes three calls, whether it ends as "read"
            // or "write".
            EXPECT_EQ(handling_calls.size(), 3u) << c.name << ": both flags cleared, one set";
        } else {
            EXPECT_TRUE(handling_calls.empty()) << c.name;
        }
    }
}

TEST_F(universal_test, enumerations_add_their_entries_in_order_after_the_largest_value) {
    struct enum_case {
        const char* name;
        LONG largest;
        std::vector<LONG> values;
    };
    // `burst_mode_select` lists 1 before 0, which shows that the entries are expected in the order
    // added, not sorted by value.
    for (const enum_case& c : {enum_case{"manufacturer_id", 158, {158}}, enum_case{"device_type", 212, {212}},
                               enum_case{"response_code", 0, {0}}, enum_case{"burst_command_number", 3, {1, 2, 3}},
                               enum_case{"burst_mode_select", 1, {1, 0}}}) {
        auto calls = calls_computing(c.name);
        auto& v = compute(c.name);
        EXPECT_EQ(type_of(v).type_code.get(), 4) << c.name;
        EXPECT_EQ(type_of(v).max_enum_value.get(), c.largest) << c.name;
        EXPECT_EQ(enum_values(v), c.values) << c.name;
        // The largest value has to be set before the first entry is added. If SetMaxEnumValue is
        // missing, its position is the end and the comparison fails.
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), "DDTypeSpec.SetMaxEnumValue") <
                    std::find(calls.begin(), calls.end(), "DDTypeSpec.AddEnumValue"))
            << c.name;
    }
    EXPECT_EQ(entries_of("manufacturer_id"), (std::vector<entry_row>{{158, "Korvanta|kt|.b.Korvanta.e.", ""}}));
    EXPECT_EQ(entries_of("device_type"), (std::vector<entry_row>{{212, "QRV410", ""}}));
}

// ---- Texts

// The language tags of a multi-language text, in order; no section may be empty.
std::vector<std::string> section_tags(const std::string& text) {
    std::vector<std::string> tags;
    // Only a bar at position 0 fails here. A text without any bar gives `npos`, passes, and yields
    // an empty tag list.
    EXPECT_NE(text.find('|'), 0u) << "empty default section: " << text;
    // In "No|fr|Non|de|Nein" the first bar is at 2, the tag at 3 and 4, the closing bar at 5 and
    // the text from 6. Searching on from `at + 4` skips the closing bar and finds the next section
    // at 9.
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 4)) {
        // The length test comes first and guards the two index accesses after it. A bar at `at +
        // 4` would mean that the section has no text.
        EXPECT_TRUE(at + 4 < text.size() && text[at + 3] == '|' && text[at + 4] != '|') << "at " << at << ": " << text;
        tags.push_back(text.substr(at + 1, 2));
    }
    return tags;
}

TEST_F(universal_test, help_texts_carry_the_language_sections_each_variable_has) {
    const std::vector<std::string> all = {"fr", "de", "kt"};
    const std::vector<std::string> no_kt = {"fr", "de"};
    for (const char* name :
         {"comm_status", "device_status", "xmtr_specific_status_0", "manufacturer_id", "device_type",
          "request_preambles", "universal_revision", "transmitter_revision", "software_revision", "hardware_revision",
          "physical_signaling_code", "device_id", "final_assembly_number", "write_protect", "private_label_distributor",
          "tag", "message", "descriptor", "date", "polling_address", "response_preambles", "burst_command_number",
          "burst_mode_select"})
        EXPECT_EQ(section_tags(compute(name).help.get()), all) << name;
    for (const char* name : {"response_code", "device_flags"}) EXPECT_EQ(section_tags(compute(name).help.get()), no_kt) << name;
    // These two variables get no label assignment at all, so an empty label that was explicitly
    // set would fail as well.
    for (const char* name : {"response_code", "comm_status"}) EXPECT_FALSE(compute(name).label.touched()) << name;
}

}  // namespace
}  // namespace module_test

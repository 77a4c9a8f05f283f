// Diagnosis, simulation, lock and host-side variables through the module's exports: the shared
// diagnosis rows, handling under the write protection rule, exact limit kinds, validity, action
// lists, the host enumerations and the texts copied from a code table.
#include <string>
#include <vector>

#include "variable_fixture.h"

namespace module_test {
namespace {

using namespace refhost;

// Variables are computed by name and the attributes left on them are compared with expected
// values: enumeration entries, limits, validity, action lists, labels and help. The helpers copy
// entry texts and method names out of a computed variable into plain strings, so the results of
// several computes can be compared side by side. Many tests loop over a table of rows and stream
// the variable's name into the expectation, so that a failure identifies its row. ASSERT checks
// come before indexing or dereferencing, since an EXPECT lets the test run on.
struct entry_text {
    LONG value;
    std::string description;
    std::string help;
    // Compares value, description and help together, so comparing two entries covers the whole
    // row.
    bool operator==(const entry_text&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// entry_text; failures then show the texts instead of raw bytes.
void PrintTo(const entry_text& e, std::ostream* out) { *out << e.value << " \"" << e.description << "\" \"" << e.help << '"'; }

class diagnosis_and_host_variables_test : public variable_test {
protected:
    // Keeps the order of enum_values, which lets callers compare two enumerations position by
    // position.
    static std::vector<entry_text> entries_of(DDVariable& v) {
        std::vector<entry_text> out;
        for (const auto& e : type_of(v).enum_values)
            out.push_back({e.key, e.entry->description.get(), e.entry->help.get()});
        return out;
    }
    // A missing value is reported as a non-fatal failure and yields an empty string, so callers
    // that look into the text must check for empty first.
    static std::string description_of(DDVariable& v, LONG value) {
        for (const auto& e : type_of(v).enum_values)
            if (e.key == value) return e.entry->description.get();
        ADD_FAILURE() << "no entry " << value;
        return {};
    }
    // Handling as handling_of gives it, or "untouched" where the procedure set none.
    static std::vector<std::string> method_names(const attribute<com_ptr<DDItemRefList>>& list) {
        std::vector<std::string> names;
        // An untouched list returns no names, so an empty expectation in the tests matches a list
        // that was never set as well as one set without entries.
        if (!list.touched()) return names;
        for (const auto& ref : list.get()->entries) {
            EXPECT_EQ(ref->kind.get(), kind_method) << ref->name.get();
            names.push_back(ref->name.get());
        }
        return names;
    }
};

// Order matters: the tests compare whole vectors, and the last code, 203, is also the largest
// value expected where no simulation entry is added.
const std::vector<LONG> device_codes = {0, 10, 11, 12, 13, 14, 106, 201, 202, 203};

// Takes its argument by value, so the shared device_codes stay unchanged. The simulation code 1000
// goes to the end, where the tests look for it with back().
std::vector<LONG> with_simulation(std::vector<LONG> codes) {
    codes.push_back(1000);
    return codes;
}

TEST_F(diagnosis_and_host_variables_test, diagnosis_enumerations_list_the_device_codes_in_order) {
    struct enumeration_case {
        const char* name;
        std::vector<LONG> values;
        LONG largest;
    };
    for (const enumeration_case& c : {enumeration_case{"diagnostic_code", with_simulation(device_codes), 1000},
                                      enumeration_case{"last_diagnostic_code", device_codes, 203},
                                      enumeration_case{"ne107_diagnostic", with_simulation(device_codes), 1000}}) {
        auto& v = compute(c.name);
        EXPECT_EQ(type_of(v).type_code.get(), 4) << c.name;
        EXPECT_EQ(type_of(v).size.get(), 2) << c.name;
        // The largest value is an attribute of its own beside the entries: 1000 with the
        // simulation entry, 203 without it.
        EXPECT_EQ(type_of(v).max_enum_value.get(), c.largest) << c.name;
        EXPECT_EQ(enum_values(v), c.values) << c.name;
    }
}

TEST_F(diagnosis_and_host_variables_test, diagnosis_enumerations_share_the_device_rows_and_differ_only_in_the_simulation_text) {
    auto diagnostic = entries_of(compute("diagnostic_code"));
    auto last = entries_of(compute("last_diagnostic_code"));
    auto ne107 = entries_of(compute("ne107_diagnostic"));
    // Sizes are fixed before the loop indexes all three vectors: 11 entries with the simulation
    // row, 10 for last_diagnostic_code.
    ASSERT_EQ(diagnostic.size(), device_codes.size() + 1);
    ASSERT_EQ(ne107.size(), diagnostic.size());
    ASSERT_EQ(last.size(), device_codes.size());
    for (std::size_t i = 0; i < device_codes.size(); ++i) {
        EXPECT_EQ(last[i], diagnostic[i]);
        EXPECT_EQ(ne107[i], diagnostic[i]);
    }
    // The loop above covered the ten shared rows, so back() is the remaining row, the one for code
    // 1000.
    const entry_text& simulation = diagnostic.back();
    const entry_text& ne107_simulation = ne107.back();
    EXPECT_EQ(simulation.help, ne107_simulation.help);
    EXPECT_NE(simulation.description, ne107_simulation.description);
    EXPECT_FALSE(simulation.description.empty());
    EXPECT_FALSE(ne107_simulation.description.empty());
}

TEST_F(diagnosis_and_host_variables_test, limits_are_passed_as_variants_of_their_exact_kind) {
    struct limit_case {
        const char* name;
        VARTYPE kind;
        double min;
        double max;
    };
    // simulation_mode is set to 1 for all rows, although it matters to simulation_value, whose
    // validity depends on it.
    for (const limit_case& c : {limit_case{"simulation_value", VT_R8, 3.58, 21.7}, limit_case{"default_values", VT_I2, 0, 9999},
                                limit_case{"security_locking", VT_I2, 0, 9990},
                                limit_case{"XDLsingleStorage__security_locking_OFFLINE", VT_I2, 0, 9990}}) {
        auto& type = type_of(compute(c.name, {{"simulation_mode", 1}}));
        // Limits are stored by index and at(0) throws when the key is missing, so presence is
        // asserted first.
        ASSERT_EQ(type.min_values.count(0), 1u) << c.name;
        ASSERT_EQ(type.max_values.count(0), 1u) << c.name;
        const VARIANT& min = type.min_values.at(0).get();
        const VARIANT& max = type.max_values.at(0).get();
        EXPECT_EQ(min.vt, c.kind) << c.name;
        EXPECT_EQ(max.vt, c.kind) << c.name;
        // The variant's kind decides which union member may be read. The comparison is exact on
        // purpose: 3.58 passed through a float would come back as about 3.5799999 and fail.
        if (c.kind == VT_R8) {
            EXPECT_EQ(min.dblVal, c.min) << c.name;
            EXPECT_EQ(max.dblVal, c.max) << c.name;
        } else {
            EXPECT_EQ(min.iVal, c.min) << c.name;
            EXPECT_EQ(max.iVal, c.max) << c.name;
        }
    }
}

TEST_F(diagnosis_and_host_variables_test, simulation_value_applies_only_while_the_output_is_simulated) {
    for (long mode : {0L, 1L}) {
        // Both starting states are tried, so the procedure has to set validity in each direction;
        // leaving the old value in place would fail two of the four combinations.
        for (bool before : {false, true})
            EXPECT_EQ(validity("simulation_value", {{"simulation_mode", mode}}, before), mode == 1)
                << "simulation_mode " << mode << ", valid before " << before;
        // Validity is checked a second time on the full attribute computation, which must agree
        // with the separate validity request.
        EXPECT_EQ(compute("simulation_value", {{"simulation_mode", mode}}).validity.get(), mode == 1)
            << "attributes with simulation_mode " << mode;
    }
}

TEST_F(diagnosis_and_host_variables_test, always_valid_host_variables_are_valid_after_every_request_and_read_nothing) {
    for (const char* name : {"XDLsingleStorage__security_locking_OFFLINE", "__XDLsingleStorage_DeviceWasLockedBeforeDownload",
                             "__XDLsingleStorage_DownloadActive", "__XDLsingleStorage_DTMWasLockedBeforeDownload",
                             "__XDL__INVOKEFUNCTIONID"}) {
        for (bool before : {false, true}) {
            std::vector<std::string> calls;
            calls = calls_of(traced([&] { EXPECT_TRUE(validity(name, {}, before)) << name << ", valid before " << before; }));
            // Comparing the complete call list is what proves that nothing is read: a lookup of
            // another variable would show up as an additional call.
            EXPECT_EQ(calls, (std::vector<std::string>{"DDVariable.SetValidity", "DDVariable.Validity"})) << name;
        }
    }
}

TEST_F(diagnosis_and_host_variables_test, action_lists_name_the_methods_in_the_order_the_host_runs_them) {
    struct actions_case {
        const char* name;
        std::vector<std::string> post_read;
        std::vector<std::string> post_edit;
    };
    // Names are compared in sequence, so for kv_serial_no the firmware method must come before the
    // product code method. The empty braces state that the other list names no method.
    for (const actions_case& c : {
             actions_case{"kv_serial_no", {"post_read_firmware_version", "method_loc_product_code"}, {}},
             actions_case{"diagnostic_code", {"merge_diagnostic_code_and_simulation_mode"}, {}},
             actions_case{"XDLsingleStorage__security_locking_OFFLINE", {}, {"post_edit_security_locking_OFFLINE"}},
         }) {
        auto& v = compute(c.name);
        EXPECT_EQ(method_names(v.post_read_actions), c.post_read) << c.name;
        EXPECT_EQ(method_names(v.post_edit_actions), c.post_edit) << c.name;
    }
}

TEST_F(diagnosis_and_host_variables_test, host_enumerations_keep_their_entry_order_and_sizes) {
    struct enumeration_case {
        const char* name;
        SHORT size;
        LONG largest;
        std::vector<LONG> values;
    };
    // Neither order nor size can be derived from the values: __XDL__RefreshOnConnect lists 1
    // before 0, __XDL__InterfaceVersion starts with its largest value 252, and __XDL__DynAvailTime
    // takes 2 bytes although 60 would fit in one.
    for (const enumeration_case& c : {
             enumeration_case{"__XDL__OnlineMode", 1, 2, {0, 1, 2}},
             enumeration_case{"__XDL__DynAvailTime", 2, 60, {0, 5, 10, 20, 30, 60}},
             enumeration_case{"__XDL__StaticAvailTime", 2, 3600, {0, 120, 300, 600, 1200, 1800, 3600}},
             enumeration_case{"__XDL__RefreshOnConnect", 1, 1, {1, 0}},
             enumeration_case{"__XDL__InterfaceVersion", 1, 252, {252, 0, 1}},
             enumeration_case{"__XDL__PatchRev", 1, 0, {0}},
             enumeration_case{"__XDL__abort_process", 1, 5, {0, 1, 2, 3, 4, 5}},
             enumeration_case{"__XDLsingleStorage_write_protect_offline", 1, 1, {0, 1}},
         }) {
        auto& v = compute(c.name);
        EXPECT_EQ(type_of(v).type_code.get(), 4) << c.name;
        EXPECT_EQ(type_of(v).size.get(), c.size) << c.name;
        EXPECT_EQ(type_of(v).max_enum_value.get(), c.largest) << c.name;
        EXPECT_EQ(enum_values(v), c.values) << c.name;
    }
}

TEST_F(diagnosis_and_host_variables_test, only_refresh_on_connect_ends_its_no_refresh_text_with_a_blank) {
    std::string dynamic = description_of(compute("__XDL__DynAvailTime"), 0);
    std::string static_ = description_of(compute("__XDL__StaticAvailTime"), 0);
    std::string on_connect = description_of(compute("__XDL__RefreshOnConnect"), 0);
    // Calling back() on an empty string is undefined, so the test stops here if the entry was not
    // found.
    ASSERT_FALSE(dynamic.empty());
    EXPECT_NE(dynamic.back(), ' ');
    EXPECT_EQ(static_, dynamic);
    // Exactly one blank is appended; this also pins the rest of the text to the wording of the
    // other two variables.
    EXPECT_EQ(on_connect, dynamic + " ");
}

TEST_F(diagnosis_and_host_variables_test, refresh_on_connect_help_has_three_crlf_lines_in_each_section) {
    std::string help = compute("__XDL__RefreshOnConnect").help.get();
    // The help text holds a first section, then the marker |de| and a second section. The marker
    // is four characters long, hence tag + 4 for the start of the second part.
    std::size_t tag = help.find("|de|");
    ASSERT_NE(tag, std::string::npos);
    EXPECT_EQ(help.find('|', tag + 4), std::string::npos) << "a section beyond de";
    for (std::string section : {help.substr(0, tag), help.substr(tag + 4)}) {
        std::vector<std::string> lines;
        // Splits at each CRLF and keeps the remainder as the last line. For "a\r\nb" the first end
        // is 1, start moves to 3, and "b" is added before the loop ends. A trailing CRLF would
        // therefore count as an extra, empty line.
        for (std::size_t start = 0;;) {
            std::size_t end = section.find("\r\n", start);
            lines.push_back(section.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        ASSERT_EQ(lines.size(), 3u) << section;
        for (const std::string& line : lines) {
            EXPECT_FALSE(line.empty()) << section;
            // Splitting removed the CRLF pairs, so a CR or LF still inside a line was not part of
            // a pair.
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone line break in: " << line;
        }
    }
}

TEST_F(diagnosis_and_host_variables_test, host_side_copies_show_the_texts_of_their_device_variables) {
    struct copy_case {
        const char* copy;
        const char* original;
        bool same_help;
    };
    // The last column tells whether help must match too; for the offline locking variable just the
    // label is compared.
    for (const copy_case& c : {copy_case{"XDLsingleStorage__security_locking_OFFLINE", "security_locking", false},
                               copy_case{"__XDL__XDLsingleStorage_loc_product_code", "product_code", true},
                               copy_case{"__XDL__XDLsingleStorage_local_firmware_version", "software_version", true},
                               copy_case{"__XDLsingleStorage_write_protect_offline", "write_protect", true}}) {
        auto& copy = compute(c.copy);
        // Label, help and the touched state are copied before the second compute, so the
        // comparison does not depend on what that call does to the object behind the first
        // reference.
        std::string label = copy.label.get(), help = copy.help.get();
        bool help_set = copy.help.touched();
        auto& original = compute(c.original);
        EXPECT_EQ(label, original.label.get()) << c.copy;
        if (c.same_help) {
            // Comparing touched separates a help text that was never set from one set to an empty
            // string, which the text comparison alone would treat as equal.
            EXPECT_EQ(help_set, original.help.touched()) << c.copy;
            EXPECT_EQ(help, original.help.get()) << c.copy;
        }
    }
}

TEST_F(diagnosis_and_host_variables_test, invoke_function_id_gets_a_new_integer_type_description) {
    auto& v = compute("__XDL__INVOKEFUNCTIONID");
    // The touched mark shows that the procedure assigned a type description itself; the values
    // below could otherwise come from one that was already there.
    EXPECT_TRUE(v.type_spec.touched()) << "the type description was not replaced";
    EXPECT_EQ(type_of(v).type_code.get(), 2);
    EXPECT_EQ(type_of(v).size.get(), 1);
    EXPECT_EQ(type_of(v).display_format.get(), "%G");
    EXPECT_EQ(type_of(v).edit_format.get(), "%G");
}

TEST_F(diagnosis_and_host_variables_test, write_protect_offline_takes_its_entry_texts_from_the_code_table) {
    auto source = entries_of(compute("write_protect_code"));
    auto copied = entries_of(compute("__XDLsingleStorage_write_protect_offline"));
    // The copy has two entries, while the number in the source table is left open; each copied
    // entry is looked up there by value, not by position.
    ASSERT_EQ(copied.size(), 2u);
    for (const entry_text& entry : copied) {
        EXPECT_TRUE(entry.help.empty()) << entry.value;
        bool found = false;
        for (const entry_text& original : source)
            if (original.value == entry.value) {
                found = true;
                EXPECT_EQ(entry.description, original.description) << entry.value;
            }
        // Without this flag a value absent from the source table would pass unnoticed, because the
        // description check would never run for it.
        EXPECT_TRUE(found) << "write_protect_code has no entry " << entry.value;
    }
}

// The array's elements come with the array procedures; until then the element walk finds no list
// and the compute fails after these steps, so only the steps before it are stated here.
TEST_F(diagnosis_and_host_variables_test, variable_array_index_selects_over_variable_array_val_with_a_new_value_list) {
    // The attributes are read from the fixture's object afterwards, which keeps what was set on it
    // before the compute ended.
    compute_into("variable_array_index");
    auto& type = type_of(*object);
    EXPECT_EQ(object->label.get(), "");
    EXPECT_EQ(type.type_code.get(), 6);
    EXPECT_EQ(type.size.get(), 1);
    // Touched is asserted before the pointer, and the pointer before it is dereferenced, so each
    // way of being missing fails on its own line.
    ASSERT_TRUE(type.indexed_array.touched());
    ASSERT_TRUE(type.indexed_array.get());
    EXPECT_EQ(type.indexed_array.get()->name(), "variable_array_val");
    EXPECT_TRUE(type.index_values.touched()) << "no new index value list installed";
    ASSERT_TRUE(type.index_values.get());
    // The 32 device parameter numbers, in the array's element order, each a 16-bit integer.
    std::vector<SHORT> values;
    for (const auto& value : type.index_values.get()->entries) {
        // The kind is checked next to the read because iVal is meaningful just for a VT_I2
        // variant.
        EXPECT_EQ(value.type(), VT_I2);
        values.push_back(value.get().iVal);
    }
    // The runs are 1 to 5, 32 to 40, 48 to 52, 144 to 153 and 162 to 164, that is 5 + 9 + 5 + 10 +
    // 3 = 32 numbers. A changed order fails as well as a missing number.
    EXPECT_EQ(values, (std::vector<SHORT>{1,  2,  3,  4,  5,   32,  33,  34,  35,  36,  37,  38,  39,  40,  48,  49,
                                          50, 51, 52, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 162, 163, 164}));
}

}  // namespace
}  // namespace module_test

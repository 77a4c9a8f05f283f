// The device's HART commands through ComputeCmdAttrs: items in wire order and the calls that put
// them there, masks and qualifiers, the parameter commands per selected parameter, reference
// failures, response codes, repeated and failing computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refhost/commands.h"
#include "refhost/menus_and_relations.h"
#include "variable_fixture.h"

namespace module_test {
namespace {

using refhost::i32;
using refhost::object_value;
using refhost::trace_value;

// Runs HART commands through the model and turns the resulting host objects into short strings
// that tests can compare. compute_command creates an object and computes it once; compute_again
// repeats the compute on that same object, which tests use for tracing and for repeated computes.
class command_test : public variable_test {
protected:
    // A fresh command object of that name, computed in the state.
    refhost::DDHartCommand& compute_command(const char* name, state values = {}) {
        // The state is set before the compute because the parameter commands read the selected
        // index while they are built. An empty state leaves earlier values standing:
        // parameter_commands selects a parameter for its first command and relies on it for the
        // second.
        set_state(values);
        auto created = host.create_item(name, host::item_kind::command);
        // Holds a COM reference to the new object after created goes out of scope. The next
        // compute_command replaces it, so a test should finish with the returned object before
        // computing another command.
        command_interface = created.query<IDDHartCommand>();
        // This is already the first compute: a later compute_again on the same object adds a
        // second transaction instead of starting afresh.
        EXPECT_EQ(compute_again(name), S_OK) << name << ": " << take_error_info().description;
        return *refhost::object_of<refhost::DDHartCommand>(created.get());
    }
    // ComputeCmdAttrs on the object last computed.
    HRESULT compute_again(const char* name) {
        // bstr_name owns the string and raw only borrows it for the call, so bstr_name must
        // outlive ComputeCmdAttrs. in is likewise borrowed from command_interface and is not
        // released here.
        auto bstr_name = text(name);
        BSTR raw = bstr_name.get();
        IDDHartCommand* in = command_interface.get();
        IDDHartCommand* out = nullptr;
        HRESULT hr = model->ComputeCmdAttrs(&host.kernel(), &host.component_model(), &raw, &in, &out);
        // An interface returned through an out parameter carries a reference of its own by COM
        // rules. The tests look at the object through command_interface, so this one is given back
        // at once, also when the call failed but still set it.
        if (out) out->Release();
        return hr;
    }

    // A computed list in wire order, one word per item: the variable's name, "=254" for a
    // constant, "-" for an item without reference; "&248" for a mask, "+info" and "+index" for
    // the qualifiers.
    static std::string items_of(const refhost::DDDataItemList* list) {
        // A list that was not installed reads differently from an empty one, which gives "".
        if (!list) return "(no list)";
        std::string words;
        for (const auto& item : list->entries) {
            if (!words.empty()) words += ' ';
            // A constant has no reference, mask or qualifiers to print, so it is finished here,
            // before the reference is looked at.
            if (*item->kind == host::code_of(host::data_item_kind::constant)) {
                words.append("=").append(std::to_string(item->constant->get().iVal));
                continue;
            }
            const refhost::DDItemRef* ref = item->reference->get();
            words += ref ? *ref->name : "-";
            // A reference to something other than a variable adds its kind to the word, so an item
            // with the right name but the wrong kind still fails the comparison.
            if (ref && *ref->kind != kind_variable) words.append("(kind ").append(std::to_string(*ref->kind)).append(")");
            // A mask of 0 is left out, so plain items read as the bare name. Mask and flags are
            // printed even when the reference is missing, which is how "-+info" comes about.
            if (*item->mask != 0) words.append("&").append(std::to_string(*item->mask));
            if (*item->info_flag) words += "+info";
            if (*item->index_flag) words += "+index";
        }
        return words;
    }
    static const refhost::DDTransaction& transaction_of(const refhost::DDHartCommand& command, std::size_t position = 0) {
        // at() throws for a position that does not exist, so a missing transaction fails the test
        // instead of reading out of bounds. After a second compute the newer transaction is at
        // position 1, while the default 0 still gives the first.
        return *command.transactions->entries.at(position).get();
    }
    static std::string request_of(const refhost::DDHartCommand& command) { return items_of(transaction_of(command).request->get()); }
    static std::string reply_of(const refhost::DDHartCommand& command) { return items_of(transaction_of(command).reply->get()); }
    static std::vector<SHORT> codes_of(const refhost::DDHartCommand& command) {
        std::vector<SHORT> codes;
        for (const auto& code : command.response_codes->get()->entries) codes.push_back(*code->code);
        return codes;
    }
    static const refhost::DDResponseCode& code_entry(const refhost::DDHartCommand& command, SHORT wanted) {
        for (const auto& code : command.response_codes->get()->entries)
            if (*code->code == wanted) return *code.get();
        // Thrown because a reference can't stand for "not found"; the message names the code, and
        // the exception fails the running test.
        throw std::runtime_error(std::string("no response code ").append(std::to_string(wanted)));
    }

    // The registered array, computed, for tests that take an element away.
    refhost::DDArray& computed_array(const char* name) {
        refhost::item_object* found = host.find(name, host::item_kind::array);
        EXPECT_NE(found, nullptr) << name;
        // Computed first so that the elements exist and can be altered. Tests change them before
        // computing a command and expect its references to be resolved against the altered array.
        host.compute(*found);
        // The cast relies on the lookup above, which asked for an item of kind array.
        return *static_cast<refhost::DDArray*>(found);
    }

    // The object compute_again works on. A test may put in a fresh object itself when it needs one
    // that has not been computed yet.
    com_ptr<IDDHartCommand> command_interface;
};

// ---- every command against its layout

struct command_case {
    // One command as it must come out. request and reply use the notation of items_of; reply
    // leaves out the two status items that open every reply, and the test puts them in front.
    // codes lists the response codes in the order they are added.
    const char* name;
    SHORT number;
    host::command_operation operation;
    const char* request;
    const char* reply;
    std::vector<SHORT> codes;
};

const char* const status = "response_code device_status";

class every_command : public command_test, public ::testing::WithParamInterface<command_case> {};

TEST_P(every_command, has_its_number_operation_items_and_response_codes) {
    const command_case& expected = GetParam();
    auto& command = compute_command(expected.name);
    EXPECT_EQ(*command.number, expected.number);
    EXPECT_EQ(*command.operation, host::code_of(expected.operation));
    // The object is new, so one compute must leave exactly one transaction; the helpers below read
    // that one.
    ASSERT_EQ(command.transactions->entries.size(), 1u);
    EXPECT_EQ(*transaction_of(command).number, 0);
    EXPECT_EQ(request_of(command), expected.request);
    // The space is added only when more items follow: for reset_configuration_change_flag, whose
    // reply has none, the expected text is the two status names with no trailing space.
    EXPECT_EQ(reply_of(command), std::string(status) + (*expected.reply ? " " : "") + expected.reply);
    EXPECT_EQ(codes_of(command), expected.codes);
    for (const auto& code : command.response_codes->get()->entries) EXPECT_EQ(*code->help, "") << "code " << *code->code;
    // An unresolved reference sends a message to the host, so an empty list means that the
    // references of this command were all resolved.
    EXPECT_TRUE(host.messages().empty());
}

using enum host::command_operation;
// The two masks divide a byte without overlap: 248 is bits 3 to 7 and 7 is bits 0 to 2, together
// 255. Both commands that read the identifier share this reply.
const char* const unique_identifier_reply =
    "=254 manufacturer_id device_type request_preambles universal_revision transmitter_revision software_revision "
    "hardware_revision&248 physical_signaling_code&7 device_flags device_id";

// The lambda at the end names each case after its command. GoogleTest requires such names to be
// unique and made of letters, digits and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(
    commands, every_command,
    ::testing::Values(
        command_case{"read_unique_identifier", 0, read, "", unique_identifier_reply, {0, 6, 16}},
        command_case{"read_pv", 1, read, "", "measured_unit measured_temp", {0, 6, 8, 16}},
        command_case{"read_pv_current_and_percent_range", 2, read, "", "output_current percent_range", {0, 6, 8, 16}},
        command_case{"read_dynamic_variables_and_pv_current", 3, read, "",
                     "output_current measured_unit measured_temp unit temp_compensation", {0, 6, 8, 16}},
        command_case{"write_polling_address", 6, write, "polling_address", "polling_address", {0, 2, 5, 6, 7, 16}},
        command_case{"read_unique_identifier_with_tag", 11, command, "tag", unique_identifier_reply, {0, 5, 6, 16}},
        command_case{"read_message", 12, read, "", "message", {0, 6, 16}},
        command_case{"read_tag_descriptor_date", 13, read, "", "tag descriptor date", {0, 6, 16}},
        command_case{"read_pv_sensor_info", 14, read, "",
                     "byte_vuoto byte_vuoto sensor_type measured_unit sensor_upper_limit sensor_lower_limit sensor_minimum_span",
                     {0, 6, 16}},
        command_case{"read_pv_output_info", 15, read, "",
                     "alarm_selection input_transfer_function measured_unit matrix_20ma_value matrix_4ma_value input_filter "
                     "write_protect private_label_distributor",
                     {0, 6, 16}},
        command_case{"read_final_assembly_number", 16, read, "", "final_assembly_number", {0, 6, 16}},
        command_case{"write_message", 17, write, "message", "message", {0, 5, 6, 7, 16}},
        command_case{"write_tag_descriptor_date", 18, write, "tag descriptor date", "tag descriptor date", {0, 5, 6, 7, 16}},
        command_case{"write_final_assembly_number", 19, write, "final_assembly_number", "final_assembly_number", {0, 5, 6, 7, 16}},
        command_case{"write_pv_damping_value", 34, write, "input_filter", "input_filter", {0, 3, 4, 5, 6, 7, 8, 16}},
        command_case{"reset_configuration_change_flag", 38, command, "", "", {0, 6, 7, 16}},
        command_case{"enter_exit_fixed_pv_current_mode", 40, command, "output_current", "output_current", {0, 3, 4, 5, 6, 7, 11, 16}},
        command_case{"write_pv_units", 44, write, "measured_unit", "measured_unit", {0, 2, 5, 6, 7, 16}},
        command_case{"read_additional_transmitter_status", 48, read, "", "xmtr_specific_status_0", {0, 6, 8, 16}},
        command_case{"write_number_of_response_preambles", 59, write, "response_preambles", "response_preambles", {0, 3, 4, 5, 6, 7, 16}},
        command_case{"write_burst_command_number", 108, write, "burst_command_number", "burst_command_number", {0, 2, 5, 6, 7, 16}},
        command_case{"burst_mode_control", 109, write, "burst_mode_select", "burst_mode_select", {0, 2, 5, 6, 7, 16}},
        // The factory state selects parameter 1.
        command_case{"read_unit_parameter", 144, read, "variable_array_index+info+index",
                     "variable_array_index unit temp_compensation", {0, 2, 5}},
        command_case{"write_unit_parameter", 145, write, "variable_array_index+info+index unit+info temp_compensation",
                     "variable_array_index unit temp_compensation", {0, 2, 3, 4, 5, 7, 8, 9, 16}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the calls that build a command

TEST_F(command_test, reply_items_are_added_last_first_each_in_front_after_an_empty_request) {
    compute_command("read_unique_identifier");
    // Traces a second compute of the same object; compute_command has already set
    // command_interface, which compute_again needs.
    auto entries = traced([&] { compute_again("read_unique_identifier"); });
    std::vector<std::string> calls = calls_of(entries);

    // The empty request list is installed before the reply list.
    auto request = std::find(calls.begin(), calls.end(), "DDTransaction.SetRequest");
    auto reply = std::find(calls.begin(), calls.end(), "DDTransaction.SetReply");
    ASSERT_NE(request, calls.end());
    EXPECT_LT(request, reply);
    // No Add between the two calls shows that the request list stays empty.
    EXPECT_EQ(std::count(request, reply, "DDDataItemList.Add"), 0);

    // Each Add passes the item, Before 1 and After 0; the references come last to first.
    std::vector<std::string> referenced;
    std::vector<trace_value> kinds;
    for (const auto& entry : entries) {
        if (entry.class_name == "DDDataItemList" && entry.op == "Add") {
            // With Before 1 each item goes in front of the first, so adding from last to first
            // leaves the list in wire order: adding C, then B, then A reads A B C.
            EXPECT_EQ(entry.args, (std::vector<trace_value>{object_value("DDDataItem"), i32(1), i32(0)}));
        }
        if (entry.class_name == "DDDataItem" && entry.op == "SetReference")
            referenced.push_back(entry.args.at(0).get_if<refhost::trace_ref>()->name);
        if (entry.class_name == "DDDataItem" && entry.op == "SetKind") kinds.push_back(entry.args.at(0));
    }
    EXPECT_EQ(referenced, (std::vector<std::string>{"device_id", "device_flags", "physical_signaling_code", "hardware_revision",
                                                    "software_revision", "transmitter_revision", "universal_revision",
                                                    "request_preambles", "device_type", "manufacturer_id", "device_status",
                                                    "response_code"}));
    // Twelve references and the constant, which is tenth from the end.
    std::vector<trace_value> expected_kinds(13, i32(1));
    // The constant is at position 2 of the thirteen items in wire order, counting from 0 after the
    // two status items. Added last first, it comes at index 12 - 2 = 10.
    expected_kinds[10] = i32(0);
    EXPECT_EQ(kinds, expected_kinds);
    // Twelve calls for twelve references, although only two of them have a mask other than 0: the
    // mask is set explicitly even when it is 0.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DDDataItem.SetMask"), 12) << "no mask call on the constant";
}

TEST_F(command_test, a_data_item_is_set_kind_reference_mask_then_qualifiers) {
    compute_command("read_unit_parameter");
    std::vector<std::string> item_calls;
    // Only calls on data items are kept; calls on lists and transactions between them would
    // otherwise break up the sequence being compared.
    for (const auto& entry : traced([&] { compute_again("read_unit_parameter"); }))
        if (entry.class_name == "DDDataItem") item_calls.push_back(entry.op);
    // The request's index item comes first.
    ASSERT_GE(item_calls.size(), 6u);
    // The first six calls belong to one item because the request holds a single item and is built
    // before the reply. That item has both qualifiers, so it shows the complete order.
    EXPECT_EQ(std::vector<std::string>(item_calls.begin(), item_calls.begin() + 6),
              (std::vector<std::string>{"CreateInstance", "SetKind", "SetReference", "SetMask", "SetInfoFlag", "SetIndexFlag"}));
}

TEST_F(command_test, the_response_codes_come_after_the_transaction_each_set_fully_before_it_is_added) {
    compute_command("read_pv");
    std::vector<std::string> calls = calls_of(traced([&] { compute_again("read_pv"); }));
    auto added = std::find(calls.begin(), calls.end(), "DDTransactionList.Add");
    auto installed = std::find(calls.begin(), calls.end(), "DDHartCommand.SetResponseCodes");
    ASSERT_NE(added, calls.end());
    EXPECT_LT(added, installed);
    // Takes everything after the list is installed, so the comparison also proves that nothing
    // else follows. The list is installed empty and then filled: for each code the command is
    // asked for its list again before the Add.
    std::vector<std::string> tail(installed + 1, calls.end());
    std::vector<std::string> one_code = {"DDResponseCode.CreateInstance", "DDResponseCode.SetCode",        "DDResponseCode.SetType",
                                         "DDResponseCode.SetDescription", "DDResponseCode.SetHelp",
                                         "DDHartCommand.ResponseCodes",   "DDResponseCodeList.Add"};
    std::vector<std::string> four_codes;
    // read_pv has the four codes 0, 6, 8 and 16, hence four rounds of seven calls.
    for (int i = 0; i < 4; ++i) four_codes.insert(four_codes.end(), one_code.begin(), one_code.end());
    EXPECT_EQ(tail, four_codes);
}

TEST_F(command_test, computing_one_object_twice_leaves_two_transactions_and_the_second_code_list) {
    auto& command = compute_command("write_pv_units");
    // Kept only to compare addresses; it is not dereferenced after the second compute, which
    // installs a new list.
    const refhost::DDResponseCodeList* first_codes = command.response_codes->get();
    ASSERT_EQ(compute_again("write_pv_units"), S_OK);
    ASSERT_EQ(command.transactions->entries.size(), 2u);
    EXPECT_EQ(*transaction_of(command, 0).number, 0);
    EXPECT_EQ(*transaction_of(command, 1).number, 0);
    EXPECT_NE(command.response_codes->get(), first_codes);
    // Six codes and not twelve: transactions are appended to the existing list, whereas the
    // response codes start again in a new one.
    EXPECT_EQ(command.response_codes->get()->entries.size(), 6u);
}

TEST_F(command_test, a_failing_host_call_fails_the_compute_and_keeps_what_was_set) {
    compute_command("write_polling_address");
    // Calls 1 and 2 are SetNumber and SetOperation: failing the third keeps both.
    auto created = host.create_item("write_polling_address", host::item_kind::command);
    // Replaces the object that compute_command computed with an untouched one, so that the values
    // found afterwards can only come from the compute that fails.
    command_interface = created.query<IDDHartCommand>();
    host.trace().fail_call(3, E_ACCESSDENIED);
    // The host's own error code must come back unchanged, not turned into a general failure.
    EXPECT_EQ(compute_again("write_polling_address"), E_ACCESSDENIED);
    auto& command = *refhost::object_of<refhost::DDHartCommand>(created.get());
    EXPECT_EQ(*command.number, 6);
    EXPECT_EQ(*command.operation, host::code_of(write));
    // The compute stops at the failed call: no transaction is added, and the response codes, which
    // come after the transaction, are not reached.
    EXPECT_TRUE(command.transactions->entries.empty());
    EXPECT_FALSE(command.response_codes.touched());
}

// ---- response codes

TEST_F(command_test, code_8_has_the_text_and_type_of_its_command) {
    struct code_8_case {
        const char* command;
        host::response_type type;
        const char* description;
    };
    using enum host::response_type;
    // The same number has a different meaning per command, so it can't be shared like the other
    // codes. The two writes even use the same English words, yet differ in type and in whether
    // translations are given.
    const code_8_case cases[] = {
        {"read_pv", data_entry_warning, "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
        {"read_pv_current_and_percent_range", data_entry_warning,
         "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
        {"read_dynamic_variables_and_pv_current", data_entry_warning,
         "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni siltupaisimasita"},
        {"read_additional_transmitter_status", data_entry_warning,
         "Update In progress|fr|Mise à jour en cours|de|Aktualis.in Arbeit|kt|altupude-to ziltukoutyuudesu"},
        {"write_pv_damping_value", misc_warning,
         "Set to nearest possible value|fr|Prend la plus proche val possible|de|Auf nächstmögl.Wert gesetzt|kt|tikai ataini seltutosimasu"},
        {"write_unit_parameter", data_entry_warning, "Set to nearest possible value"},
    };
    for (const auto& expected : cases) {
        // code refers into the object just computed, which is replaced in the next round, so it is
        // used only within this one.
        const auto& code = code_entry(compute_command(expected.command), 8);
        EXPECT_EQ(*code.type, host::code_of(expected.type)) << expected.command;
        EXPECT_EQ(*code.description, expected.description) << expected.command;
    }
}

TEST_F(command_test, shared_response_codes_keep_their_texts_and_types) {
    // This command carries codes 0, 2, 3, 4, 5, 7, 8, 9 and 16, which covers the table below in
    // one compute. Code 8 is checked in the test above.
    auto& command = compute_command("write_unit_parameter");
    using enum host::response_type;
    const std::pair<SHORT, std::pair<host::response_type, const char*>> expected[] = {
        {0, {success, "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha arimasenn"}},
        {2, {data_entry_error, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"}},
        {3, {data_entry_error, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"}},
        {4, {data_entry_error, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"}},
        {5, {misc_error, "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes empfang|kt|tadasiku tuusinnsaremasenndesita"}},
        {7, {mode_error, "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|kakikomikinnsi mo-do"}},
        {9, {data_entry_error, "Invalid value selection"}},
        {16, {mode_error, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"}},
    };
    for (const auto& [code, type_and_text] : expected) {
        EXPECT_EQ(*code_entry(command, code).type, host::code_of(type_and_text.first)) << code;
        EXPECT_EQ(*code_entry(command, code).description, type_and_text.second) << code;
    }
    // Codes 6 and 11 are missing from write_unit_parameter, so they are read from a command that
    // has both.
    const auto& read_codes = compute_command("enter_exit_fixed_pv_current_mode");
    EXPECT_EQ(*code_entry(read_codes, 6).description, "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|fwi-rudodebaisu era-");
    EXPECT_EQ(*code_entry(read_codes, 11).description, "In multidrop mode|fr|En mode multipoint|de|Multikommunikat.|kt|marutidoroltupu mo-doni naltuteimasu");
    EXPECT_EQ(*code_entry(read_codes, 11).type, host::code_of(mode_error));
}

// ---- the parameter commands

struct parameter_case {
    // number is the value given to variable_array_index; unit and parameter are the variables that
    // the two indexed items must then refer to.
    long number;
    const char* unit;
    const char* parameter;
};

class parameter_commands : public command_test, public ::testing::WithParamInterface<parameter_case> {};

TEST_P(parameter_commands, refer_to_the_selected_parameter_and_its_unit) {
    const parameter_case& selected = GetParam();
    std::string selection = std::string(selected.unit) + " " + selected.parameter;
    // Sets the selection for both commands; the write below is computed without a state of its own
    // and has to follow the same parameter.
    auto& read = compute_command("read_unit_parameter", {{"variable_array_index", selected.number}});
    EXPECT_EQ(request_of(read), "variable_array_index+info+index");
    EXPECT_EQ(reply_of(read), "response_code device_status variable_array_index " + selection);
    auto& write = compute_command("write_unit_parameter");
    // In the request only the index and the unit carry the info qualifier, and only the index
    // carries +index; the reply repeats the same variables without qualifiers.
    EXPECT_EQ(request_of(write), "variable_array_index+info+index " + std::string(selected.unit) + "+info " + selected.parameter);
    EXPECT_EQ(reply_of(write), "response_code device_status variable_array_index " + selection);
    EXPECT_TRUE(host.messages().empty());
}

// The rows vary the type of the selected parameter. For 34 the parameter is its own unit, so its
// request reads "variable_array_index+info+index measured_unit+info measured_unit", the same
// variable twice with different qualifiers.
INSTANTIATE_TEST_SUITE_P(types, parameter_commands,
                         ::testing::Values(parameter_case{4, "unit", "ext_rj_value"},            // FLOAT
                                           parameter_case{34, "measured_unit", "measured_unit"},  // ENUMERATED, its own unit
                                           parameter_case{144, "nul_unit", "diagnostic_code"},    // 2-byte ENUMERATED
                                           parameter_case{149, "nul_unit", "default_values"},     // INTEGER
                                           parameter_case{153, "nul_unit", "security_locking"},   // UNSIGNED_INTEGER
                                           parameter_case{164, "nul_unit", "kv_serial_no"}),      // PACKED_ASCII
                         [](const auto& info) { return std::string(info.param.parameter); });

TEST_F(command_test, a_parameter_number_without_element_reports_each_item_and_leaves_it_without_reference) {
    auto& read = compute_command("read_unit_parameter", {{"variable_array_index", 6}});
    EXPECT_EQ(reply_of(read), "response_code device_status variable_array_index - -");
    // Items are built last to first, so the message for the parameter comes before the one for its
    // unit. The compute itself still succeeds.
    EXPECT_EQ(host.messages(), (std::vector<std::string>{
                                   "9e/d4/0202/QRV410_Commands_0202:  36, 43: reference evaluates to Nothing",
                                   "9e/d4/0202/QRV410_Commands_0202:  35, 44: reference evaluates to Nothing"}));

    // Messages pile up across computes, so the first two are cleared before the second command is
    // checked. Parameter 6 stays selected for it.
    host.diagnostics().messages.clear();
    auto& write = compute_command("write_unit_parameter");
    // The info qualifier is set on the unit item although its reference is missing, so a failed
    // reference does not cut short the rest of the item.
    EXPECT_EQ(request_of(write), "variable_array_index+info+index -+info -");
    EXPECT_EQ(reply_of(write), "response_code device_status variable_array_index - -");
    // Four messages here against two for the read: the write has the indexed pair in its request
    // as well as in its reply, and the request is built first.
    EXPECT_EQ(host.messages(), (std::vector<std::string>{
                                   "9e/d4/0202/QRV410_Commands_0202:  59, 43: reference evaluates to Nothing",
                                   "9e/d4/0202/QRV410_Commands_0202:  58, 44: reference evaluates to Nothing",
                                   "9e/d4/0202/QRV410_Commands_0202:  67, 43: reference evaluates to Nothing",
                                   "9e/d4/0202/QRV410_Commands_0202:  66, 44: reference evaluates to Nothing"}));
}

TEST_F(command_test, the_selected_index_is_read_afresh_once_per_indexed_item) {
    compute_command("read_unit_parameter");
    compute_command("write_unit_parameter");
    // Counts how often a compute fetches a variable's value, by the Value calls in its trace.
    auto value_reads = [&](const char* name) {
        auto calls = calls_of(traced([&] { compute_again(name); }));
        return std::count(calls.begin(), calls.end(), "DDVariable.Value");
    };
    // Two indexed items in the request and two in the reply make four reads, so the index is not
    // remembered from one item to the next. The read command has the pair only in its reply and so
    // makes two.
    EXPECT_EQ(value_reads("write_unit_parameter"), 4);
    // command_interface still holds the write command's object. The read command gets a new one,
    // and value_reads then makes the first compute on it.
    command_interface = host.create_item("read_unit_parameter", host::item_kind::command).query<IDDHartCommand>();
    EXPECT_EQ(value_reads("read_unit_parameter"), 2);
    // The same object computed after the selection changed refers to the new parameter.
    set_state({{"variable_array_index", 39}});
    ASSERT_EQ(compute_again("read_unit_parameter"), S_OK);
    auto& command = *refhost::object_of<refhost::DDHartCommand>(command_interface.get());
    // Position 1 is the transaction added by the compute after the change; the one at position 0
    // was built with the earlier selection.
    EXPECT_EQ(items_of(transaction_of(command, 1).reply->get()), "response_code device_status variable_array_index unit_ohm rtd_value_2_wire");
}

// ---- expressions through dynamic_variables that do not resolve

TEST_F(command_test, an_unresolvable_element_of_dynamic_variables_sends_one_message_per_item) {
    auto& dynamic_variables = computed_array("dynamic_variables");
    // Moving element 2 to index 20 leaves nothing at 2, the index through which the last two reply
    // items find their variables. The items ahead of them still resolve.
    for (auto& element : dynamic_variables.elements->get()->entries)
        if (*element->index == 2) element->index.set(20);
    auto& command = compute_command("read_dynamic_variables_and_pv_current");
    EXPECT_EQ(reply_of(command), "response_code device_status output_current measured_unit measured_temp - -");
    EXPECT_EQ(host.messages(), (std::vector<std::string>{"9e/d4/0202/QRV410_import_0202: 126, 64: reference evaluates to Nothing",
                                                         "9e/d4/0202/QRV410_import_0202: 125, 64: reference evaluates to Nothing"}));
}

TEST_F(command_test, a_missing_member_or_a_member_that_is_no_variable_is_reported_with_its_own_reason) {
    refhost::item_object* pv = host.find("pv", host::item_kind::collection);
    ASSERT_NE(pv, nullptr);
    // The members exist only once the collection is computed, so this has to come before they are
    // altered.
    host.compute(*pv);
    for (auto& member : static_cast<refhost::DDItemCollection*>(pv)->members->get()->entries) {
        if (*member->name == "DIGITAL_VALUE") {
            // DIGITAL_VALUE still resolves, but now to a collection, which gives the "must
            // evaluate to variable" reason. The renamed DIGITAL_UNITS is not found at all and
            // gives "evaluates to Nothing". Both items end up without a reference.
            member->item_ref->get()->name.set("sv");
            member->item_ref->get()->kind.set(kind_collection);
        }
        if (*member->name == "DIGITAL_UNITS") member->name.set("RENAMED");
    }
    auto& command = compute_command("read_pv");
    EXPECT_EQ(reply_of(command), "response_code device_status - -");
    // Raw string literals, so the doubled backslashes are really two characters in the message.
    // The value is the last reply item and is therefore reported first.
    EXPECT_EQ(host.messages(), (std::vector<std::string>{R"(00\\02\\0501\\UNIV5: 668,132: reference must evaluate to variable)",
                                                         R"(00\\02\\0501\\UNIV5: 668, 94: reference evaluates to Nothing)"}));
}

TEST_F(command_test, a_name_that_is_no_command_leaves_the_object_untouched) {
    compute_command("read_pv");
    // The trailing space makes this a different name, so names are matched exactly and not
    // trimmed. An unknown name is not an error: the result is S_OK and no call reaches the host.
    auto calls = traced([&] { EXPECT_EQ(compute_again("read_pv "), S_OK); });
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace module_test

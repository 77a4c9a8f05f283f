// The method services of a session, driven by a scripted module body: working values and what is
// committed or dropped, integer puts into FLOAT variables, the builtin that assigns ASCII
// variables, the abort controls, and SendCommand with no device connected or over a link that
// answers canned frames (busy, an error reply, garbage), with the request frame it sends.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "test_support.h"

namespace refhost_test {
namespace {

using namespace refhost;
using host::item_kind;

// The codes are kept as LONG because SetTypeCode takes them in that form; describe_variable also
// compares against them to choose a size.
constexpr LONG float_type = host::code_of(host::type_code::float_);
constexpr LONG integer_type = host::code_of(host::type_code::integer);
constexpr LONG enumerated_type = host::code_of(host::type_code::enumerated);
constexpr LONG bit_enumerated_type = host::code_of(host::type_code::bit_enumerated);
constexpr LONG ascii_type = host::code_of(host::type_code::ascii);

// A test assigns `body` and then calls run(). The host executes method "m", the fake model's
// execute hook fetches the services for that method object, and `body` plays the part of the
// method's code against them.
class method_services : public ::testing::Test {
protected:
    method_services() {
        // Describes items by name when the host asks for their attributes. Other operations and
        // other names still return S_OK, so they pass without being given a description.
        model->compute = [this](const char* op, IKernel*, const std::string& name, IUnknown* object) {
            if (std::string(op) == "ComputeVarAttrs") describe_variable(name, object);
            if (std::string(op) == "ComputeCmdAttrs" && name == "reset_configuration_change_flag") describe_command(object);
            return S_OK;
        };
        // What `body` returns becomes the result of the method, so a test makes the run fail by
        // returning a failing HRESULT. `body` gets a raw pointer, which this com_ptr keeps alive
        // for the length of the call; it must be set before the run, since calling an empty
        // std::function throws.
        model->execute = [this](IKernel*, const std::string& name, IUnknown* object, VARIANT_BOOL) {
            com_ptr<IDDMethodServices> services;
            HRESULT hr = host.component_model().MethodServices(object, text(name.c_str()).get(), services.put());
            if (FAILED(hr)) return hr;
            return body(services.get());
        };
        host.set_data_model(model);
        // Member initializers run before the constructor body, so `types` is already filled when
        // this loop registers one variable for each entry.
        for (const auto& [name, type] : types) add(name.c_str(), item_kind::variable);
        add("m", item_kind::method);
        add("reset_configuration_change_flag", item_kind::command);
        // These are the committed values the tests start from. Manufacturer 158, type 212 and id
        // 100001 are 0x9E, 0xD4 and 0x0186A1, the address bytes that the link test expects in the
        // request. The ASCII variable gets no starting value here.
        host.set_values(parse_data_set(R"({"variable_array_index": 1, "min_indicator": 25.0, "bias": 0.5,
            "manufacturer_id": 158, "device_type": 212, "device_id": 100001, "response_code": 0, "device_status": 0})", "test"));
    }

    void add(const char* name, item_kind kind) {
        com_ptr<IUnknown> object = host.create_item(name, kind);
        host.registry().add(*object_of<item_object>(object.get()));
    }

    void describe_variable(const std::string& name, IUnknown* object) {
        auto found = types.find(name);
        if (found == types.end()) return;
        auto type = make_object<DDTypeSpec>(host.context());
        type->SetTypeCode(found->second);
        // An ASCII variable holds 8 characters, just enough for " 1.01.zz"; integers get 2 bytes
        // and the other types, floats included, get 1.
        type->SetSize(found->second == ascii_type ? 8 : found->second == integer_type ? 2 : 1);
        object_of<DDVariable>(object)->SetTypeSpec(type.get());
    }

    // Command 38 as the module describes it: an action on the device, no request data; the
    // reply's two status bytes.
    void describe_command(IUnknown* object) {
        auto* command = object_of<DDHartCommand>(object);
        command->SetNumber(38);
        command->SetOperation(host::code_of(host::command_operation::command));
        auto transaction = make_object<DDTransaction>(host.context());
        // The empty request list is what makes the data byte count 0 in the expected request
        // frame.
        transaction->SetRequest(make_object<DDDataItemList>(host.context()).get());
        auto reply = make_object<DDDataItemList>(host.context());
        // The order matters: the first status byte of a reply goes to response_code and the second
        // to device_status, so a reply with 16 and 0x20 stores 16 in the former and 0x20 in the
        // latter.
        for (const char* name : {"response_code", "device_status"}) {
            auto item = make_object<DDDataItem>(host.context());
            LONG kind = host::code_of(host::data_item_kind::reference);
            item->SetKind(&kind);
            auto ref = make_object<DDItemRef>(host.context());
            ref->Init(text(name).get(), host::code_of(item_kind::variable));
            item->SetReference(ref.get());
            // Add takes the address of an interface pointer, so the pointer needs a named
            // variable; the result of get() has no address to pass.
            IDDDataItem* given = item.get();
            reply->Add(&given, nullptr, nullptr);
        }
        transaction->SetReply(reply.get());
        command->transactions->Add(transaction.get());
    }

    // Returns after `body` has finished, so checks placed after it see the final data set. A
    // failing result from `body` comes out as platform::hresult_error.
    void run() { host.execute_method(*host.find("m", item_kind::method)); }
    // Reads the host's committed value, not the working value a method sees through its services.
    // A missing variable records a test failure and yields an empty variant, static so that the
    // returned reference stays valid.
    const VARIANT& value(const char* name) {
        const platform::variant* found = host.value(name);
        EXPECT_NE(found, nullptr) << name;
        static const platform::variant none;
        return found ? found->get() : none.get();
    }

    const std::map<std::string, LONG> types = {
        {"bias", float_type}, {"min_indicator", float_type}, {"variable_array_index", integer_type},
        {"__XDL__XDLsingleStorage_loc_product_code", ascii_type}, {"manufacturer_id", enumerated_type},
        {"device_type", enumerated_type}, {"device_id", integer_type}, {"response_code", enumerated_type},
        {"device_status", bit_enumerated_type}};
    session host;
    com_ptr<fake_data_model> model = fake_data_model::make();
    // The tests' lambdas capture locals by reference, so a body must be run while those locals are
    // still in scope and replaced before a later run.
    std::function<HRESULT(IDDMethodServices*)> body;
};

// Reads the working value, including puts not yet saved. The start value -999 is one no test
// stores, so a getter that writes nothing cannot pass for a real read.
SHORT get_integer(IDDMethodServices* services, const char* name) {
    SHORT value = -999;
    EXPECT_EQ(services->GetIntegerValue(text(name).get(), &value), S_OK) << name;
    return value;
}

TEST_F(method_services, gets_see_puts_a_save_commits_them_and_what_is_unsaved_is_dropped_when_the_run_ends) {
    body = [&](IDDMethodServices* services) {
        VARIANT_BOOL ok = 0;
        LONG saved = -1;
        EXPECT_EQ(services->PutIntegerValue(text("variable_array_index").get(), 7, &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        EXPECT_EQ(get_integer(services, "variable_array_index"), 7);
        EXPECT_EQ(value("variable_array_index").iVal, 1) << "not committed before SaveValues";
        EXPECT_EQ(services->SaveValues(&saved), S_OK);
        EXPECT_EQ(value("variable_array_index").iVal, 7);
        // These two puts follow the last save: the getter sees 9, but the data set must still hold
        // 7 and 0.5 once the run is over.
        services->PutIntegerValue(text("variable_array_index").get(), 9, &ok);
        services->PutFloatValue(text("bias").get(), 1.1f, &ok);
        EXPECT_EQ(get_integer(services, "variable_array_index"), 9);
        return S_OK;
    };
    run();
    EXPECT_EQ(value("variable_array_index").iVal, 7);
    EXPECT_EQ(value("bias").dblVal, 0.5);

    // The same when the body fails, or ends on the abort path (which is the body returning).
    body = [&](IDDMethodServices* services) {
        VARIANT_BOOL ok = 0;
        services->PutIntegerValue(text("variable_array_index").get(), 11, &ok);
        return E_FAIL;
    };
    // The put of 11 was accepted before the body failed, yet 7, the value saved by the earlier
    // run, must remain.
    EXPECT_THROW(run(), platform::hresult_error);
    EXPECT_EQ(value("variable_array_index").iVal, 7);
}

TEST_F(method_services, integer_puts_into_a_float_variable_store_the_number) {
    body = [&](IDDMethodServices* services) {
        VARIANT_BOOL ok = 0;
        LONG saved = 0;
        // The variable is a FLOAT, so the integer must be converted as a number and read back as
        // -10000, not have its bits reinterpreted.
        services->PutIntegerValue(text("min_indicator").get(), -10000, &ok);
        services->PutIntegerValue(text("variable_array_index").get(), 147, &ok);
        // The nearest single to 2501.6 is 2501.60009765625. Widening it directly to a double would
        // not equal 2501.6, so the final check on bias holds only if the commit goes through the
        // shortest decimal.
        services->PutFloatValue(text("bias").get(), 2501.6f, &ok);
        DOUBLE read = 0;
        EXPECT_EQ(services->GetFloatValue(text("min_indicator").get(), &read), S_OK);
        EXPECT_EQ(read, -10000);
        EXPECT_EQ(services->GetFloatValue(text("variable_array_index").get(), &read), S_OK);
        EXPECT_EQ(read, 147);
        services->SaveValues(&saved);
        SHORT integer = 0;
        EXPECT_EQ(services->GetIntegerValue(text("no_such_variable").get(), &integer), E_INVALIDARG);
        return S_OK;
    };
    run();
    EXPECT_EQ(value("min_indicator").vt, VT_R8);
    EXPECT_EQ(value("min_indicator").dblVal, -10000);
    EXPECT_EQ(value("variable_array_index").vt, VT_I2);
    EXPECT_EQ(value("variable_array_index").iVal, 147);
    // A single as the data set holds it: its shortest decimal.
    EXPECT_EQ(value("bias").dblVal, 2501.6);
}

TEST_F(method_services, builtin_3001_assigns_a_text_or_a_byte_string_to_an_ascii_variable) {
    body = [&](IDDMethodServices* services) {
        // The builtin call is a second interface on the same services object, so its assignments
        // land among the same working values that SaveValues commits.
        com_ptr<IDDBuiltinCall> builtin = com_ptr<IDDMethodServices>(services).query<IDDBuiltinCall>();
        LONG code = 3001;
        platform::variant name = platform::variant::from_string(OLESTR("__XDL__XDLsingleStorage_loc_product_code"));
        platform::variant text_value = platform::variant::from_string(OLESTR(" 1.01.zz"));
        platform::variant result;
        EXPECT_EQ(builtin->CallBuiltin(&code, name.address(), text_value.address(), result.put()), S_OK);
        // Nothing has been saved yet, so the assignment is looked up among the working values of
        // the running method.
        const platform::variant* during = host.context()->current_value("__XDL__XDLsingleStorage_loc_product_code");
        EXPECT_TRUE(during && during->type() == VT_BSTR && platform::bstr_view(during->get().bstrVal) == OLESTR(" 1.01.zz"));

        auto bytes = make_object<DDByteString>(host.context());
        bytes->SetLength(7);
        // Seven bytes are copied, which leaves out the literal's terminating null. This second
        // assignment replaces " 1.01.zz" before the save and must come out as the text "1.02.03",
        // not as a byte object.
        for (LONG i = 0; i < 7; ++i) bytes->SetByte(i, static_cast<BYTE>("1.02.03"[i]));
        platform::variant object = platform::variant::from_unknown(bytes->unknown());
        EXPECT_EQ(builtin->CallBuiltin(&code, name.address(), object.address(), result.put()), S_OK);
        LONG saved = 0;
        services->SaveValues(&saved);

        // Two different refusals: a target that is not ASCII (bias is a FLOAT) gives E_INVALIDARG,
        // while a builtin number that is not supported gives E_NOTIMPL.
        platform::variant not_ascii = platform::variant::from_string(OLESTR("bias"));
        EXPECT_EQ(builtin->CallBuiltin(&code, not_ascii.address(), text_value.address(), result.put()), E_INVALIDARG);
        LONG other = 3002;
        EXPECT_EQ(builtin->CallBuiltin(&other, name.address(), text_value.address(), result.put()), E_NOTIMPL);
        return S_OK;
    };
    run();
    // ASSERT rather than EXPECT, because bstrVal on the next line may be read only when the
    // variant holds a string.
    ASSERT_EQ(value("__XDL__XDLsingleStorage_loc_product_code").vt, VT_BSTR);
    EXPECT_EQ(platform::bstr_view(value("__XDL__XDLsingleStorage_loc_product_code").bstrVal), OLESTR("1.02.03"));
}

TEST_F(method_services, abort_methods_are_the_configured_list_and_no_device_means_no_reply_and_an_abort) {
    host.methods().abort_methods = {"first", "second"};
    std::vector<std::string> names;
    body = [&](IDDMethodServices* services) {
        // Starts as nonzero so that a call which leaves it unwritten fails the check for
        // VARIANT_FALSE.
        VARIANT_BOOL requested = 1;
        EXPECT_EQ(services->AbortRequested(&requested), S_OK);
        EXPECT_EQ(requested, VARIANT_FALSE);
        com_ptr<IKeyedCollection> methods;
        EXPECT_EQ(services->AbortMethods(methods.put()), S_OK);
        LONG count = 0;
        methods->Count(&count);
        // The collection is indexed from 1 to Count inclusive. Each entry is recorded as name and
        // kind number, for example "first/4".
        for (LONG i = 1; i <= count; ++i) {
            platform::variant index = platform::variant::from_i4(i), item;
            methods->Item(index.address(), item.put());
            DDItemRef* ref = object_of<DDItemRef>(item.get().punkVal);
            names.push_back(ref->name.get() + "/" + std::to_string(ref->kind.get()));
        }
        LONG result = 0;
        // A missing device is not a failed call: SendCommand returns S_OK and reports the outcome
        // through result -1 and the abort request. An unknown command number, by contrast, fails
        // the call itself.
        EXPECT_EQ(services->SendCommand(38, &result), S_OK);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(services->AbortRequested(&requested), S_OK);
        EXPECT_EQ(requested, VARIANT_TRUE);
        EXPECT_EQ(services->SendCommand(99, &result), E_INVALIDARG) << "no such command";
        return S_OK;
    };
    run();
    EXPECT_EQ(names, (std::vector<std::string>{"first/4", "second/4"}));
}

// ---- over a link

std::vector<std::uint8_t> reply_frame(std::uint8_t status, std::uint8_t device_status) {
    // Two 0xFF bytes, the delimiter, five address bytes, command 38, a count of 2 and the two
    // status bytes. The first address byte is 0x9E | 0x40 = 0xDE, one bit away from the request's
    // 0x9E, and the reply must still be accepted.
    std::vector<std::uint8_t> frame = {0xFF, 0xFF, 0x86, 0x9E | 0x40, 0xD4, 0x01, 0x86, 0xA1, 38, 2, status, device_status};
    std::uint8_t check = 0;
    // The check byte is the XOR of everything after the two leading 0xFF bytes. For reply_frame(0,
    // 0) it comes to 0x8E.
    for (std::size_t i = 2; i < frame.size(); ++i) check ^= frame[i];
    frame.push_back(check);
    return frame;
}

// A link that answers each request through a function of the test.
class scripted_link final : public hart::link {
public:
    using answer_function = std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t>)>;
    explicit scripted_link(answer_function answer) : answer_(std::move(answer)) {}
    // A std::nullopt from the answer function reaches the host as an exchange without a reply,
    // which is how a test plays silence.
    hart::exchange transfer(std::span<const std::uint8_t> request) override { return {answer_(request), {}}; }

private:
    answer_function answer_;
};

// An empty answer means silence. `sends` is both the number of transfers expected and the attempt
// number of the last one, since attempts count from 1.
struct link_case {
    const char* title;
    std::vector<std::uint8_t> answer;  // every send gets this
    int sends;
    LONG result;
    bool abort;
    std::optional<SHORT> response_code;  // stored, else untouched (0)
    std::optional<SHORT> device_status;
};

TEST_F(method_services, send_command_frames_the_request_and_stores_what_the_reply_allows) {
    // After five 0xFF bytes and the delimiter come the address from the data set (158, 212,
    // 100001), command 38 and count 0. The check byte leaves out the leading 0xFF bytes and works
    // out to 0xC8; the zero count would not change it.
    const std::vector<std::uint8_t> expected_request = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x9E, 0xD4, 0x01, 0x86, 0xA1, 38, 0,
                                                        0x82 ^ 0x9E ^ 0xD4 ^ 0x01 ^ 0x86 ^ 0xA1 ^ 38};
    std::vector<std::uint8_t> garbled = reply_frame(0, 0);
    // Flipping one bit of the check byte, 0x8E to 0x8F, spoils the frame while its length and
    // contents stay plausible.
    garbled.back() ^= 1;
    // 0x88 has the top bit set, which in HART marks a communication error rather than a response
    // code. That is why this case ends in -1 with nothing stored, unlike 16 and 32.
    std::vector<std::uint8_t> comm_error = reply_frame(0x88, 0);
    const link_case cases[] = {
        {"success", reply_frame(0, 0x40), 1, 0, false, 0, 0x40},
        {"error reply: status only", reply_frame(16, 0x20), 1, 16, false, 16, 0x20},
        {"busy: tried three times, then its status", reply_frame(32, 0x10), 3, 32, false, 32, 0x10},
        {"communication error: tried again, then no reply", comm_error, 3, -1, true, std::nullopt, std::nullopt},
        // Command 38 acts on the device: after a lost or garbled reply whether it did is unknown,
        // so it is not sent again (a read command is: see the run command's tests).
        {"garbled frame: not sent again, no reply", garbled, 1, -1, true, std::nullopt, std::nullopt},
        {"silence: not sent again", {}, 1, -1, true, std::nullopt, std::nullopt},
    };
    for (const link_case& c : cases) {
        // Both variables go back to 0 so that a status stored by the previous case cannot satisfy
        // this one; value_or(0) below relies on it. In the success case a stored response code of
        // 0 looks the same as an untouched one, so device_status 0x40 is the proof of storing.
        host.set_value("response_code", platform::variant::from_i2(0));
        host.set_value("device_status", platform::variant::from_i2(0));
        int sends = 0;
        scripted_link device([&](std::span<const std::uint8_t> request) -> std::optional<std::vector<std::uint8_t>> {
            ++sends;
            EXPECT_EQ(std::vector<std::uint8_t>(request.begin(), request.end()), expected_request) << c.title;
            if (c.answer.empty()) return std::nullopt;
            return c.answer;
        });
        host.connect(device);
        // The log gathers entries across runs, so it is emptied here for its size to count this
        // case's sends alone.
        host.methods().exchanges.clear();
        body = [&](IDDMethodServices* services) {
            LONG result = 0;
            EXPECT_EQ(services->SendCommand(38, &result), S_OK) << c.title;
            EXPECT_EQ(result, c.result) << c.title;
            VARIANT_BOOL requested = 0;
            services->AbortRequested(&requested);
            EXPECT_EQ(requested != VARIANT_FALSE, c.abort) << c.title;
            EXPECT_EQ(get_integer(services, "response_code"), c.response_code.value_or(0)) << c.title;
            EXPECT_EQ(get_integer(services, "device_status"), c.device_status.value_or(0)) << c.title;
            return S_OK;
        };
        run();
        EXPECT_EQ(sends, c.sends) << c.title;
        // Each send, retries included, has its own log entry. ASSERT stops the test on a mismatch,
        // because back() on an empty log would be undefined.
        ASSERT_EQ(host.methods().exchanges.size(), static_cast<std::size_t>(c.sends)) << c.title;
        EXPECT_EQ(host.methods().exchanges.back().attempt, c.sends) << c.title;
        // A garbled frame still counts as a reply in the log, although SendCommand reports -1 for
        // it; silence alone leaves the reply empty.
        EXPECT_EQ(host.methods().exchanges.back().reply.has_value(), !c.answer.empty()) << c.title;
        // The link is a local of this loop pass, so the host must let go of it before it is
        // destroyed.
        host.disconnect();
    }
}

TEST_F(method_services, abort_after_the_nth_command_is_a_test_control) {
    scripted_link device([&](std::span<const std::uint8_t>) -> std::optional<std::vector<std::uint8_t>> { return reply_frame(0, 0); });
    host.connect(device);
    // The replies all report success, so the abort request can come only from this setting: it
    // appears after the second command.
    host.methods().abort_after_command = 2;
    std::vector<bool> requested_after;
    body = [&](IDDMethodServices* services) {
        // An abort request does not end the body, which carries on to a third send. The flag stays
        // set by then, giving false, true, true.
        for (int i = 0; i < 3; ++i) {
            LONG result = 0;
            services->SendCommand(38, &result);
            VARIANT_BOOL requested = 0;
            services->AbortRequested(&requested);
            requested_after.push_back(requested != VARIANT_FALSE);
        }
        return S_OK;
    };
    run();
    EXPECT_EQ(requested_after, (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace refhost_test

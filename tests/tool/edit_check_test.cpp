// The checks of an edited value against what the module says of the variable, and the value
// that is stored.
#include <functional>

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "tests/tool/model_fixture.h"
#include "tools/qrv410/edit_check.h"
#include "tools/qrv410/errors.h"
#include "tools/qrv410/value_format.h"

namespace {

using namespace refhost;

struct edit_case {
    const char* what;
    friend void PrintTo(const edit_case& c, std::ostream* out) { *out << c.what; }
    std::function<void(DDVariable&, tool_test::host_objects&)> describe;  // what the module set
    const char* typed;
    const char* refusal;  // part of the message; null when the value is taken
    VARTYPE stored_type = VT_EMPTY;
    const char* stored = "";  // text of the stored value
};

class edit_check : public tool_test::host_objects, public testing::WithParamInterface<edit_case> {
public:
    using tool_test::host_objects::make;
};

DDTypeSpec& type_of(DDVariable& variable, LONG code, SHORT size = 0) {
    DDTypeSpec& type = *variable.type_spec->get();
    type.type_code.set(code);
    if (size) type.size.set(size);
    return type;
}

void float_with_limits(DDVariable& variable, tool_test::host_objects&) {
    DDTypeSpec& type = type_of(variable, 0);
    type.min_values[0] = platform::variant::from_i2(-200);
    type.max_values[0] = platform::variant::from_r8(850.0);
}

void units(DDVariable& variable, tool_test::host_objects& objects) {
    DDTypeSpec& type = type_of(variable, 4, 1);
    for (auto [value, text] : {std::pair{32, "degC|de|Grad C"}, std::pair{33, "degF|de|Grad F"}}) {
        auto entry = static_cast<edit_check&>(objects).make<DDEnumValue>();
        entry->value.set(value);
        entry->description.set(text);
        type.enum_values.push_back({value, entry});
    }
}

void bits(DDVariable& variable, tool_test::host_objects& objects) {
    DDTypeSpec& type = type_of(variable, 5, 1);
    for (LONG mask : {1, 2, 4}) type.bit_enum_values.push_back({mask, static_cast<edit_check&>(objects).make<DDBitEnumValue>()});
}

void indexes(DDVariable& variable, tool_test::host_objects& objects) {
    DDTypeSpec& type = type_of(variable, 6, 1);
    auto list = static_cast<edit_check&>(objects).make<DDIndexValueList>();
    for (SHORT index : {1, 2, 153}) list->entries.push_back(platform::variant::from_i2(index));
    type.index_values.set(list);
}

TEST_P(edit_check, takes_or_refuses_the_value) {
    const edit_case& c = GetParam();
    qrv410::computed_variable computed = variable("edited");
    if (c.describe) c.describe(*computed.attrs.get(), *this);
    if (std::string(c.what) == "not valid by its validity") computed.validity_request = false;
    qrv410::edit_context context{"edited", "de", [](const VARIANT& value) { return qrv410::variant_text(value); }};
    if (c.refusal) {
        try {
            qrv410::checked_edit_value(computed, context, c.typed);
            ADD_FAILURE() << c.what << ": \"" << c.typed << "\" was taken";
        } catch (const qrv410::usage_error& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos) << c.what << ": " << refused.what();
            EXPECT_EQ(std::string(refused.what()).rfind("cannot set edited: ", 0), 0u) << refused.what();
        }
        return;
    }
    platform::variant stored = qrv410::checked_edit_value(computed, context, c.typed);
    EXPECT_EQ(stored.type(), c.stored_type) << c.what;
    EXPECT_EQ(qrv410::variant_text(stored.get()), c.stored) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    cases, edit_check,
    testing::Values(
        edit_case{"read-only", [](DDVariable& v, auto&) { v.handling.set({false, true}); }, "1", "read-only"},
        edit_case{"writable", [](DDVariable& v, auto&) { v.handling.set({true, true}); }, "1", nullptr, VT_I2, "1"},
        edit_case{"not valid by its attributes", [](DDVariable& v, auto&) { v.validity.set(false); }, "1", "not valid"},
        edit_case{"not valid by its validity", nullptr, "1", "not valid"},
        edit_case{"FLOAT in limits", float_with_limits, "12", nullptr, VT_R8, "12"},
        edit_case{"FLOAT at its limit", float_with_limits, "850.0", nullptr, VT_R8, "850"},
        edit_case{"FLOAT above", float_with_limits, "850.5", "above its upper limit 850"},
        edit_case{"FLOAT below", float_with_limits, "-300", "below its lower limit -200"},
        edit_case{"FLOAT given text", float_with_limits, "warm", "not a number"},
        edit_case{"FLOAT given nothing", float_with_limits, "", "no value given"},
        edit_case{"enumeration value", units, "33", nullptr, VT_I2, "33"},
        edit_case{"enumeration text of the language", units, "grad f", nullptr, VT_I2, "33"},
        edit_case{"no enumeration value", units, "34", "none of its enumeration values (32 Grad C, 33 Grad F)"},
        edit_case{"no enumeration text", units, "kelvin", "not an integer or one of its enumeration texts"},
        edit_case{"unsigned byte", [](DDVariable& v, auto&) { type_of(v, 3, 1); }, "255", nullptr, VT_I2, "255"},
        edit_case{"unsigned byte too large", [](DDVariable& v, auto&) { type_of(v, 3, 1); }, "256", "does not fit in an unsigned 1-byte integer"},
        edit_case{"unsigned byte negative", [](DDVariable& v, auto&) { type_of(v, 3, 1); }, "-1", "does not fit"},
        edit_case{"3-byte unsigned", [](DDVariable& v, auto&) { type_of(v, 3, 3); }, "16777215", nullptr, VT_I4, "16777215"},
        edit_case{"signed 2 bytes", [](DDVariable& v, auto&) { type_of(v, 2, 2); }, "-32768", nullptr, VT_I2, "-32768"},
        edit_case{"signed 2 bytes too large", [](DDVariable& v, auto&) { type_of(v, 2, 2); }, "40000", "signed 2-byte"},
        edit_case{"integer given a fraction", [](DDVariable& v, auto&) { type_of(v, 2, 2); }, "1.5", "not an integer"},
        edit_case{"ASCII", [](DDVariable& v, auto&) { type_of(v, 7, 8); }, "kv 0001", nullptr, VT_BSTR, "kv 0001"},
        edit_case{"ASCII digits stay text", [](DDVariable& v, auto&) { type_of(v, 7, 8); }, "0042", nullptr, VT_BSTR, "0042"},
        edit_case{"ASCII too long", [](DDVariable& v, auto&) { type_of(v, 7, 8); }, "123456789", "longer than 8 characters"},
        edit_case{"PACKED_ASCII", [](DDVariable& v, auto&) { type_of(v, 8, 8); }, "QRV-410", nullptr, VT_BSTR, "QRV-410"},
        edit_case{"PACKED_ASCII lower case", [](DDVariable& v, auto&) { type_of(v, 8, 8); }, "qrv", "outside packed ASCII"},
        edit_case{"DATE", [](DDVariable& v, auto&) { type_of(v, 11, 3); }, "2024-01-15", nullptr, VT_I4, "983420"},
        edit_case{"DATE day first", [](DDVariable& v, auto&) { type_of(v, 11, 3); }, "15.01.2024", nullptr, VT_I4, "983420"},
        edit_case{"DATE impossible", [](DDVariable& v, auto&) { type_of(v, 11, 3); }, "15.13.2024", "not a date"},
        edit_case{"bits", bits, "5", nullptr, VT_I2, "5"},
        edit_case{"unknown bit", bits, "8", "none of its bit enumeration"},
        edit_case{"index", indexes, "153", nullptr, VT_I2, "153"},
        edit_case{"no index", indexes, "3", "none of its index values"}),
    [](const auto& info) { return tool_test::identifier(info.param.what); });

TEST_F(edit_check, without_a_type_the_value_follows_the_factory_kind) {
    qrv410::edit_context sensor{"sensor_type", "en", [](const VARIANT& value) { return qrv410::variant_text(value); }};
    EXPECT_THROW(qrv410::checked_edit_value(variable("sensor_type"), sensor, "1.5"), qrv410::usage_error);
    EXPECT_EQ(qrv410::checked_edit_value(variable("sensor_type"), sensor, "4").type(), VT_I2);
    qrv410::edit_context tag{"tag", "en", [](const VARIANT& value) { return qrv410::variant_text(value); }};
    platform::variant text = qrv410::checked_edit_value(variable("tag"), tag, "123");
    ASSERT_EQ(text.type(), VT_BSTR);
    EXPECT_EQ(platform::to_utf8(platform::bstr_view(text.get().bstrVal)), "123");
}

}  // namespace

// The checks of an edited value against what the module says of the variable, and the value
// that is stored.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "tests/tool/model_fixture.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/value_format.h"

namespace {

using namespace refhost;

// One row of the table run by takes_or_refuses_the_value. A row either names a refusal, and then
// leaves stored_type and stored at their defaults, or has a null refusal and gives both the type
// and the text of the value that must be stored.
struct edit_case {
    const char* what;
    // GoogleTest finds this by argument-dependent lookup and prints the row's title; without it a
    // failing row would be shown as a dump of the struct's bytes.
    friend void PrintTo(const edit_case& c, std::ostream* out) { *out << c.what; }
    // Runs on the row's own variable before the check; null leaves the variable as the fixture
    // made it.
    std::function<void(DDVariable&, tool_test::host_objects&)> describe;  // what the module set
    const char* typed;
    const char* refusal;  // part of the message; null when the value is taken
    VARTYPE stored_type = VT_EMPTY;
    const char* stored = "";  // text of the stored value
};

// Serves both the table (TEST_P) and the plain TEST_F cases, which must not call GetParam because
// they have no row. The using declaration makes make public here, so that the free functions below
// can create model objects through a reference to this class.
class edit_check : public tool_test::host_objects, public testing::WithParamInterface<edit_case> {
public:
    using tool_test::host_objects::make;
};

// Sets the type code and returns the spec the variable holds, so the result is good only as long
// as that variable lives. A size of 0 means "leave the size alone", which the FLOAT cases use. The
// codes in this file, going by the rows that use them: 0 FLOAT, 2 signed and 3 unsigned integer, 4
// enumeration, 5 bit enumeration, 6 index, 7 ASCII, 8 PACKED_ASCII, 11 DATE.
DDTypeSpec& spec_of(DDVariable& variable, LONG code, SHORT size = 0) {
    DDTypeSpec& type = *variable.type_spec->get();
    type.type_code.set(code);
    if (size) type.size.set(size);
    return type;
}

// The two limits have different VARIANT types, a 2-byte integer and a double, so the check has to
// compare a typed number with either kind. With them 850.0 is still taken, as the limit itself
// belongs to the range, while 850.5 and -300 are refused.
void float_with_limits(DDVariable& variable, tool_test::host_objects&) {
    DDTypeSpec& type = spec_of(variable, 0);
    type.min_values[0] = platform::variant::from_i2(-200);
    type.max_values[0] = platform::variant::from_r8(850.0);
}

// An unsigned 1-byte enumeration of 32 and 33. Each description carries an English text and, after
// "|de|", a German one; the table's context asks for "de", so "grad f" finds 33 without regard to
// case and the refusals list "Grad C" and "Grad F".
void units(DDVariable& variable, tool_test::host_objects& objects) {
    DDTypeSpec& type = spec_of(variable, 4, 1);
    for (auto [value, text] : {std::pair{32, "degC|de|Grad C"}, std::pair{33, "degF|de|Grad F"}}) {
        // The cast holds only because the tests pass *this, an edit_check; any other host_objects
        // given here would make it undefined behaviour. The same goes for bits and indexes.
        auto entry = static_cast<edit_check&>(objects).make<DDEnumValue>();
        entry->value.set(value);
        entry->description.set(text);
        type.enum_values.push_back({value, entry});
    }
}

// The masks 1, 2 and 4 allow every combination up to 7: 5 is 1 + 4 and is taken, while 8 sets a
// bit that no entry has and is refused.
void bits(DDVariable& variable, tool_test::host_objects& objects) {
    DDTypeSpec& type = spec_of(variable, 5, 1);
    for (LONG mask : {1, 2, 4}) type.bit_enum_values.push_back({mask, static_cast<edit_check&>(objects).make<DDBitEnumValue>()});
}

// The values have a gap on purpose: 153 is taken because it is listed, and 3 is refused although
// it lies between listed ones.
void indexes(DDVariable& variable, tool_test::host_objects& objects) {
    DDTypeSpec& type = spec_of(variable, 6, 1);
    auto list = static_cast<edit_check&>(objects).make<DDIndexValueList>();
    for (SHORT index : {1, 2, 153}) list->entries.push_back(platform::variant::from_i2(index));
    type.index_values.set(list);
}

// GoogleTest builds a new fixture for each row, so what describe changes in one row does not reach
// the next.
TEST_P(edit_check, takes_or_refuses_the_value) {
    const edit_case& c = GetParam();
    host_operations::computed_variable computed = variable("edited");
    if (c.describe) c.describe(*computed.attrs.get(), *this);
    // The flag sits in the computed variable and not in the DDVariable that describe receives, so
    // the row is picked by its title. The title here and in the table must stay the same;
    // otherwise the value would be taken and the row would fail.
    if (std::string(c.what) == "not valid by its validity") computed.validity_request = false;
    host_operations::edit_context context{"edited", "de", [](const VARIANT& value) { return host_operations::variant_text(value); }, ""};
    if (c.refusal) {
        // Only a usage_error counts as a refusal. An exception of another type leaves the try
        // block and GoogleTest reports it as a failure.
        try {
            host_operations::checked_edit_value(computed, context, c.typed);
            ADD_FAILURE() << c.what << ": \"" << c.typed << "\" was taken";
        } catch (const host_operations::usage_error& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos) << c.what << ": " << refused.what();
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the prefix.
            EXPECT_EQ(std::string(refused.what()).rfind("cannot set edited: ", 0), 0u) << refused.what();
        }
        return;
    }
    // The note expected below depends on numbers and not on spelling: "850.0" stored as "850" and
    // "3000000000" stored as "3e+09" need none, but 123456789.123 does, because floats of that
    // size lie 8 apart and the nearest is 123456792. The order of the conditions matters too:
    // "grad f" is stored as VT_I2, so the test stops before std::stod, which would throw on such
    // text.
    host_operations::converted_value stored = host_operations::checked_edit_value(computed, context, c.typed);
    EXPECT_EQ(stored.value.type(), c.stored_type) << c.what;
    EXPECT_EQ(host_operations::variant_text(stored.value.get()), c.stored) << c.what;
    // Only a FLOAT that single precision cannot hold exactly says what was stored instead.
    EXPECT_EQ(stored.note.has_value(), std::string(c.stored) != c.typed && c.stored_type == VT_R8 && std::stod(c.typed) != std::stod(c.stored))
        << c.what;
}

// Each title becomes the test's name through identifier, so titles must stay distinct after that
// conversion. A packed DATE is day * 65536 + month * 256 + (year - 1900): 2024-01-15 gives 983040
// + 256 + 124 = 983420, and 256 alone reads as day 0 of January 1900. Dates and the 3-byte integer
// are stored as VT_I4, the smaller integers as VT_I2.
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
        edit_case{"FLOAT held in single precision", [](DDVariable& v, auto&) { spec_of(v, 0); }, "123456789.123", nullptr, VT_R8, "123456792"},
        edit_case{"FLOAT beyond 32 bits", [](DDVariable& v, auto&) { spec_of(v, 0); }, "3000000000", nullptr, VT_R8, "3e+09"},
        edit_case{"FLOAT beyond single precision", [](DDVariable& v, auto&) { spec_of(v, 0); }, "1e300", "beyond the range of a 4-byte float"},
        edit_case{"FLOAT huge negative", [](DDVariable& v, auto&) { spec_of(v, 0); }, "-3.5e38", "beyond the range of a 4-byte float"},
        edit_case{"FLOAT beyond a double", [](DDVariable& v, auto&) { spec_of(v, 0); }, "1e999", "out of the range of a double"},
        edit_case{"FLOAT as a long number", [](DDVariable& v, auto&) { spec_of(v, 0); }, "1111111111111111111111111111111111111111111111111111111",
                  "(55 characters) is beyond the range of a 4-byte float"},
        edit_case{"integer as a long number", [](DDVariable& v, auto&) { spec_of(v, 2, 2); }, "1111111111111111111111111111111111111111111111111111111",
                  "(55 characters) of edited does not fit in a 32-bit integer"},
        edit_case{"enumeration value", units, "33", nullptr, VT_I2, "33"},
        edit_case{"enumeration text of the language", units, "grad f", nullptr, VT_I2, "33"},
        edit_case{"no enumeration value", units, "34", "none of its enumeration values (32 Grad C, 33 Grad F)"},
        edit_case{"no enumeration text", units, "kelvin", "not an integer or one of its enumeration texts"},
        edit_case{"unsigned byte", [](DDVariable& v, auto&) { spec_of(v, 3, 1); }, "255", nullptr, VT_I2, "255"},
        edit_case{"unsigned byte too large", [](DDVariable& v, auto&) { spec_of(v, 3, 1); }, "256", "does not fit in an unsigned 1-byte integer"},
        edit_case{"unsigned byte negative", [](DDVariable& v, auto&) { spec_of(v, 3, 1); }, "-1", "does not fit"},
        edit_case{"3-byte unsigned", [](DDVariable& v, auto&) { spec_of(v, 3, 3); }, "16777215", nullptr, VT_I4, "16777215"},
        edit_case{"signed 2 bytes", [](DDVariable& v, auto&) { spec_of(v, 2, 2); }, "-32768", nullptr, VT_I2, "-32768"},
        edit_case{"signed 2 bytes too large", [](DDVariable& v, auto&) { spec_of(v, 2, 2); }, "40000", "signed 2-byte"},
        edit_case{"integer given a fraction", [](DDVariable& v, auto&) { spec_of(v, 2, 2); }, "1.5", "not an integer"},
        edit_case{"ASCII", [](DDVariable& v, auto&) { spec_of(v, 7, 8); }, "kv 0001", nullptr, VT_BSTR, "kv 0001"},
        edit_case{"ASCII digits stay text", [](DDVariable& v, auto&) { spec_of(v, 7, 8); }, "0042", nullptr, VT_BSTR, "0042"},
        edit_case{"ASCII too long", [](DDVariable& v, auto&) { spec_of(v, 7, 8); }, "123456789", "longer than 8 characters"},
        edit_case{"PACKED_ASCII", [](DDVariable& v, auto&) { spec_of(v, 8, 8); }, "QRV-410", nullptr, VT_BSTR, "QRV-410"},
        edit_case{"PACKED_ASCII lower case", [](DDVariable& v, auto&) { spec_of(v, 8, 8); }, "qrv", "outside packed ASCII"},
        edit_case{"DATE", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "2024-01-15", nullptr, VT_I4, "983420"},
        edit_case{"DATE day first", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "15.01.2024", nullptr, VT_I4, "983420"},
        edit_case{"DATE month 13", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "15.13.2024", "2024-13-15 is no day of the calendar"},
        edit_case{"DATE 31 February", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "2023-02-31", "2023-02-31 is no day of the calendar"},
        edit_case{"DATE 29 February of a leap year", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "2024-02-29", nullptr, VT_I4, "1901180"},
        edit_case{"DATE 29 February otherwise", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "2100-02-29", "no day of the calendar"},
        edit_case{"DATE packed", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "983420", nullptr, VT_I4, "983420"},
        edit_case{"DATE negative", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "-1", "does not fit in the 3 bytes of a date"},
        edit_case{"DATE beyond 3 bytes", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "16777216", "does not fit in the 3 bytes of a date"},
        edit_case{"DATE packed day 0", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "256", "1900-01-00 is no day of the calendar"},
        edit_case{"DATE in no form", [](DDVariable& v, auto&) { spec_of(v, 11, 3); }, "2024/01/15", "not a date"},
        edit_case{"ENUMERATED long text", units, "kelvinkelvinkelvinkelvinkelvinkelvinkelvinkelvin", "...\" (48 characters) is not an integer"},
        edit_case{"bits", bits, "5", nullptr, VT_I2, "5"},
        edit_case{"unknown bit", bits, "8", "none of its bit enumeration"},
        edit_case{"index", indexes, "153", nullptr, VT_I2, "153"},
        edit_case{"no index", indexes, "3", "none of its index values"}),
    [](const auto& info) { return tool_test::identifier(info.param.what); });

// A limit shown in the display format may look like the value it refuses: then every digit shows.
TEST_F(edit_check, limit_refusals_show_the_digits_that_differ) {
    host_operations::computed_variable computed = variable("bias");
    DDTypeSpec& type = spec_of(*computed.attrs.get(), 0);
    type.max_values[0] = platform::variant::from_r4(10.0f);
    // With ".2f" both 10.00001 and the limit would read "10.00", and the refusal would seem to
    // contradict itself. The last field is the unit, which the message puts after both numbers.
    host_operations::edit_context context{"bias", "en", [](const VARIANT& value) { return host_operations::format_number(value, ".2f"); }, "degC"};
    try {
        // Both numbers change form together: the limit is shown as "10" and no longer as "10.00".
        host_operations::checked_edit_value(computed, context, "10.00001");
        ADD_FAILURE() << "10.00001 was taken above a limit of 10";
    } catch (const host_operations::usage_error& refused) {
        EXPECT_EQ(std::string(refused.what()), "cannot set bias: 10.00001 degC is above its upper limit 10 degC");
    }
    try {
        // 12.50 and 10.00 already differ in the display format, so that format is kept.
        host_operations::checked_edit_value(computed, context, "12.5");
        ADD_FAILURE() << "12.5 was taken above a limit of 10";
    } catch (const host_operations::usage_error& refused) {
        EXPECT_EQ(std::string(refused.what()), "cannot set bias: 12.50 degC is above its upper limit 10.00 degC");
    }
}

// A FLOAT holds what a device reports for "no valid reading" (NaN, the infinities) and shows it by
// name; its limits still leave out NaN and an infinity beyond them.
TEST_F(edit_check, a_float_holds_nan_and_the_infinities_within_its_limits) {
    host_operations::edit_context context{"max_indicator", "en", [](const VARIANT& value) { return host_operations::format_number(value, ".2f"); }, ""};
    host_operations::computed_variable free = variable("max_indicator");
    // A reference into free's type spec, so free has to outlive its last use at the end of the
    // test.
    const DDTypeSpec& unlimited = spec_of(*free.attrs.get(), 0);
    // value_problem returns an empty optional when the device can hold the value, and otherwise
    // the bare reason, without the "cannot set" prefix that checked_edit_value's message has.
    for (double number : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_FALSE(host_operations::value_problem(unlimited, context, platform::variant::from_r8(number).get())) << number;
    EXPECT_EQ(host_operations::format_number(platform::variant::from_r8(std::nan("")).get(), ".2f"), "NaN");
    EXPECT_EQ(host_operations::format_number(platform::variant::from_r4(-HUGE_VALF).get(), ".2f"), "-Infinity");

    host_operations::computed_variable bounded = variable("bias");
    float_with_limits(*bounded.attrs.get(), *this);
    const DDTypeSpec& limited = *bounded.attrs->type_spec->get();
    // NaN compares false with every number, so plain comparisons with -200 and 850 would both let
    // it through; it needs a reason of its own.
    EXPECT_EQ(host_operations::value_problem(limited, context, platform::variant::from_r8(std::nan("")).get()), "NaN is no value within its limits");
    // value_or("") turns a missing reason into an empty text, so the search finds nothing and the
    // expectation fails without reading an empty optional.
    EXPECT_NE(host_operations::value_problem(limited, context, platform::variant::from_r8(HUGE_VAL).get()).value_or("").find("above its upper limit"),
              std::string::npos);
    // The same spec that holds an infinity refuses 1e300, a finite number that a 4-byte float
    // cannot represent.
    EXPECT_NE(host_operations::value_problem(unlimited, context, platform::variant::from_r8(1e300).get()).value_or("").find("beyond the range of a 4-byte float"),
              std::string::npos);
}

// Values as a data set may hand them, of any kind: the reason the device cannot hold them.
TEST_F(edit_check, values_the_device_cannot_hold_are_named) {
    host_operations::computed_variable computed = variable("unit");
    units(*computed.attrs.get(), *this);
    host_operations::edit_context context{"unit", "en", [](const VARIANT& value) { return host_operations::variant_text(value); }, ""};
    const DDTypeSpec& type = *computed.attrs->type_spec->get();
    struct held_case {
        platform::variant value;
        const char* problem;  // part of the reason; null when the device can hold it
    };
    // 70000 is not in the enumeration either, but the reason given is its size; 31 fits in a byte
    // and so gets the enumeration's reason. The text "degC" is refused here although it is one of
    // the descriptions: only a typed value is looked up by text. A variant without a value passes.
    const std::vector<held_case> cases{
        {platform::variant::from_i2(32), nullptr},
        {platform::variant(), nullptr},
        {platform::variant::from_i2(31), "none of its enumeration values"},
        {platform::variant::from_r8(32.5), "it holds an integer, not 32.5"},
        {platform::variant::from_string(OLESTR("degC")), "it holds a number, not \"degC\""},
        {platform::variant::from_i4(70000), "does not fit in an unsigned 1-byte integer"},
    };
    for (const held_case& c : cases) {
        std::optional<std::string> problem = host_operations::value_problem(type, context, c.value.get());
        if (!c.problem) {
            EXPECT_FALSE(problem) << host_operations::variant_text(c.value.get()) << ": " << problem.value_or("");
            continue;
        }
        // Must be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(problem) << host_operations::variant_text(c.value.get());
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
    // The opposite mismatch: a number offered to a text variable of 8 characters. The context
    // still names "unit", which does no harm because only part of the reason is compared.
    host_operations::computed_variable tag = variable("tag");
    spec_of(*tag.attrs.get(), 8, 8);
    EXPECT_NE(host_operations::value_problem(*tag.attrs->type_spec->get(), context, platform::variant::from_i2(5).get()).value_or("").find("holds a text"),
              std::string::npos);
}

// No type code is set here, so the result depends on what the fixture's variable brings along:
// sensor_type refuses a fraction and stores "4" as an integer, while tag keeps the digits "123" as
// text.
TEST_F(edit_check, without_a_type_the_value_follows_the_factory_kind) {
    host_operations::edit_context sensor{"sensor_type", "en", [](const VARIANT& value) { return host_operations::variant_text(value); }, ""};
    EXPECT_THROW(host_operations::checked_edit_value(variable("sensor_type"), sensor, "1.5"), host_operations::usage_error);
    EXPECT_EQ(host_operations::checked_edit_value(variable("sensor_type"), sensor, "4").value.type(), VT_I2);
    host_operations::edit_context tag{"tag", "en", [](const VARIANT& value) { return host_operations::variant_text(value); }, ""};
    // Kept in a local variable because the string read below belongs to the variant and must still
    // exist then.
    platform::variant text = host_operations::checked_edit_value(variable("tag"), tag, "123").value;
    // Stops the test on any other type, because bstrVal is a member of a union and holds a string
    // pointer only for VT_BSTR.
    ASSERT_EQ(text.type(), VT_BSTR);
    EXPECT_EQ(platform::to_utf8(platform::bstr_view(text.get().bstrVal)), "123");
}

}  // namespace

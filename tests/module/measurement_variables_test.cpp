// The measurement and sensor configuration variables and the range values: units offered per
// sensor, limits per sensor and unit with their variant kinds, validity, handling under write
// protection, action lists, and values read afresh on every call.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <map>
#include <ostream>

#include "variable_fixture.h"

namespace module_test {
namespace {

using namespace refhost;

// A limit as the host received it: its variant kind and its number.
struct limit_value {
    VARTYPE kind;
    double value;
    // Equality covers the kind as well as the number, so a limit of -40 as VT_I2 differs from -40
    // as VT_R8. A NaN value makes a limit unequal even to itself.
    friend bool operator==(const limit_value&, const limit_value&) = default;
    // Seventeen significant digits tell any two doubles apart, so a failure message shows
    // 73.14999999999998 and not a rounded 73.15.
    friend std::ostream& operator<<(std::ostream& out, const limit_value& limit) {
        if (limit.kind == VT_I2) out << "VT_I2 ";
        else if (limit.kind == VT_R8) out << "VT_R8 ";
        else out << "vt " << limit.kind << " ";
        return out << std::setprecision(17) << limit.value;
    }
};

limit_value i2_limit(double value) { return {VT_I2, value}; }
limit_value r8_limit(double value) { return {VT_R8, value}; }

// Without an entry at index 0 the result has the kind VT_EMPTY, which no expected limit uses. A
// value that is not numeric keeps its kind but becomes NaN, so it cannot match an expected limit
// by accident.
limit_value limit_at_index_0(const std::map<LONG, platform::variant>& limits) {
    auto found = limits.find(0);
    if (found == limits.end()) return {VT_EMPTY, 0};
    const VARIANT& value = found->second.get();
    return {value.vt, platform::numeric_value(value).value_or(std::nan(""))};
}

class measurement_test : public variable_test {
protected:
    static limit_value min_of(DDVariable& v) { return limit_at_index_0(type_of(v).min_values); }
    static limit_value max_of(DDVariable& v) { return limit_at_index_0(type_of(v).max_values); }

    // A missing entry gives a text that names the value instead of stopping the test, so the
    // failed comparison tells which code was absent.
    static std::string description_of(DDVariable& v, LONG value) {
        for (const auto& entry : type_of(v).enum_values)
            if (entry.key == value) return entry.entry->description.get();
        return "<no entry " + std::to_string(value) + ">";
    }

    // The variables read (DDItemRef.Init of kind 0), in order, by the traced body.
    template <class Body>
    std::vector<std::string> reads_during(Body&& body) {
        // Repeated reads are kept, since the tests check how often and in which order a variable
        // is read, not just whether it is. References to items of another kind, such as methods,
        // are dropped by the kind argument.
        std::vector<std::string> names;
        for (const trace_entry& entry : traced(body)) {
            if (entry.class_name != "DDItemRef" || entry.op != "Init" || entry.args.size() != 2) continue;
            const auto* name = entry.args[0].get_if<std::string>();
            if (name && entry.args[1] == i32(kind_variable)) names.push_back(*name);
        }
        return names;
    }
    // The variables that computing the attributes reads; the ones it resolves are computed first,
    // so that their own computations stay out of the trace.
    std::vector<std::string> reads_computing(const char* name, state values) {
        // The first compute stores the values in the host; the traced one passes none and so works
        // on the same values.
        compute(name, values);
        return reads_during([&] { compute(name); });
    }
    std::vector<std::string> reads_validating(const char* name, state values) {
        // As with computing, this untraced call stores the values and gets the first-time work
        // done before the trace starts.
        validity(name, values);
        return reads_during([&] { validity(name); });
    }
};

// Online mode 1 makes write_protect the flag that counts, and that flag is 0, so protected
// variables come out as "read/write". A test can then change write_protect alone and see the
// handling turn to "read".
const state writable{{"__XDL__OnlineMode", 1}, {"write_protect", 0}, {"__XDLsingleStorage_write_protect_offline", 0}};

// The whole text with its language marks is expected, because the module hands it over as it
// stands and does not pick a language.
const std::string degc_text = "degC|fr|°C|de|°C|kt|.b.degC.e.";
const std::string degf_text = "degF|fr|°F|de|°F|kt|.b.degF.e.";
const std::string kelvin_text = "Kelvin|de|Kelvin|kt|.b.Kelvin.e.";

// ---- Units

TEST_F(measurement_test, measured_unit_offers_the_units_of_the_sensor_and_is_read_only_for_direct_inputs) {
    // One row is a host state with the unit codes and the handling that must follow from it.
    struct unit_case {
        long sensor_type;
        long online_mode;
        long write_protect;
        long offline_protect;
        std::vector<LONG> units;
        const char* handling;
    };
    const std::vector<LONG> temperatures{32, 33, 35};
    // The rows trace the handling rule. Sensors 0, 1 and 2 give "read" even with no protection,
    // and sensor 0 does so in mode 2 as well. For sensor 3, mode 1 with write_protect 1 gives
    // "read". In mode 0 with write_protect 1 the offline flag decides, 1 giving "read" and 0
    // "read/write". Mode 2 with both flags set stays "read/write".
    for (const unit_case& c : {
             unit_case{0, 0, 0, 0, {36}, "read"},
             unit_case{1, 0, 0, 0, {37}, "read"},
             unit_case{2, 0, 0, 0, {37}, "read"},
             unit_case{3, 0, 0, 0, temperatures, "read/write"},
             unit_case{11, 0, 0, 0, temperatures, "read/write"},
             unit_case{23, 0, 0, 0, temperatures, "read/write"},
             unit_case{24, 0, 0, 0, temperatures, "read/write"},
             // The sensor term stands between the two protection terms and holds in every mode.
             unit_case{0, 2, 0, 0, {36}, "read"},
             unit_case{3, 1, 1, 0, temperatures, "read"},
             unit_case{3, 0, 1, 1, temperatures, "read"},
             unit_case{3, 0, 1, 0, temperatures, "read/write"},
             unit_case{3, 2, 1, 1, temperatures, "read/write"},
         }) {
        auto& v = compute("measured_unit", {{"sensor_type", c.sensor_type}, {"__XDL__OnlineMode", c.online_mode},
                                            {"write_protect", c.write_protect},
                                            {"__XDLsingleStorage_write_protect_offline", c.offline_protect}});
        SCOPED_TRACE("sensor_type " + std::to_string(c.sensor_type) + ", mode " + std::to_string(c.online_mode));
        EXPECT_EQ(enum_values(v), c.units);
        // The stated maximum does not follow the units on offer: it is 108 even where the list
        // holds nothing but 36.
        EXPECT_EQ(type_of(v).max_enum_value.get(), 108);
        EXPECT_EQ(handling_of(v), c.handling);
    }
}

// A host may hold the sensor type as any numeric type: the units and validity follow its value.
TEST_F(measurement_test, a_sensor_type_of_any_numeric_variant_type_selects_by_its_value) {
    // The plain integer 3 gives the reference result that each of the other variant types has to
    // reproduce.
    const std::vector<LONG> expected_units = enum_values(compute("measured_unit", {{"sensor_type", 3}}));
    ASSERT_TRUE(validity("unit", {{"sensor_type", 3}}));
    for (VARTYPE type : {VT_I1, VT_UI2, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8, VT_CY, VT_DECIMAL}) {
        VARIANT three;
        VariantInit(&three);
        // A currency value is stored as an integer scaled by 10,000, so 3 is held as 30000.
        if (type == VT_CY) three.cyVal.int64 = 30000;
        else if (type == VT_DECIMAL) three.decVal.Lo64 = 3;
        else three.llVal = 3;
        three.vt = type;
        // The variant goes to the host directly. The compute and the validity call below pass no
        // values of their own, which would replace it.
        host.set_value("sensor_type", platform::variant(three));
        SCOPED_TRACE("vt " + std::to_string(type));
        EXPECT_EQ(enum_values(compute("measured_unit")), expected_units);
        EXPECT_TRUE(validity("unit"));
    }
}

// Every kind of value a host may hand for a variable that a rule compares: text that holds a
// number compares as that number (as OLE converts it), other text fails the compute with
// DISP_E_TYPEMISMATCH and error info naming the variable; empty is 0; NaN, infinities, numbers
// beyond every constant, null and objects compare unequal to every constant (NaN, null and objects
// are neither less nor greater). Seen through the units of measured_unit (greater than 2:
// temperatures, 0: millivolt, none for a value that is no sensor type) and the validity of
// coeff_x0 (a polynomial sensor, 10).
TEST_F(measurement_test, a_sensor_type_of_every_kind_of_value_selects_as_the_table_says) {
    // Sensor type 0 supplies the millivolt list and 999 the temperature list, 999 being greater
    // than 2 but equal to no sensor constant. The four assertions make sure that the probes can
    // tell the outcomes apart; if the two lists were equal, the table below would prove nothing.
    const std::vector<LONG> millivolt_units = enum_values(compute("measured_unit", {{"sensor_type", 0}}));
    const std::vector<LONG> temperature_units = enum_values(compute("measured_unit", {{"sensor_type", 999}}));
    ASSERT_NE(millivolt_units, temperature_units);
    ASSERT_FALSE(temperature_units.empty());
    ASSERT_TRUE(validity("coeff_x0", {{"sensor_type", 10}}));
    ASSERT_FALSE(validity("coeff_x0", {{"sensor_type", 999}}));
    // The outcomes as_10 and above_every_constant show the same units, because both are greater
    // than 2. The validity of coeff_x0 separates them, since it needs the value to be 10.
    enum class outcome { as_10, as_0, above_every_constant, no_number, type_mismatch };
    auto text_value = [](const char* utf8) { return platform::variant::from_string(platform::from_utf8(utf8)); };
    com_ptr<IUnknown> some_object = host.create_item("sensor_type", host::item_kind::variable);
    VARIANT null_value;
    VariantInit(&null_value);
    null_value.vt = VT_NULL;
    struct value_case {
        const char* title;
        platform::variant value;
        outcome expected;
    };
    // Minus infinity is a number, yet it is neither greater than 2 nor equal to a constant, so it
    // ends in the same empty unit list as NaN and shares its outcome.
    const value_case cases[] = {
        {"double 10", platform::variant::from_r8(10.0), outcome::as_10},
        {"text 10", text_value("10"), outcome::as_10},
        {"text 10.0 with blanks", text_value(" 10.0 "), outcome::as_10},
        {"text 0", text_value("0"), outcome::as_0},
        {"text three", text_value("three"), outcome::type_mismatch},
        {"empty text", text_value(""), outcome::type_mismatch},
        {"NaN", platform::variant::from_r8(std::numeric_limits<double>::quiet_NaN()), outcome::no_number},
        {"infinity", platform::variant::from_r8(std::numeric_limits<double>::infinity()), outcome::above_every_constant},
        {"minus infinity (below every constant)", platform::variant::from_r8(-std::numeric_limits<double>::infinity()), outcome::no_number},
        {"huge", platform::variant::from_r8(1e300), outcome::above_every_constant},
        {"largest 32-bit integer", platform::variant::from_i4(2147483647), outcome::above_every_constant},
        {"empty", platform::variant(), outcome::as_0},
        {"null", platform::variant(null_value), outcome::no_number},
        {"an object", platform::variant::from_unknown(some_object.get()), outcome::no_number},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.title);
        host.set_value("sensor_type", c.value);
        // Error info left over from an earlier case is taken away first, so that the description
        // checked below can only come from this compute.
        take_error_info();
        const HRESULT hr = compute_into("measured_unit");
        if (c.expected == outcome::type_mismatch) {
            EXPECT_EQ(hr, DISP_E_TYPEMISMATCH);
            EXPECT_NE(take_error_info().description.find("sensor_type"), std::string::npos);
            // A failed compute leaves no units to compare, so the remaining checks are skipped for
            // this row.
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        const std::vector<LONG> expected = c.expected == outcome::as_0      ? millivolt_units
                                           : c.expected == outcome::no_number ? std::vector<LONG>{}
                                                                              : temperature_units;
        EXPECT_EQ(enum_values(*object), expected);
        // Text "10" and the double 10 make the coefficient valid. Infinity does not, although it
        // shows the same units, and an empty value counts as 0 and fails as well.
        EXPECT_EQ(validity("coeff_x0"), c.expected == outcome::as_10);
    }
}

// Codes 36 and 37 are the units that measured_unit offers for sensors 0 to 2. In this list they
// are still present but carry the degC text, so the code alone does not tell the text.
TEST_F(measurement_test, unit_shows_the_degc_text_for_the_millivolt_and_ohm_codes) {
    auto& v = compute("unit");
    EXPECT_EQ(enum_values(v), (std::vector<LONG>{32, 33, 35, 36, 37}));
    EXPECT_EQ(description_of(v, 32), degc_text);
    EXPECT_EQ(description_of(v, 36), degc_text);
    EXPECT_EQ(description_of(v, 37), degc_text);
}

TEST_F(measurement_test, bias_takes_its_unit_from_measured_unit_but_keeps_its_limits) {
    for (auto [measured_unit, expected] : std::initializer_list<std::pair<long, std::string>>{
             {32, degc_text}, {33, degf_text}, {35, kelvin_text}, {36, degc_text}, {37, degc_text}, {0, degc_text}}) {
        SCOPED_TRACE("measured_unit " + std::to_string(measured_unit));
        compute("bias", {{"measured_unit", measured_unit}});
        std::vector<std::string> units;
        // The traced compute is the second one, so the list holds the unit assignments of a single
        // run, in order.
        for (const trace_entry& entry : traced([&] { compute("bias"); }))
            if (entry.class_name == "DDVariable" && entry.op == "SetConstantUnit")
                units.push_back(*entry.args.at(0).get_if<std::string>());
        // Two assignments are expected: the unit is first set to an empty text and then to the
        // chosen one. Codes without a text of their own, 0, 36 and 37, fall back to degC.
        EXPECT_EQ(units, (std::vector<std::string>{"", expected}));
        // The limits stay -10 and 10 as VT_I2 even in degF or Kelvin; the unit changes the text
        // shown and converts nothing.
        EXPECT_EQ(min_of(*object), i2_limit(-10));
        EXPECT_EQ(max_of(*object), i2_limit(10));
    }
}

// ---- Limits

struct range_case {
    long sensor_type;
    long measured_unit;
    // The expected kind tells whether a limit was converted: VT_I2 for a number taken as it
    // stands, VT_R8 for one that was calculated.
    limit_value lowest;
    limit_value highest;
};

TEST_F(measurement_test, range_values_are_limited_to_the_sensor_range_in_the_measuring_unit) {
    // Sensor 3 shows the conversion. Its range is -200 to 850 in degC. In degF that gives -200 *
    // 1.8 + 32 = -328 and 850 * 1.8 + 32 = 1562. In Kelvin 273.15 is added, and -200 + 273.15
    // comes out in double arithmetic as 73.14999999999998. The comparison is exact, so a different
    // order of operations in the module could break it. Units 36 and 37 leave the range as it is.
    for (const range_case& c : {
             range_case{3, 32, i2_limit(-200), i2_limit(850)},
             range_case{3, 33, r8_limit(-328), r8_limit(1562)},
             range_case{3, 35, r8_limit(73.14999999999998), r8_limit(1123.15)},
             range_case{3, 36, i2_limit(-200), i2_limit(850)},
             range_case{3, 37, i2_limit(-200), i2_limit(850)},
             range_case{16, 35, r8_limit(3.1499999999999773), r8_limit(1645.15)},
             range_case{11, 33, r8_limit(32), r8_limit(3308)},
             range_case{10, 33, r8_limit(-454), r8_limit(4532)},
             range_case{24, 32, i2_limit(-270), i2_limit(2500)},
             range_case{24, 35, r8_limit(3.1499999999999773), r8_limit(2773.15)},
             // The direct inputs and the fallback row are never converted.
             range_case{0, 33, i2_limit(-10), i2_limit(75)},
             range_case{1, 35, i2_limit(10), i2_limit(400)},
             range_case{2, 33, i2_limit(10), i2_limit(2000)},
             range_case{2, 35, i2_limit(10), i2_limit(2000)},
             range_case{23, 33, i2_limit(0), i2_limit(0)},
             range_case{23, 35, i2_limit(0), i2_limit(0)},
             range_case{30, 32, i2_limit(0), i2_limit(0)},
             range_case{30, 35, i2_limit(0), i2_limit(0)},
         }) {
        // Both variables are held to the same row, so a limit that is changed for one of them must
        // be changed for the other.
        for (const char* name : {"matrix_4ma_value", "matrix_20ma_value"}) {
            SCOPED_TRACE(std::string(name) + ", sensor_type " + std::to_string(c.sensor_type) + ", measured_unit " +
                         std::to_string(c.measured_unit));
            auto& v = compute(name, {{"sensor_type", c.sensor_type}, {"measured_unit", c.measured_unit}});
            EXPECT_EQ(min_of(v), c.lowest);
            EXPECT_EQ(max_of(v), c.highest);
        }
    }
}

TEST_F(measurement_test, both_range_values_carry_the_same_limits_for_every_sensor_and_unit) {
    // The sweep covers 27 sensor types in 6 units, 162 combinations, including sensor numbers that
    // fall to the 0 to 0 range and a unit code of 0.
    for (long sensor_type = 0; sensor_type <= 26; ++sensor_type) {
        for (long measured_unit : {0, 32, 33, 35, 36, 37}) {
            state values{{"sensor_type", sensor_type}, {"measured_unit", measured_unit}};
            auto& lower = compute("matrix_4ma_value", values);
            // Copied out before the second compute, so that the comparison does not depend on the
            // first object still holding its limits.
            const limit_value lower_min = min_of(lower), lower_max = max_of(lower);
            auto& upper = compute("matrix_20ma_value", values);
            EXPECT_EQ(min_of(upper), lower_min) << sensor_type << " in " << measured_unit;
            EXPECT_EQ(max_of(upper), lower_max) << sensor_type << " in " << measured_unit;
            // Two variables without limits would also agree with each other; this check rules that
            // out.
            EXPECT_NE(lower_min.kind, VT_EMPTY);
        }
    }
}

TEST_F(measurement_test, external_junction_limits_are_minus_40_and_85_degc_in_the_measuring_unit) {
    // At -40 the two temperature scales meet, since -40 * 1.8 + 32 = -40, so in degF the lower
    // limit differs from the degC one in its kind alone. The upper limit becomes 85 * 1.8 + 32 =
    // 185, and in Kelvin 85 + 273.15 = 358.15.
    for (const range_case& c : {
             range_case{11, 32, i2_limit(-40), i2_limit(85)},
             range_case{11, 33, r8_limit(-40), r8_limit(185)},
             range_case{11, 35, r8_limit(233.14999999999998), r8_limit(358.15)},
             range_case{11, 36, i2_limit(-40), i2_limit(85)},
             range_case{11, 37, i2_limit(-40), i2_limit(85)},
             // The limits follow the unit alone, whatever the sensor.
             range_case{0, 33, r8_limit(-40), r8_limit(185)},
         }) {
        SCOPED_TRACE("sensor_type " + std::to_string(c.sensor_type) + ", measured_unit " + std::to_string(c.measured_unit));
        // The limits are computed even where the variable is not valid, as for sensor 0 in the
        // last row.
        auto& v = compute("ext_rj_value", {{"sensor_type", c.sensor_type}, {"rj_mode", 1}, {"measured_unit", c.measured_unit}});
        EXPECT_EQ(min_of(v), c.lowest);
        EXPECT_EQ(max_of(v), c.highest);
    }
}

TEST_F(measurement_test, each_limit_reads_the_sensor_and_only_a_temperature_sensor_reads_the_unit) {
    // The handling is worked out before the limits, so its reads come first. The online mode is
    // read once for each of the two protection flags, and both flags are read whether or not the
    // mode makes them count.
    const std::vector<std::string> protection{"__XDL__OnlineMode", "write_protect", "__XDL__OnlineMode",
                                              "__XDLsingleStorage_write_protect_offline"};
    auto then = [&](std::vector<std::string> reads) {
        reads.insert(reads.begin(), protection.begin(), protection.end());
        return reads;
    };
    // The lower and the upper limit are worked out separately, so the pair of sensor and unit
    // appears twice.
    EXPECT_EQ(reads_computing("matrix_4ma_value", {{"sensor_type", 3}}),
              then({"sensor_type", "measured_unit", "sensor_type", "measured_unit"}));
    EXPECT_EQ(reads_computing("matrix_20ma_value", {{"sensor_type", 24}}),
              then({"sensor_type", "measured_unit", "sensor_type", "measured_unit"}));
    EXPECT_EQ(reads_computing("matrix_4ma_value", {{"sensor_type", 0}}), then({"sensor_type", "sensor_type"}));
    // Sensor 23 offers temperature units but has no range of its own, so its limits of 0 are never
    // converted and the unit is not read.
    EXPECT_EQ(reads_computing("matrix_20ma_value", {{"sensor_type", 23}}), then({"sensor_type", "sensor_type"}));
    // measured_unit names sensor_type in its handling and then once per group, twice in the last.
    EXPECT_EQ(reads_computing("measured_unit", {{"sensor_type", 3}}),
              (std::vector<std::string>{"__XDL__OnlineMode", "write_protect", "sensor_type", "__XDL__OnlineMode",
                                        "__XDLsingleStorage_write_protect_offline", "sensor_type", "sensor_type",
                                        "sensor_type", "sensor_type"}));
}

// ---- Validity

struct measurement_validity_case {
    long sensor_type;
    long rj_mode;
    long rtd_connection;
    // Names in the first list must come out valid and names in the second not valid. A variable in
    // neither list is simply not checked for that row, so a short row says nothing about the rest.
    std::vector<const char*> valid;
    std::vector<const char*> not_valid;
};

TEST_F(measurement_test, validity_follows_the_sensor_type_and_modes) {
    const std::vector<const char*> coefficients{"coeff_x0", "coeff_x1", "coeff_x2", "coeff_x3", "coeff_x4"};
    auto with_coefficients = [&](std::vector<const char*> names) {
        names.insert(names.end(), coefficients.begin(), coefficients.end());
        return names;
    };
    for (const measurement_validity_case& c : {
             measurement_validity_case{0, 1, 0, {}, with_coefficients({"rj_mode", "ext_rj_value", "polytc_ref_type", "unit",
                                                           "rtd_connection", "rtd_value_2_wire"})},
             measurement_validity_case{1, 1, 0, {"rtd_connection"}, {"rtd_value_2_wire", "unit"}},
             measurement_validity_case{2, 1, 0, {"rtd_connection"}, {"rtd_value_2_wire", "unit"}},
             measurement_validity_case{3, 1, 0, {"rtd_connection", "rtd_value_2_wire", "unit"}, {"rj_mode", "ext_rj_value"}},
             measurement_validity_case{5, 0, 0, {"rtd_connection", "rtd_value_2_wire", "unit"}, {}},
             measurement_validity_case{5, 0, 1, {"rtd_connection", "unit"}, {"rtd_value_2_wire"}},
             measurement_validity_case{10, 1, 0, with_coefficients({"rtd_connection", "unit", "rtd_value_2_wire"}),
                           {"rj_mode", "ext_rj_value", "polytc_ref_type"}},
             measurement_validity_case{11, 0, 0, {"rj_mode", "unit"}, with_coefficients({"ext_rj_value", "rtd_connection",
                                                                             "rtd_value_2_wire", "polytc_ref_type"})},
             measurement_validity_case{11, 1, 0, {"rj_mode", "ext_rj_value", "unit"}, {"rtd_connection"}},
             measurement_validity_case{22, 1, 0, {"rj_mode", "ext_rj_value"}, {"rtd_connection"}},
             measurement_validity_case{24, 0, 0, with_coefficients({"rj_mode", "polytc_ref_type", "unit"}),
                           {"ext_rj_value", "rtd_connection", "rtd_value_2_wire"}},
             measurement_validity_case{24, 1, 0, {"ext_rj_value"}, {}},
         }) {
        state values{{"sensor_type", c.sensor_type}, {"rj_mode", c.rj_mode}, {"rtd_connection", c.rtd_connection}};
        for (bool expected : {true, false}) {
            for (const char* name : expected ? c.valid : c.not_valid) {
                SCOPED_TRACE(std::string(name) + ", sensor_type " + std::to_string(c.sensor_type) + ", rj_mode " +
                             std::to_string(c.rj_mode) + ", rtd_connection " + std::to_string(c.rtd_connection));
                // Starting from the opposite shows that the rule sets the result itself.
                EXPECT_EQ(validity(name, values, !expected), expected);
                // The attribute computation applies the same rule.
                EXPECT_EQ(compute(name, values).validity.get(), expected);
            }
        }
    }
}

// The last argument is the validity held before the call. It is the opposite of the expected
// result, so a rule that did nothing would fail.
TEST_F(measurement_test, simulation_value_is_valid_while_simulating) {
    EXPECT_FALSE(validity("simulation_value", {{"simulation_mode", 0}}, true));
    EXPECT_TRUE(validity("simulation_value", {{"simulation_mode", 1}}, false));
}

TEST_F(measurement_test, always_valid_variables_are_valid_whatever_they_held) {
    for (const char* name : {"unit_local", "XDLsingleStorage__security_locking_OFFLINE",
                             "__XDLsingleStorage_DeviceWasLockedBeforeDownload", "__XDLsingleStorage_DownloadActive",
                             "__XDLsingleStorage_DTMWasLockedBeforeDownload", "__XDL__INVOKEFUNCTIONID"}) {
        EXPECT_TRUE(validity(name, {}, false)) << name;
        // No variable may be read on the way, which shows that the result is a constant and does
        // not hang on the host's values.
        EXPECT_EQ(reads_validating(name, {}), std::vector<std::string>{}) << name;
    }
}

// Each state is tried with both earlier values. A rule that set a constant result would pass for
// one of them and fail for the other.
TEST_F(measurement_test, a_variable_without_a_rule_keeps_the_validity_it_had) {
    for (const char* name : {"measured_temp", "sensor_type", "bias", "matrix_4ma_value", "measured_unit"}) {
        for (bool before : {true, false}) {
            EXPECT_EQ(validity(name, {{"sensor_type", 0}}, before), before) << name;
            EXPECT_EQ(validity(name, {{"sensor_type", 11}, {"rj_mode", 1}}, before), before) << name;
        }
    }
}

// The conditions are not cut short as C++ does with && and ||. For sensor type 0 both sensor
// comparisons of rtd_value_2_wire fail, and rtd_connection is read all the same. The host can
// observe these reads, so rewriting a rule with the built-in operators would change what it sees.
TEST_F(measurement_test, validity_rules_read_every_operand_whatever_the_earlier_ones_gave) {
    struct reads_case {
        const char* name;
        std::vector<std::string> reads;
    };
    for (const reads_case& c : {
             reads_case{"rj_mode", {"sensor_type"}},
             reads_case{"ext_rj_value", {"sensor_type", "rj_mode"}},
             reads_case{"polytc_ref_type", {"sensor_type"}},
             reads_case{"unit", {"sensor_type"}},
             reads_case{"rtd_connection", {"sensor_type", "sensor_type"}},
             reads_case{"rtd_value_2_wire", {"sensor_type", "sensor_type", "rtd_connection"}},
             reads_case{"coeff_x3", {"sensor_type", "sensor_type"}},
             reads_case{"simulation_value", {"simulation_mode"}},
         }) {
        // 0 fails every first comparison but one; 10 and 24 make the first term of an "or" hold.
        for (long sensor_type : {0, 10, 24})
            EXPECT_EQ(reads_validating(c.name, {{"sensor_type", sensor_type}, {"rj_mode", 0}, {"rtd_connection", 1}}), c.reads)
                << c.name << ", sensor_type " << sensor_type;
    }
}

// ---- Handling, entries and actions

// The handling of these variables under the write protection rule: variable_vocabulary_test.

TEST_F(measurement_test, polytc_ref_type_stays_writable_offline_under_protection_too) {
    state offline_protected{{"__XDL__OnlineMode", 0}, {"write_protect", 1}, {"__XDLsingleStorage_write_protect_offline", 1}};
    // The control case: the same state makes sensor_type read-only, so the protection is in force
    // when polytc_ref_type stays writable.
    EXPECT_EQ(handling_of(compute("sensor_type", offline_protected)), "read");
    EXPECT_EQ(handling_of(compute("polytc_ref_type", offline_protected)), "read/write");
}

TEST_F(measurement_test, enumerations_give_their_largest_entry_and_empty_helps) {
    for (const char* name : {"nul_unit", "current_unit", "unit_ohm", "unit", "sensor_type", "polytc_ref_type",
                             "rtd_connection", "rj_mode", "direction_output", "alarm_selection"}) {
        auto& v = compute(name);
        const auto& entries = type_of(v).enum_values;
        // Asserted because front() below needs at least one entry.
        ASSERT_FALSE(entries.empty()) << name;
        // The largest key is worked out from the entries and not taken from the last one, because
        // a list need not be in numeric order: sensor_type ends with 0.
        LONG largest = entries.front().key;
        for (const auto& entry : entries) {
            largest = std::max(largest, entry.key);
            EXPECT_EQ(entry.entry->value.get(), entry.key) << name;
            EXPECT_EQ(entry.entry->help.get(), "") << name << " " << entry.key;
            // The texts differ from list to list, so here it is enough that one was set.
            EXPECT_TRUE(entry.entry->description.touched()) << name << " " << entry.key;
        }
        EXPECT_EQ(type_of(v).max_enum_value.get(), largest) << name;
    }
}

TEST_F(measurement_test, sensor_type_offers_thermometers_first_and_resets_offset_before_unit) {
    auto& v = compute("sensor_type");
    std::vector<LONG> expected;
    // The list is in display order: 3 to 22 first, then 1, 2 and 0. The vectors are compared
    // element by element, so sorting the entries would fail.
    for (LONG value = 3; value <= 22; ++value) expected.push_back(value);
    expected.insert(expected.end(), {1, 2, 0});
    EXPECT_EQ(enum_values(v), expected);
    EXPECT_EQ(description_of(v, 4), "Pt100 JIS C1604-81  (a=0.003916)");

    // Checked first, because the loop below dereferences the action list.
    ASSERT_TRUE(v.post_edit_actions.touched());
    std::vector<std::string> actions;
    for (const auto& ref : v.post_edit_actions.get()->entries) {
        EXPECT_EQ(ref->kind.get(), kind_method);
        actions.push_back(ref->name.get());
    }
    // The host receives the actions as an ordered list of method names, so swapping the two fails
    // here even though both are still present.
    EXPECT_EQ(actions, (std::vector<std::string>{"reset_offset_to_default", "reset_measured_unit"}));
}

TEST_F(measurement_test, polytc_ref_type_offers_no_compensation_or_a_thermocouple) {
    auto& v = compute("polytc_ref_type");
    // The codes 11 to 22 are the same as in sensor_type, with 0 in front, which makes thirteen
    // entries.
    std::vector<LONG> expected{0};
    for (LONG value = 11; value <= 22; ++value) expected.push_back(value);
    EXPECT_EQ(enum_values(v), expected);
    EXPECT_EQ(type_of(v).max_enum_value.get(), 22);
}

TEST_F(measurement_test, the_five_coefficients_differ_only_in_their_digit) {
    for (char digit : {'0', '1', '2', '3', '4'}) {
        // The name and the letter in the texts come from the same digit, so coeff_x3 must speak of
        // X3 throughout; a text copied over from another coefficient fails.
        const std::string name = std::string("coeff_x") + digit, x = std::string("X") + digit;
        auto& v = compute(name.c_str());
        EXPECT_EQ(v.label.get(), "Coefficient " + x + "|de|Koeffizient " + x);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the help begins with this text. What follows the German opening is left open.
        EXPECT_EQ(v.help.get().rfind(x + " Coefficient for a user defined linearisation. The linearisation is done by "
                                         "a polynom of fourth degree.|de|Koeffizient " + x + " ",
                                     0),
                  0u)
            << v.help.get();
        EXPECT_EQ(type_of(v).display_format.get(), "13.6f");
        EXPECT_EQ(type_of(v).edit_format.get(), "13.6f");
    }
}

TEST_F(measurement_test, input_transfer_function_copies_the_linear_entry_of_the_code_table) {
    auto& v = compute("input_transfer_function");
    EXPECT_EQ(handling_of(v), "read");
    EXPECT_EQ(type_of(v).max_enum_value.get(), 0);
    // Code 0 is the single entry, so the maximum of 0 above is a real value and does not mean an
    // empty list.
    EXPECT_EQ(enum_values(v), std::vector<LONG>{0});
    EXPECT_EQ(description_of(v, 0), "Linear|fr|Linéaire|de|Linear|kt|rinia");
}

// ---- Nothing is cached

TEST_F(measurement_test, every_compute_reads_the_values_afresh) {
    // Later calls in this test often name just the variable that changes; the host keeps the
    // others from the calls before, so the order of the lines matters.
    EXPECT_EQ(enum_values(compute("measured_unit", {{"sensor_type", 0}})), std::vector<LONG>{36});
    EXPECT_EQ(enum_values(compute("measured_unit", {{"sensor_type", 3}})), (std::vector<LONG>{32, 33, 35}));

    EXPECT_EQ(min_of(compute("matrix_4ma_value", {{"sensor_type", 3}, {"measured_unit", 32}})), i2_limit(-200));
    EXPECT_EQ(min_of(compute("matrix_4ma_value", {{"measured_unit", 33}})), r8_limit(-328));
    // The unit is still 33 from the line above, so the lower limit of sensor 16, -270 degC,
    // becomes -270 * 1.8 + 32 = -454.
    EXPECT_EQ(min_of(compute("matrix_4ma_value", {{"sensor_type", 16}})), r8_limit(-454));

    EXPECT_EQ(compute("bias", {{"measured_unit", 33}}).constant_unit.get(), degf_text);
    EXPECT_EQ(compute("bias", {{"measured_unit", 35}}).constant_unit.get(), kelvin_text);

    EXPECT_EQ(handling_of(compute("rj_mode", writable)), "read/write");
    // Online mode 1 is still in place from the line above, so changing write_protect alone is
    // enough to turn the handling to "read".
    EXPECT_EQ(handling_of(compute("rj_mode", {{"write_protect", 1}})), "read");

    EXPECT_TRUE(validity("rj_mode", {{"sensor_type", 11}}));
    EXPECT_FALSE(validity("rj_mode", {{"sensor_type", 3}}));
    EXPECT_FALSE(validity("ext_rj_value", {{"sensor_type", 11}, {"rj_mode", 0}}));
    // Sensor type 11 stays from the line above and rj_mode alone goes from 0 to 1, which turns the
    // result around.
    EXPECT_TRUE(validity("ext_rj_value", {{"rj_mode", 1}}));
}

}  // namespace
}  // namespace module_test

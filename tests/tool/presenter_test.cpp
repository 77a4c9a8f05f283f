// The presenter over the loaded module: what it computed follows the host's values, however the
// session changed them, and is computed once while they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "refhost/loaded_module.h"
#include "tests/tool/model_fixture.h"
#include "host_operations/presenter.h"

namespace {

// Sensor type 3 is a Pt100 (no cold junction: rj_mode not valid, 20 mA up to 850 degC), 16 a
// thermocouple of type K (rj_mode valid, 20 mA up to 1372 degC).
constexpr short resistance_sensor = 3, thermocouple = 16;

// One way of changing the sensor type in a session. The function must leave it at the
// thermocouple, because the test expects the same results for every case.
struct value_change {
    const char* title;
    std::function<void(refhost::session&)> make_thermocouple;
};

void PrintTo(const value_change& change, std::ostream* out) { *out << change.title; }

const value_change value_changes[] = {
    {"one value set", [](refhost::session& session) { session.set_value("sensor_type", platform::variant::from_i2(thermocouple)); }},
    {"the data set replaced",
     [](refhost::session& session) {
         // Works on a data set of its own, so the session changes in one go when the set is handed
         // back.
         refhost::data_set values = session.values();
         values.set("sensor_type", platform::variant::from_i2(thermocouple));
         session.set_values(std::move(values));
     }},
    {"a value put back", [](refhost::session& session) {
         const platform::variant before = platform::variant::from_i2(thermocouple);
         session.put_back_value("sensor_type", &before);
     }}};

class presenter_values : public testing::TestWithParam<value_change> {
protected:
    // view_ is built on host_, so host_ has to stay declared first: members are initialised in the
    // order of their declaration.
    presenter_values() : host_(module_file(), resistance_sensor_values()), view_(host_, "en") {}

    // The module is expected in the folder of the program under test.
    static std::string module_file() {
        return (std::filesystem::path(QRV410_PROGRAM).parent_path() / refhost::module_file_name()).string();
    }
    static refhost::data_set resistance_sensor_values() {
        refhost::data_set values = refhost::factory_data_set();
        values.set("sensor_type", platform::variant::from_i2(resistance_sensor));
        return values;
    }
    // Takes the maximum of the first range, formatted as the presenter shows it. at() throws when
    // there is no range, which fails the test cleanly.
    std::string upper_limit(const std::string& name) {
        const host_operations::computed_variable& variable = view_.variable(name);
        return view_.format_value(variable, variable.attrs->type_spec->get()->max_values.at(0).get());
    }
    bool marked_not_valid(const std::string& name) {
        const std::vector<std::string> marks = view_.marks(name);
        return std::find(marks.begin(), marks.end(), "[not valid]") != marks.end();
    }

    host_operations::device_host host_;
    host_operations::presenter view_;
};

TEST_P(presenter_values, show_the_attributes_of_the_values_after_a_change) {
    // These checks do more than confirm the start: they make the presenter compute its results for
    // the resistance sensor, so that an outdated answer would show after the change.
    ASSERT_EQ(upper_limit("matrix_20ma_value"), "850.00");
    ASSERT_TRUE(marked_not_valid("rj_mode"));
    ASSERT_EQ(view_.value_text("sensor_type"), "Pt100 IEC60751 (a=0.00385)");

    // The change goes to the session directly and view_ is not told, so the presenter has to
    // notice it by itself.
    GetParam().make_thermocouple(host_.session());

    EXPECT_EQ(upper_limit("matrix_20ma_value"), "1372.00");
    EXPECT_FALSE(marked_not_valid("rj_mode"));
    EXPECT_EQ(view_.value_text("sensor_type"), "TC Type K (NiCr-Ni) IEC60584");
}

INSTANTIATE_TEST_SUITE_P(changes, presenter_values, testing::ValuesIn(value_changes),
                         [](const auto& info) { return tool_test::identifier(info.param.title); });

// A plain TEST_F on the parameterised fixture works because nothing here calls GetParam.
TEST_F(presenter_values, compute_a_variable_once_while_the_values_stand) {
    // Held, so that a new computation cannot reuse its address.
    const platform::com_ptr<refhost::DDVariable> first = view_.variable("bias").attrs;
    // Asking for the marks in between must not cause a new computation.
    view_.marks("bias");
    EXPECT_EQ(view_.variable("bias").attrs.get(), first.get());
    host_.session().set_value("bias", platform::variant::from_r4(1.5f));
    // Setting a value must lead to a new object, even for the variable's own value.
    EXPECT_NE(view_.variable("bias").attrs.get(), first.get());
}

}  // namespace

// Measurement and sensor configuration variables: units, measured and derived values, input and output configuration.
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {

// The temperature units as measured_unit and unit list them.
constexpr enum_entry degc{32, "degC|fr|°C|de|°C|kt|.b.degC.e."_t};
constexpr enum_entry degf{33, "degF|fr|°F|de|°F|kt|.b.degF.e."_t};
constexpr enum_entry kelvin{35, "Kelvin|de|Kelvin|kt|.b.Kelvin.e."_t};
constexpr enum_entry millivolt{36, "mV|kt|.b.mV.e."_t};
constexpr enum_entry ohm{37, "ohm|de|Ohm|kt|.b.ohm.e."_t};

constexpr text device_variable_unit_help =
    "Field Device Variable Unit- Engineering unit to be displayed with the Digital Value representation, Minimum Span, "
    "Upper Range Value, Lower Range Value, Lower Sensor Limit, and Upper Sensor Limit."
    "|fr|Unité de la variable de l'instrument- Unité physique affichée avec la représentation numérique, l'échelle "
    "minimale, la valeur haute d'échelle, la valeur basse d'échelle, la limite basse et la limite haute du capteur."
    "|de|Einheit der Feldgerätevariablen- Physikalische Einheit, mit der der Digitalwert, die minimale Messspanne, der "
    "Messbereichsendwert, der Messbereichsanfang sowie die untere und die obere Sensorgrenze angezeigt werden."
    "|kt|fwi-rudodebaisu hennsuu tanni- dezitaru tino hyouzi, saisyou supann, zyougenn rennzi ti, kagenn rennzi ti, "
    "kagenn sennsa- rimiltuto oyobi zyougenn sennsa- rimiltutoni hyouzisareru kougaku tanni."_t;

// A temperature limit given in degC, in the unit measured_unit selects when the limit is set.
number external_junction_lowest(const call_context& context) { return in_measured_unit(context, i2(-40)); }
number external_junction_highest(const call_context& context) { return in_measured_unit(context, i2(85)); }

}  // namespace

void nul_unit(variable&) {}

void current_unit(variable&) {}

void unit_ohm(variable&) {}

void unit_local(variable&) {}

void measured_unit(variable& v) {
    v.label("Measuring unit|de|Einheit Messwert"_t);
    v.help(device_variable_unit_help);
    v.class_flags({8});
    v.handling_unless([&] {
        return any({protected_online(v.context), v.read(var::sensor_type) <= 2, protected_offline(v.context)});
    });
    v.enumerated(1, 108);
    if (v.read(var::sensor_type) > 2) v.entries({degc, degf, kelvin});
    if (v.read(var::sensor_type) == 0) v.entries({millivolt});
    if (any({v.read(var::sensor_type) == 1, v.read(var::sensor_type) == 2})) v.entries({ohm});
    v.post_edit_actions({method::recalc_offset_relative});
}

void unit(variable& v) {
    v.label("Device temperature unit|de|Einheit Gerätetemperatur"_t);
    v.help(device_variable_unit_help);
    v.class_flags({0});
    v.handling_by_rule();
    // 36 and 37 show the degC text.
    v.enumerated(1, 37);
    v.entries({degc, degf, kelvin, {36, degc.description}, {37, degc.description}});
}

void measured_temp(variable&) {}

void output_current(variable&) {}

void percent_range(variable&) {}

void temp_compensation(variable&) {}

void sensor_upper_limit(variable&) {}

void sensor_lower_limit(variable&) {}

void sensor_minimum_span(variable&) {}

void input_transfer_function(variable&) {}

void byte_vuoto(variable&) {}

void sensor_type(variable&) {}

void polytc_ref_type(variable&) {}

void rtd_connection(variable&) {}

void rtd_value_2_wire(variable&) {}

void rj_mode(variable&) {}

void ext_rj_value(variable& v) {
    v.label("RJ external value|de|RJ Externer Wert"_t);
    v.help("Fixed preset temperature. This is the temperature used for compensation when measuring using thermocouples."
           "|de|Fest eingestellte Temperatur. Mit dieser Temperatur wird bei der Messung mit Thermoelementen kompensiert."_t);
    v.class_flags({8});
    v.handling_by_rule();
    v.floating({.display = ".2f"_t, .edit = "6.2f"_t, .min = external_junction_lowest, .max = external_junction_highest});
}

void bias(variable& v) {
    v.label("Bias Input|de|Offset"_t);
    v.help("Additional calibration of the input signal in order to offset measurement deviations due to the installation "
           "or to compensate any sensor drift. An offset of -10 to +10 K (-18 F to 18 F) can be set up."
           "|de|Zusätzlicher Abgleich des Eingangssignals, um installationsbedingte Messabweichungen auszugleichen oder "
           "eine Sensordrift zu kompensieren. Einstellbar ist ein Offset von -10 bis +10 K (-18 F bis 18 F)."_t);
    v.class_flags({8});
    v.handling_by_rule();
    v.constant_unit(""_t);
    v.constant_unit(select(v.read(var::measured_unit), {when<text>{32, degc.description}, {33, degf.description}, {35, kelvin.description}},
                           degc.description));
    v.floating({.display = ".2f"_t, .edit = ".2f"_t, .min = i2(-10), .max = i2(10)});
}

void input_filter(variable&) {}

void coeff_x0(variable&) {}

void coeff_x1(variable&) {}

void coeff_x2(variable&) {}

void coeff_x3(variable&) {}

void coeff_x4(variable&) {}

void direction_output(variable&) {}

void alarm_selection(variable&) {}

}  // namespace qrv::variables

// Measurement and sensor configuration variables: units, measured and derived values, input and output configuration.
#include <cstddef>

#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {

// The temperature units as measured_unit and unit list them.
constexpr enum_entry degc{32, "degC|fr|°C|de|°C|kt|.b.degC.e."_t};
// Only the degree sign form differs between the language parts; the code 33 is what bias looks for
// when it selects its unit text.
constexpr enum_entry degf{33, "degF|fr|°F|de|°F|kt|.b.degF.e."_t};
// Code 34 is left out between degF and Kelvin, so the codes must not be counted up from degC.
constexpr enum_entry kelvin{35, "Kelvin|de|Kelvin|kt|.b.Kelvin.e."_t};
// Offered only by measured_unit, for sensor type 0. In unit the same code 36 shows a temperature
// text instead.
constexpr enum_entry millivolt{36, "mV|kt|.b.mV.e."_t};
// Offered by measured_unit for the two resistance inputs, sensor types 1 and 2. unit_ohm has the
// same code 37 with its own text.
constexpr enum_entry ohm{37, "ohm|de|Ohm|kt|.b.ohm.e."_t};

// One help text for measured_unit and unit, with French and German parts and a further one marked
// "kt".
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

// Sensor types in the order they are offered: the thermometers and thermocouples first, then the
// resistance and millivolt inputs.
constexpr enum_entry sensor_types[] = {
    {3, "Pt100 IEC60751 (a=0.00385)"_t},
    {4, "Pt100 JIS C1604-81  (a=0.003916)"_t},
    {5, "Pt500 IEC60751 (a=0.00385)"_t},
    {6, "Pt1000 IEC60751 (a=0.00385)"_t},
    {7, "Ni100 DIN 43760 (a=0.006180)"_t},
    {8, "Ni500 DIN 43760 (a=0.006180)"_t},
    {9, "Ni1000 DIN 43760 (a=0.006180)"_t},
    {10, "Polynom RTD"_t},
    {11, "TC Type B (PtRh30-PtRh6) IEC60584"_t},
    {12, "TC Type C (W5Re-W26Re) ASTM E988"_t},
    {13, "TC Type D (W3Re-W25Re) ASTM E988"_t},
    {14, "TC Type E (NiCr-CuNi) IEC60584"_t},
    {15, "TC Type J (Fe-CuNi) IEC60584"_t},
    {16, "TC Type K (NiCr-Ni) IEC60584"_t},
    {17, "TC Type L (Fe-CuNi) IEC60584"_t},
    {18, "TC Type N (NiCrSi-NiSi) IEC60584"_t},
    {19, "TC Type R (PtRh13-Pt) IEC60584"_t},
    {20, "TC Type S (PtRh10-Pt) IEC60584"_t},
    {21, "TC Type T (Cu-CuNi) IEC60584"_t},
    {22, "TC Type U (Cu-CuNi) IEC60584"_t},
    {1, "10...400 Ohm"_t},
    {2, "10...2000 Ohm"_t},
    {0, "-10...75 mV"_t},
};

// Reference junction compensation of the polynomial input: none, or one of the thermocouples
// (the values of sensor_type).
constexpr enum_entry junction_compensations[] = {
    {0, "without|de|ohne"_t},
    {11, "Tc B"_t},
    {12, "Tc C"_t},
    {13, "Tc D"_t},
    {14, "Tc E"_t},
    {15, "Tc J"_t},
    {16, "Tc K"_t},
    {17, "Tc L"_t},
    {18, "Tc N"_t},
    {19, "Tc R"_t},
    {20, "Tc S"_t},
    {21, "Tc T"_t},
    {22, "Tc U"_t},
};

// The code is the number of wires less two: 0 stands for 2 wires and 2 stands for 4. It must not
// be used as the wire count itself.
constexpr enum_entry rtd_connections[] = {
    {0, "2 wire|de|2-Leiter"_t},
    {1, "3 wire|de|3-Leiter"_t},
    {2, "4 wire|de|4-Leiter"_t},
};

// With 0 the transmitter measures the cold junction itself; with 1 it uses the fixed temperature
// from ext_rj_value.
constexpr enum_entry junction_modes[] = {
    {0, "Internal|de|Intern"_t},
    {1, "External|de|Extern"_t},
};

// 0 is the rising signal and 1 the inverse one, as used by direction_output.
constexpr enum_entry output_directions[] = {
    {0, "4-20 mA"_t},
    {1, "20-4 mA"_t},
};

// Max has the lower code: 0 drives the output high on a sensor fault, 1 drives it low.
constexpr enum_entry sensor_error_outputs[] = {
    {0, "Max|de|Max"_t},
    {1, "Min|de|Min"_t},
};

// A literal with every '#' replaced by the digit, so that the five coefficients share their texts.
template <char Digit, std::size_t N>
constexpr detail::utf8_literal<N> with_digit(const char (&pattern)[N]) {
    // N counts the terminating null of the literal, so the array has room for the whole text and
    // its end.
    char bytes[N]{};
    // One character replaces one character, so the length stays N. With '3', "Coefficient X#"
    // becomes "Coefficient X3". A '#' meant as such cannot appear in a pattern, since each one is
    // replaced.
    for (std::size_t i = 0; i < N; ++i) bytes[i] = pattern[i] == '#' ? Digit : pattern[i];
    // The result is a literal type and not a plain char array, because text_of takes the text as a
    // template argument.
    return detail::utf8_literal<N>(bytes);
}

// The coefficients X0 to X4 of the user polynomial differ only in their digit.
template <char Digit>
void coefficient(variable& v) {
    // The digit has to be a template parameter: text_of needs a compile-time constant, which a
    // digit passed to the function at run time could not give. Both language parts are filled in
    // one go.
    v.label(text_of<with_digit<Digit>("Coefficient X#|de|Koeffizient X#")>());
    v.help(text_of<with_digit<Digit>(
               "X# Coefficient for a user defined linearisation. The linearisation is done by a polynom of fourth "
               "degree."
               "|de|Koeffizient X# für eine benutzerdefinierte Linearisierung. Die Linearisierung erfolgt durch ein "
               "Polynom vierten Grades.")>());
    v.class_flags({cls::device});
    v.handling_by_rule();
    // Width 13 with six decimals and the point leaves six places in front, sign included:
    // -12345.123456 just fills it. No limits are set for the coefficients.
    v.floating({.display = "13.6f"_t, .edit = "13.6f"_t});
}

}  // namespace

void nul_unit(variable& v) {
    v.label("No unit|de|Einheitenlos"_t);
    v.class_flags({cls::device});
    // 251 is the only value, so it is the largest value and the one entry at the same time.
    v.enumerated(1, 251);
    v.entries({{251, ""_t}});
}

void current_unit(variable& v) {
    v.label("Current unit|de|Strom Einheit"_t);
    v.class_flags({cls::local});
    // Fixed to the single unit mA, code 39. No handling is set here, unlike in unit_ohm.
    v.enumerated(1, 39);
    v.entries({{39, "mA"_t}});
}

void unit_ohm(variable& v) {
    v.class_flags({cls::local});
    v.handling(access::read_write);
    v.enumerated(1, 37);
    // Writes the text "Ohm" out and does not reuse the ohm entry, so this unit has no separate
    // language parts.
    v.entries({{37, "Ohm"_t}});
}

void unit_local(variable& v) {
    v.label("unit_local"_t);
    v.class_flags({cls::local});
    v.handling(access::read_write);
    // Holds a unit code as a bare number without any texts. The format here is a full "%G", while
    // most others leave out the percent sign.
    v.unsigned_integer(1, {.display = "%G"_t, .edit = "%G"_t});
}

// The choice of units depends on sensor_type: temperature units for thermometers and
// thermocouples, one fixed unit for the direct inputs. Edits here affect bias, which takes its
// unit text from this variable, and the limits of ext_rj_value.
void measured_unit(variable& v) {
    v.label("Measuring unit|de|Einheit Messwert"_t);
    v.help(device_variable_unit_help);
    v.class_flags({cls::device});
    // The direct inputs have one unit each, so the unit cannot be chosen for them.
    v.handling_unless([&] {
        // All three conditions are evaluated before any is called, so sensor_type is read even if
        // the online protection already applies. Types 0, 1 and 2 are the millivolt and resistance
        // inputs.
        return any({protected_online(v.context), v.read(var::sensor_type) <= 2, protected_offline(v.context)});
    });
    // 108 whatever the entries are.
    v.enumerated(1, 108);
    // The three conditions exclude each other, so one group of units is added per sensor. Type 4,
    // a Pt100, gets degC, degF and Kelvin; type 0 gets only mV; type 1 gets only ohm.
    if (v.read(var::sensor_type) > 2) v.entries({degc, degf, kelvin});
    if (v.read(var::sensor_type) == 0) v.entries({millivolt});
    // Both resistance ranges, 10 to 400 and 10 to 2000 Ohm, share the one unit.
    if (any({v.read(var::sensor_type) == 1, v.read(var::sensor_type) == 2})) v.entries({ohm});
    // Runs after the user picks another unit, since the offset is stated in the measuring unit.
    v.post_edit_actions({method::recalc_offset_relative});
}

// Unit of the device's own temperature. Unlike measured_unit it does not look at sensor_type, so
// the same five entries are there for each sensor.
void unit(variable& v) {
    v.label("Device temperature unit|de|Einheit Gerätetemperatur"_t);
    v.help(device_variable_unit_help);
    v.class_flags({cls::unidentified_0});
    v.handling_by_rule();
    // 36 and 37 show the degC text.
    v.enumerated(1, 37);
    // In measured_unit 36 and 37 are mV and ohm. Here they borrow the description of degC, because
    // the temperature of the electronics remains a temperature even when the input measures
    // millivolts or resistance.
    v.entries({degc, degf, kelvin, {36, degc.description}, {37, degc.description}});
}

// The measured value itself. It is read only, so there is a display format with two decimals but
// no edit format and no limits.
void measured_temp(variable& v) {
    v.label("PV|fr|VP|de|PV|kt|.b.PV.e."_t);
    v.help("Primary Variable- Digital representation that tracks the Analog Output(if it exists) Number 1, under "
           "normal operating modes."
           "|fr|Variable primaire- Représentation numérique qui suit la sortie analogique numéro 1 (si elle existe) en "
           "mode de fonctionnement normal."
           "|de|Primärvariable- Digitale Darstellung, die im normalen Betrieb dem Analogausgang Nummer 1 (sofern "
           "vorhanden) folgt."
           "|kt|itizi hennsuu- tuuzyouno dousa mo-dode, anarogu syuturyoku 1bann (aru baai) ni tuizyuusuru dezitaru "
           "hyouzi."_t);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".2f"_t});
}

void output_current(variable& v) {
    v.label("Output current|de|Ausgangsstrom"_t);
    v.help("Indication of the current value of the current output currently measured."
           "|de|Anzeige des aktuell gemessenen Werts des Stromausgangs."_t);
    v.class_flags({cls::unidentified_4, cls::dynamic});
    v.handling(access::read_only);
    // The unit is a constant text and not a reference to a unit variable, because the output
    // current is in mA whatever the sensor measures.
    v.constant_unit("mA|kt|.b.mA.e."_t);
    v.floating({.display = ".3f"_t});
}

// Position of the measured value within the set range. For a range of 0 to 200, a value of 50 is
// 25 percent. The device delivers the figure; nothing is computed here.
void percent_range(variable& v) {
    v.label("Percent range|de|Prozent Bereich"_t);
    v.help("Percent of Range- Variable that tracks the Digital Value representation with respect to the range defined "
           "by the Lower Range Value and Upper Range Value, for normal operating modes. The units of this variable are "
           "always in percent."
           "|fr|Pourcentage d'échelle- Variable qui suit la représentation numérique par rapport à l'échelle définie "
           "par la valeur basse et la valeur haute d'échelle, en mode de fonctionnement normal. Cette variable est "
           "toujours exprimée en pourcentage."
           "|de|Prozent des Messbereichs- Variable, die im normalen Betrieb dem Digitalwert bezogen auf den durch "
           "Messbereichsanfang und Messbereichsendwert festgelegten Bereich folgt. Die Einheit dieser Variablen ist "
           "immer Prozent."
           "|kt|rennzino pa-sennto- tuuzyouno dousa mo-dode, kagenn rennzi ti to zyougenn rennzi tide teigisareta "
           "rennzini taisuru dezitaru tino hyouzini tuizyuusuru hennsuu. kono hennsuuno tanniha tuneni "
           "pa-senntodesu."_t);
    v.class_flags({cls::unidentified_2, cls::dynamic});
    v.handling(access::read_only);
    // Fixed to percent, so it stays the same when measured_unit changes.
    v.constant_unit("%|kt|%"_t);
    v.floating({.display = ".3f"_t});
}

// Temperature of the electronics, not of the process, so it is not to be confused with
// measured_temp.
void temp_compensation(variable& v) {
    v.label("Device temperature|de|Gerätetemperatur"_t);
    v.help("Indication of the current temperature of the electronics."
           "|de|Anzeige der aktuellen Temperatur der Elektronik."_t);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".2f"_t});
}

// Highest value that the upper end of the measuring range may take. Together with
// sensor_lower_limit and sensor_minimum_span it describes the ranges that the connected sensor
// allows.
void sensor_upper_limit(variable& v) {
    v.label("High sensor limit|de|Obere Messgrenze"_t);
    v.help("Upper Sensor Limit Value- Defines the maximum usable value for the Upper Range Value."
           "|fr|Limite haute du capteur- Définit la valeur maximale utilisable pour la valeur haute d'échelle."
           "|de|Obere Sensorgrenze- Legt den größten verwendbaren Wert für den Messbereichsendwert fest."
           "|kt|zyougenn sennsa-rimiltuto ti- zyougenn rennzi tini siyoudekiru saidaitiwo teigisimasu."_t);
    // Belongs to two classes at once, device and dynamic, as do the lower limit and the minimum
    // span.
    v.class_flags({cls::device, cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".1f"_t});
}

// Lowest value that the lower end of the measuring range may take; the counterpart of
// sensor_upper_limit with the same classes, access and format.
void sensor_lower_limit(variable& v) {
    v.label("Low sensor limit|de|Untere Messgrenze"_t);
    v.help("Lower Sensor Limit Value- Defines the minimum usable value for the Lower Range Value."
           "|fr|Limite basse du capteur- Définit la valeur minimale utilisable pour la valeur basse d'échelle."
           "|de|Untere Sensorgrenze- Legt den kleinsten verwendbaren Wert für den Messbereichsanfang fest."
           "|kt|kagenn sennsa-rimiltuto ti- kagenn rennzi tini siyoudekiru saisyoutiwo teigisimasu."_t);
    v.class_flags({cls::device, cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".1f"_t});
}

// Smallest distance between the two ends of the range. If it is 10, a range of 0 to 5 is too
// narrow even when both ends lie within the sensor limits.
void sensor_minimum_span(variable& v) {
    v.label("Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann"_t);
    v.help("Minimum Span Value- Defines the smallest allowable difference between the Upper Range Value and the Lower "
           "Range Value."
           "|fr|Échelle minimale- Définit le plus petit écart admissible entre la valeur haute et la valeur basse "
           "d'échelle."
           "|de|Minimale Messspanne- Legt die kleinste zulässige Differenz zwischen Messbereichsendwert und "
           "Messbereichsanfang fest."
           "|kt|saisyou supann ti- zyougenn rennzi tito kagenn rennzi tino sato site yurusareru saisyoutiwo "
           "teigisimasu."_t);
    v.class_flags({cls::device, cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".1f"_t});
}

// Says how the measured value is mapped to the analog output and to percent_range; the digital
// value is not affected by it.
void input_transfer_function(variable& v) {
    v.label("Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"_t);
    v.help("Transfer Function- Defines the transformation function that will be applied from the Field Device Variable "
           "to the Analog Output, and Percent Range. The Transfer Function does not affect the Digital Value "
           "representation."
           "|fr|Fonction de transfert- Définit la fonction de transformation appliquée de la variable de l'instrument à "
           "la sortie analogique et au pourcentage d'échelle. La fonction de transfert n'agit pas sur la "
           "représentation numérique."
           "|de|Übertragungsfunktion- Legt die Funktion fest, mit der die Feldgerätevariable auf den Analogausgang und "
           "den Prozentbereich abgebildet wird. Die Übertragungsfunktion wirkt nicht auf den Digitalwert."
           "|kt|dennsou kannsuu- fwi-rudodebaisu hennsuukara anarogu syuturyoku oyobi rennzino pa-sennto he "
           "tekiyousareru hennkann kannsuuwo teigisimasu. dennsou kannsuuha dezitaru tino hyouziniha "
           "eikyousimasenn."_t);
    v.class_flags({cls::unidentified_2, cls::dynamic});
    v.handling(access::read_only);
    // The device is always linear: the one entry takes its text from the code table.
    v.enumerated(1, 0);
    // Copies the row with code 0 alone. The largest value of 0 set before belongs to this choice,
    // so copying further codes means raising it too.
    v.copied_entries(var::transfer_function_code, {0});
}

void byte_vuoto(variable& v) {
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // A one-byte number that is only shown; it has no label, edit format or limits.
    v.integer(1, {.display = "%G"_t});
}

// The value chosen here steers other variables: measured_unit picks its entries and its access
// from it. There, all codes above 2 count as temperature sensors, so a new type with such a code
// gets temperature units.
void sensor_type(variable& v) {
    v.label("Sensor input|de|Sensortyp"_t);
    v.help("Selection of sensor Type.|de|Auswahl des Sensortyps."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    // The largest value is written out because the table is in order of offer: it ends with code
    // 0, so taking the last row, as last_diagnostic_code does, would give 0 and not 22.
    v.enumerated(1, {.largest_value = 22, .entries = sensor_types});
    // A new sensor resets the offset and the unit; the host runs the offset reset first.
    v.post_edit_actions({method::reset_measured_unit, method::reset_offset_to_default});
}

void polytc_ref_type(variable& v) {
    v.label("Temp.-compensation|de|Temp.-kompensation"_t);
    v.help("Selection of RJ-compensation.|de|Auswahl der Vergleichsstellenkompensation."_t);
    v.class_flags({cls::device});
    // Writable whatever the write protection says.
    v.handling(access::read_write);
    // The limit is 22 as for sensor_type, because the thermocouple codes are the same. The codes 1
    // to 10 have no entry, since resistance inputs, resistance thermometers and the polynomial
    // input cannot serve as a compensation.
    v.enumerated(1, {.largest_value = 22, .entries = junction_compensations});
}

// Number of wires to the resistance sensor. With 2 wires the cable resistance is part of the
// reading, which is what rtd_value_2_wire corrects.
void rtd_connection(variable& v) {
    v.label("RTD connection|de|RTD Anschlussart"_t);
    v.help("Allocation of connection mode (2-/3-/4-wire) on resistance thermometers and resistance transmitters."
           "|de|Festlegung der Anschlussart (2-/3-/4-Leiter) bei Widerstandsthermometern und Widerstandsgebern."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    v.enumerated(1, {.largest_value = 2, .entries = rtd_connections});
}

void rtd_value_2_wire(variable& v) {
    v.label("RTD 2 wire comp.|de|2-Leiter Kompens."_t);
    v.help("Correction value for compensation for the cable resistance when using 2 wire RTDs. 0 Ohm to 30 Ohm can be "
           "set up."
           "|de|Korrekturwert zur Kompensation des Leitungswiderstands bei Widerstandsthermometern in "
           "2-Leiter-Schaltung. Einstellbar sind 0 Ohm bis 30 Ohm."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    // The limits are whole numbers from i2 although the value is floating: 0 to 30 ohms, entered
    // with two decimals.
    v.floating({.display = ".2f"_t, .edit = "6.2f"_t, .min = i2(0), .max = i2(30)});
}

// Matters for thermocouples only, because they measure a temperature difference and need the
// temperature of the cold junction as well.
void rj_mode(variable& v) {
    v.label("RJ mode|de|Vergleichsstelle"_t);
    v.help("For TC input only. Selection of cold junction position. Internal: The temperature measured by the internal "
           "cold junction of the transmitter is used as compensation. External: The preset temperature is used for "
           "compensation. "
           "|de|Nur für Thermoelementeingang. Auswahl der Vergleichsstelle. Intern: Die von der internen "
           "Vergleichsstelle des Transmitters gemessene Temperatur wird zur Kompensation verwendet. Extern: Die fest "
           "eingestellte Temperatur wird zur Kompensation verwendet."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    v.enumerated(1, {.largest_value = 1, .entries = junction_modes});
}

void ext_rj_value(variable& v) {
    v.label("RJ external value|de|RJ Externer Wert"_t);
    v.help("Fixed preset temperature. This is the temperature used for compensation when measuring using thermocouples."
           "|de|Fest eingestellte Temperatur. Mit dieser Temperatur wird bei der Messung mit Thermoelementen kompensiert."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    // The limits are functions and not numbers, so they follow the measuring unit. The width of 6
    // holds the longest of them: -40.00, 185.00 and 358.15 have six characters each.
    v.floating({.display = ".2f"_t, .edit = "6.2f"_t, .min = external_junction_lowest, .max = external_junction_highest});
}

// An offset added to the measured value. Its unit text is chosen here by code, because
// measured_unit can also hold units that are no temperature.
void bias(variable& v) {
    v.label("Bias Input|de|Offset"_t);
    v.help("Additional calibration of the input signal in order to offset measurement deviations due to the installation "
           "or to compensate any sensor drift. An offset of -10 to +10 K (-18 F to 18 F) can be set up."
           "|de|Zusätzlicher Abgleich des Eingangssignals, um installationsbedingte Messabweichungen auszugleichen oder "
           "eine Sensordrift zu kompensieren. Einstellbar ist ein Offset von -10 bis +10 K (-18 F bis 18 F)."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    // The unit follows measured_unit; the limits do not (an offset is a difference).
    v.constant_unit(""_t);
    // Replaces the text set just before. A measured_unit of 33 gives the degF text and 35 gives
    // Kelvin; 36 and 37, the units of the direct inputs, match no case and fall back to degC.
    v.constant_unit(select(v.read(var::measured_unit), {when<text>{32, degc.description}, {33, degf.description}, {35, kelvin.description}},
                           degc.description));
    v.floating({.display = ".2f"_t, .edit = ".2f"_t, .min = i2(-10), .max = i2(10)});
}

// Smooths the signal between measurement and output; 0 is the lowest time that can be set.
void input_filter(variable& v) {
    v.label("Filter time|de|Filter Zeitkonst."_t);
    v.help("Input for filter, from measurement recording to output."
           "|de|Eingabe der Filterzeit von der Messwerterfassung bis zum Ausgang."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    v.constant_unit("s|kt|.b.s.e."_t);
    // "2.0f" shows whole seconds. The width is a minimum in printf style, so the upper limit of
    // 100 still shows with all three digits.
    v.floating({.display = "2.0f"_t, .edit = "2.0f"_t, .min = i2(0), .max = i2(100)});
}

// The argument is the character '0' and not the number 0, since it is put into the label and help
// as it stands.
void coeff_x0(variable& v) { coefficient<'0'>(v); }

// This and the other coefficients share class, handling and formats through coefficient, so a
// change there reaches all five.
void coeff_x1(variable& v) { coefficient<'1'>(v); }

void coeff_x2(variable& v) { coefficient<'2'>(v); }

void coeff_x3(variable& v) { coefficient<'3'>(v); }

// The last one: a polynomial of fourth degree has five coefficients, X0 to X4.
void coeff_x4(variable& v) { coefficient<'4'>(v); }

// Sets which end of the measuring range gives the small current. At 25 percent of the range the
// normal direction gives 4 + 0.25 * 16 = 8 mA, the inverse one 20 - 4 = 16 mA.
void direction_output(variable& v) {
    v.label("Direction output|de|Stromausgang"_t);
    v.help("Selection of standard operation 4..20 mA (small output signal by small process variables) or inverse "
           "operation 20..4 mA (small output signal on high process variables)."
           "|de|Auswahl zwischen Normalbetrieb 4..20 mA (kleines Ausgangssignal bei kleinen Prozesswerten) und "
           "inversem Betrieb 20..4 mA (kleines Ausgangssignal bei großen Prozesswerten)."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    v.enumerated(1, {.largest_value = 1, .entries = output_directions});
}

// Chooses the side to which the output goes when the sensor fails, so that the fault can be seen
// in the current signal.
void alarm_selection(variable& v) {
    v.label("Sensor error|de|Fehlerverhalten"_t);
    v.help("Select the fault information on sensor fault. When a sensor defect is recognised the transmitter transmits "
           "the defined output value."
           "|de|Auswahl der Fehlermeldung bei Sensorfehler. Wird ein Sensordefekt erkannt, gibt der Transmitter den "
           "festgelegten Ausgangswert aus."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    // Uses its own two entries, Max and Min, and copies none from a code table. The largest value
    // of 1 is the code of Min.
    v.enumerated(1, {.largest_value = 1, .entries = sensor_error_outputs});
}

}  // namespace qrv::variables

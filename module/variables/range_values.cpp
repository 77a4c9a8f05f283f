// The two range values, limited to the measuring range of the selected sensor.
#include "module/vocabulary/sensor_range_table.h"
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {
// Both range values: the whole sensor range limits the lower as well as the upper one.
void range_value(variable& v) {
    // The class is set here once for both callers, so the two range values stay in the same class.
    v.class_flags({cls::device});
    // No fixed access is named here. Whether the value can be written is left to the shared rule
    // that the tag, message, descriptor and date also use, so both ends of the range follow the
    // same decision.
    v.handling_by_rule();
    // Read as printf conversions, 12.5 is displayed as "12.50" and edited as "  12.50", padded to
    // seven characters. The limits bound each value separately and do not relate the two to each
    // other, so the order of the lower and upper value is not expressed here.
    v.floating({.display = ".2f"_t, .edit = "7.2f"_t, .min = sensor_range_lowest, .max = sensor_range_highest});
}
}  // namespace

// This is the 0 % end of the range. On a linear 4 to 20 mA output with range values 0 and 200, a
// measured 50 is 25 % of the range, which gives 4 + 0.25 * 16 = 8 mA.
void matrix_4ma_value(variable& v) {
    // The part without a code is the English text, and a code between bars starts the next
    // language.
    v.label("Min measurm range|de|Messbereichsanfang"_t);
    // Adjacent literals are joined before _t applies to the whole, so the blank at the end of a
    // piece belongs to the text. Without it two words would run together.
    v.help("Lower Range Value- Defines the operational endpoint from which the Analog Value, and the 0% point of the "
           "Percent Range are derived. In addition, the Lower Range Value defines an operational endpoint which the "
           "alarms associated with the Analog Value, and the alarms associated with the Digital Value representation "
           "are derived."
           "|fr|Valeur basse d'échelle- Définit le point de fonctionnement à partir duquel sont dérivés la valeur "
           "analogique et le point 0 % du pourcentage d'échelle. La valeur basse d'échelle définit en outre un point de "
           "fonctionnement dont sont dérivées les alarmes associées à la valeur analogique et les alarmes associées à "
           "la représentation numérique."
           "|de|Messbereichsanfang- Legt den Betriebspunkt fest, aus dem der Analogwert und der 0-%-Punkt des "
           "Prozentbereichs abgeleitet werden. Außerdem legt der Messbereichsanfang einen Betriebspunkt fest, aus dem "
           "die Alarme des Analogwerts und die Alarme der digitalen Darstellung abgeleitet werden."
           "|kt|kagenn rennzi ti- anarogu ti to pa-sento rennzino 0% tennno motoninaru ope-re-thinngu enndopoinnto wo "
           "teigisimasu. matata, anarogu ti to dezitaru tino hyouzini kannrennsuru ara-muno motoninaru "
           "ope-re-thinngu enndopoinnto mo teigisimasu."_t);
    // Class, handling, formats and limits come from the shared helper. A change for one end alone
    // has to be made here, after the call, and not inside the helper.
    range_value(v);
}

// This is the 100 % end. With range values 0 and 200, a measured 200 gives 4 + 1.0 * 16 = 20 mA.
void matrix_20ma_value(variable& v) {
    v.label("Max measurm range|de|Messbereichsendwert"_t);
    v.help("Upper Range Value- Defines the operational endpoint from which the Analog Value, and the 100% point of the "
           "Percent Range are derived. In addition, the Upper Range Value defines an operational endpoint which the "
           "alarms associated with the Analog Value, and the alarms associated with the Digital Value representation "
           "are derived."
           "|fr|Valeur haute d'échelle- Définit le point de fonctionnement à partir duquel sont dérivés la valeur "
           "analogique et le point 100 % du pourcentage d'échelle. La valeur haute d'échelle définit en outre un point "
           "de fonctionnement dont sont dérivées les alarmes associées à la valeur analogique et les alarmes associées "
           "à la représentation numérique."
           "|de|Messbereichsendwert- Legt den Betriebspunkt fest, aus dem der Analogwert und der 100-%-Punkt des "
           "Prozentbereichs abgeleitet werden. Außerdem legt der Messbereichsendwert einen Betriebspunkt fest, aus dem "
           "die Alarme des Analogwerts und die Alarme der digitalen Darstellung abgeleitet werden."
           "|kt|zyougenn rennzi ti- anarogu ti to pa-sento rennzino 100% tennno motoninaru ope-re-thinngu "
           "enndopoinnto wo teigisimasu. matata, anarogu ti to dezitaru tino hyouzini kannrennsuru ara-muno motoninaru "
           "ope-re-thinngu enndopoinnto mo teigisimasu."_t);
    range_value(v);
}

}  // namespace qrv::variables

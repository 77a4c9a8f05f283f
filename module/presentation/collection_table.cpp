// The 3 collections of the device, in registration order, each with its members as rows.
#include "module/presentation/arrays_and_collections.h"
#include "module/presentation/presentation_tables.h"

namespace qrv {
namespace {

using namespace text_literals;

// The identity entries of the host's connection view.
void DTMData(const call_context&, IDDItemCollection* obj) {
    // With std::nullopt twice, neither SetLabel nor SetHelp is called. The member names are also
    // spelt out as plain strings in __XDL__connection_menu, which looks the members up by them, so
    // a renamed member must be changed in both places; the compiler does not notice a mismatch.
    fill_collection(obj, std::nullopt, std::nullopt, {{"TAG"_t, var::tag}, {"ADDRESSNr"_t, var::polling_address}});
}

// Several members may refer to the same variable: measured_unit stands behind DIGITAL_UNITS,
// SENSOR_UNITS and RANGE_UNITS. A row without a third value, such as DIGITAL_VALUE, gets the empty
// default description, which is still set.
void pv(const call_context&, IDDItemCollection* obj) {
    // Each text holds all its languages in one string, with markers such as |fr| and |de| before
    // the translations. The adjacent literals are joined before _t applies, so a help text written
    // over several lines is one text and needs its own blanks at the breaks.
    fill_collection(
        obj, "PV|fr|VP|de|PV|kt|.b.PV.e."_t,
        "Primary Variable- Digital representation that tracks the Analog Output(if it exists) Number 1, under normal "
        "operating modes."
        "|fr|Variable primaire- Représentation numérique qui, dans les modes de fonctionnement normaux, suit la sortie "
        "analogique numéro 1 (si elle existe)."
        "|de|Hauptvariable- digitaler Meßwert der den analogen Ausgang Nr.1 steuert (falls vorhanden), bei normaler "
        "Betriebsart."
        "|kt|itizi hennsuu - no-maru opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.1.e.no "
        "dezitaruhyouzidesu."_t,
        {{"DIGITAL_VALUE"_t, var::measured_temp},
         {"DIGITAL_UNITS"_t, var::measured_unit, "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni"_t},
         {"DAMPING_VALUE"_t, var::input_filter, "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"_t},
         {"ANALOG_VALUE"_t, var::output_current, "AO"_t},
         {"DIR_REV_OUTPUT"_t, var::direction_output, "D/R"_t},
         {"ALARM_CODE"_t, var::alarm_selection, "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"_t},
         {"PERCENT_RANGE"_t, var::percent_range, "%-RANGE"_t},
         {"TRANSFER_FUNCTION"_t, var::input_transfer_function, "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"_t},
         {"UPPER_RANGE_VALUE"_t, var::matrix_20ma_value, "URV|fr|VHE|de|Meßende|kt|.b.URV.e."_t},
         {"LOWER_RANGE_VALUE"_t, var::matrix_4ma_value, "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."_t},
         {"SENSOR_UNITS"_t, var::measured_unit, "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"_t},
         {"UPPER_SENSOR_LIMIT"_t, var::sensor_upper_limit, "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."_t},
         {"LOWER_SENSOR_LIMIT"_t, var::sensor_lower_limit, "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."_t},
         {"MINIMUM_SPAN"_t, var::sensor_minimum_span, "span"_t},
         {"RANGE_UNITS"_t, var::measured_unit, "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"_t}});
}

// Pairs the value temp_compensation with the variable unit, whereas pv takes its units from
// measured_unit.
void sv(const call_context&, IDDItemCollection* obj) {
    fill_collection(
        obj, "SV|fr|SV|de|SV|kt|.b.SV.e."_t,
        "Secondary Variable- Digital representation that tracks the Analog Output(if it exists) Number 2, under normal "
        "operating modes."
        "|fr|Variable secondaire- Représentation numérique qui, dans les modes de fonctionnement normaux, suit la "
        "sortie analogique numéro 2 (si elle existe)."
        "|de|Zweite Variable- digitaler Meßwert der den analogen Ausgang Nr.2 steuert (falls vorhanden), bei normaler "
        "Betriebsart."
        "|kt|nizi hennsuu - no-maru opere-thinngu mo-dodeno anarogusyuturyoku(sonnzaisurubaai).b.No.2.e.no "
        "dezitaruhyouzidesu."_t,
        {{"RJ_VALUE"_t, var::temp_compensation, "Int. Temp"_t}, {"RJ_UNIT"_t, var::unit, "RJ unit"_t}});
}

// One identifier serves twice: DTMData gives the name from collection::DTMData and the address of
// the procedure DTMData above. A collection added to QRV_COLLECTIONS therefore does not compile
// until a procedure of the same name exists here.
#define QRV_COLLECTION_ROW(item) {.name = collection::item.name, .attributes = &item},
// The order of the rows comes from QRV_COLLECTIONS, not from the order of the procedures above.
constexpr collection_entry collections[] = {QRV_COLLECTIONS(QRV_COLLECTION_ROW)};
#undef QRV_COLLECTION_ROW

}  // namespace

// The span refers to an array with static storage, so it stays valid after the call.
std::span<const collection_entry> item_table<host::item_kind::collection>::rows() { return collections; }

}  // namespace qrv
